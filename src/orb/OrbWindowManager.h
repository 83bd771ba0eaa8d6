#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>

class AppTracker;
class DataStore;
class OrbDetailPanel;
class OrbPanel;
class FocusSource;

// Owns the floating orb and its detail panel. setup() shows the orb in the
// top-right corner of the primary screen; a click on the orb shows or hides
// the detail panel, placed beside the orb each time it is shown; dragging the
// orb hides it.
class OrbWindowManager final : public QObject {
    Q_OBJECT
public:
    // The usable area of the screen holding a point, or of the primary screen
    // when no point is given or no screen holds it; absent without screens.
    using ScreenArea = std::function<std::optional<QRect>(std::optional<QPoint>)>;

    OrbWindowManager(AppTracker& tracker, DataStore& store, FocusSource& focus,
                     ScreenArea screenArea = {}, QObject* parent = nullptr);
    ~OrbWindowManager() override;

    // The screens as the windowing system reports them.
    static std::optional<QRect> availableArea(std::optional<QPoint> point);

    bool isDetailVisible() const { return m_isDetailVisible; }

    void setup();
    void teardown();
    void toggleDetail();
    void showDetail();
    void hideDetail();

    OrbPanel* orbPanel() const { return m_orbPanel.get(); }
    OrbDetailPanel* detailPanel() const { return m_detailPanel.get(); }

signals:
    // After every assignment of isDetailVisible, changed or not.
    void changed();

private:
    void setDetailVisible(bool visible);

    AppTracker& m_tracker;
    DataStore& m_store;
    FocusSource& m_focus;
    ScreenArea m_screenArea;
    bool m_isDetailVisible = false;
    std::unique_ptr<OrbPanel> m_orbPanel;
    std::unique_ptr<OrbDetailPanel> m_detailPanel;
};
