#include "orb/Spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double restThreshold = 1e-3;
}

Spring::Spring(double response, double dampingFraction, double value)
    : m_omega(2 * std::numbers::pi / response), m_zeta(std::clamp(dampingFraction, 0.0, 1.0)),
      m_target(value), m_start(0), m_speed(0)
{}

void Spring::setTarget(double target, double nowSeconds)
{
    const double x = value(nowSeconds);
    const double v = velocity(nowSeconds);
    m_target = target;
    m_start = x - target;
    m_speed = v;
    m_since = nowSeconds;
}

// x(t) - target = e^(-zeta w t) (A cos(wd t) + B sin(wd t)) below critical
// damping, and e^(-w t) (A + B t) at it.
double Spring::value(double nowSeconds) const
{
    const double t = std::max(0.0, nowSeconds - m_since);
    if (isSettled(nowSeconds))
        return m_target;
    const double decay = std::exp(-m_zeta * m_omega * t);
    const double a = m_start;
    if (m_zeta >= 1.0)
        return m_target + decay * (a + (m_speed + m_omega * a) * t);
    const double wd = m_omega * std::sqrt(1 - m_zeta * m_zeta);
    const double b = (m_speed + m_zeta * m_omega * a) / wd;
    return m_target + decay * (a * std::cos(wd * t) + b * std::sin(wd * t));
}

double Spring::velocity(double nowSeconds) const
{
    const double t = std::max(0.0, nowSeconds - m_since);
    if (isSettled(nowSeconds))
        return 0;
    const double decay = std::exp(-m_zeta * m_omega * t);
    const double a = m_start;
    if (m_zeta >= 1.0) {
        const double b = m_speed + m_omega * a;
        return decay * (b - m_omega * (a + b * t));
    }
    const double wd = m_omega * std::sqrt(1 - m_zeta * m_zeta);
    const double b = (m_speed + m_zeta * m_omega * a) / wd;
    const double c = std::cos(wd * t);
    const double s = std::sin(wd * t);
    return decay * (-m_zeta * m_omega * (a * c + b * s) + wd * (b * c - a * s));
}

// A bound on the remaining displacement that only falls with time, so once
// settled a spring stays settled until its target changes.
double Spring::envelope(double t) const
{
    const double decay = std::exp(-m_zeta * m_omega * t);
    const double a = std::abs(m_start);
    if (m_zeta >= 1.0) {
        // t e^(-w t) <= 2 / (e w) e^(-w t / 2)
        const double b = std::abs(m_speed + m_omega * m_start);
        return std::sqrt(decay) * (a + 2 * b / (std::numbers::e * m_omega));
    }
    const double wd = m_omega * std::sqrt(1 - m_zeta * m_zeta);
    return decay * (a + std::abs(m_speed + m_zeta * m_omega * m_start) / wd);
}

bool Spring::isSettled(double nowSeconds) const
{
    return envelope(std::max(0.0, nowSeconds - m_since)) < restThreshold;
}
