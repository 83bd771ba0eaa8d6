/*
 * Turns a list of made-up screens into a lookup from a point to the usable area of its screen.
 */
#pragma once

#include "orb/OrbWindowManager.h"

#include <QList>
#include <QRect>

// Screens laid out by a test; the first is the primary one.
struct Screen {
    QRect geometry;
    QRect available;
};

inline OrbWindowManager::ScreenArea screens(QList<Screen> list)
{
    return [list](std::optional<QPoint> point) -> std::optional<QRect> {
        if (list.isEmpty())
            return std::nullopt;
        // Matched on full geometry: (1300, 1060) lies below the monitor's available area yet still
        // finds the monitor.
        for (const Screen& s : list)
            if (point && s.geometry.contains(*point))
                return s.available;
        // No point, or one off every screen.
        return list.first().available;
    };
}

inline const Screen laptop{QRect(0, 0, 1280, 800), QRect(0, 24, 1280, 776)};
inline const Screen monitor{QRect(1280, 0, 1920, 1080), QRect(1280, 0, 1920, 1040)};
