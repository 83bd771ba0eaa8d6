/*
 * Gives application icons a common shape, a square with rounded corners. One path renders an icon
 * into a pixmap at device resolution, so that a caller can keep it and redraw cheaply; the other
 * paints a substitute straight into the caller's painter. Both take their outline from the same
 * helper, so the corners agree at equal sizes. No state is kept between calls.
 */
#include "detail/AppIcon.h"

#include "support/SemanticColors.h"
#include "support/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal cornerRatio = 0.22;

QPainterPath roundedSquare(const QRectF& box)
{
    QPainterPath path;
    const qreal radius = box.width() * cornerRatio;
    path.addRoundedRect(box, radius, radius);
    return path;
}

} // namespace

QPixmap AppIcon::rounded(const QIcon& icon, int side, qreal devicePixelRatio)
{
    // Work in device pixels: side 20 at ratio 1.5 gives a 30 x 30 image. The floor of 1 keeps the
    // image from being null.
    const int device = qMax(1, qRound(side * devicePixelRatio));
    QImage image(device, device, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!icon.isNull()) {
        // Icon first, then the rounded mask over the whole square, so that
        // every pixel outside the mask is cleared.
        QImage mask(device, device, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            // The inner block ends this painter before the mask is used as a source.
            QPainter maskPainter(&mask);
            maskPainter.setRenderHint(QPainter::Antialiasing);
            maskPainter.fillPath(roundedSquare(QRectF(0, 0, device, device)), Qt::white);
        }
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPixmap source = icon.pixmap(QSize(device, device));
        // A 16 x 32 source in a 40 px square becomes 20 x 40, with 10 px free on the left and
        // right.
        const QSizeF fitted = QSizeF(source.size()).scaled(device, device, Qt::KeepAspectRatio);
        const QRectF target((device - fitted.width()) / 2, (device - fitted.height()) / 2,
                            fitted.width(), fitted.height());
        painter.drawPixmap(target, source, QRectF(source.rect()));
        // Scales the painted pixels by the mask's alpha, which keeps the corner edges smooth.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, mask);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    // With the ratio set, a 30 px pixmap at 1.5 covers 20 logical pixels.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

void AppIcon::paintPlaceholder(QPainter& painter, const QRectF& box, const QPalette& palette,
                               bool withGlyph)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedSquare(box), SemanticColors::quaternaryLabel(palette));
    if (withGlyph) {
        const qreal glyph = box.width() * 0.5;
        const QRectF glyphBox(box.center().x() - glyph / 2, box.center().y() - glyph / 2, glyph,
                              glyph);
        Symbols::paint(painter, Symbols::Symbol::AppFill, glyphBox,
                       SemanticColors::tertiaryLabel(palette));
    }
    painter.restore();
}
