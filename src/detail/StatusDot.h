#pragma once

#include <QWidget>

// The 7 pt light of the panel's header: green with a soft green glow while a
// session is being recorded, red with a red glow while sessions cannot be
// saved, grey without a glow otherwise (paused, away, nothing active). The
// widget leaves room around the dot for the glow; layouts account for that
// margin.
class StatusDot final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool tracking READ isTracking)
public:
    enum class Light { Off, Live, Problem };
    static constexpr int diameter = 7;
    static constexpr int glowMargin = 4;

    explicit StatusDot(QWidget* parent = nullptr);

    Light light() const { return m_light; }
    bool isTracking() const { return m_light == Light::Live; }
    void setLight(Light light);

    QColor dotColor() const;
    // Transparent while off.
    QColor glowColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Light m_light = Light::Off;
};
