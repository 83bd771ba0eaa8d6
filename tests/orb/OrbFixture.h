#pragma once

#include "SolidIcon.h"
#include "TrackerRig.h"
#include "orb/OrbLayers.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

// A tracker on a fake desktop and a store in a temporary directory, with an
// application in front, and a millisecond clock the test moves.
// The orb's clock text runs on the wall clock, as in the program.
struct OrbFixture : TrackerRig {
    qint64 now = 1'000'000;

    OrbFixture() : TrackerRig([] { return std::chrono::system_clock::now(); })
    {
        focus.running = {FakeFocusSource::app("org.example.Editor", "Editor", 7)};
        focus.frontmost = focus.running.first();
    }
    std::function<qint64()> clock()
    {
        return [this] { return now; };
    }

    // The ball's 70 x 70 box out of the orb's larger window, where the
    // pictures are laid out.
    template <typename View> static QImage renderBox(View& view)
    {
        return render(view).copy(OrbLayers::margin, OrbLayers::margin, OrbLayers::ballBox,
                                 OrbLayers::ballBox);
    }

    // The widget's own pixels on a transparent background.
    static QImage render(QWidget& widget)
    {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.convertToFormat(QImage::Format_ARGB32);
    }
};
