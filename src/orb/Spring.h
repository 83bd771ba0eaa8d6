#pragma once

// A damped spring that carries one value towards a target. It is solved in
// closed form from the moment of the last change of target, so it can be
// sampled at any time without stepping; a new target keeps the current value
// and velocity, so an interrupted movement turns round smoothly. An
// underdamped spring overshoots its target and is not clamped.
class Spring final {
public:
    // response: the period of the undamped oscillation, in seconds;
    // dampingFraction: 1 is critical damping, below 1 the value overshoots.
    Spring(double response, double dampingFraction, double value = 0);

    void setTarget(double target, double nowSeconds);
    double target() const { return m_target; }

    double value(double nowSeconds) const;
    double velocity(double nowSeconds) const;
    // True once the remaining movement is below what anyone can see; the
    // value is then exactly the target.
    bool isSettled(double nowSeconds) const;

private:
    double envelope(double t) const;

    double m_omega; // undamped angular frequency
    double m_zeta;  // damping fraction
    double m_target;
    double m_start; // value at the last change of target, minus the target
    double m_speed; // velocity at that moment
    double m_since = 0;
};
