/*
 * Makes a blurred, tinted shadow from an image's alpha channel. cast() copies the alpha into
 * floats, blurs it with three boxes, each run along rows and then columns, and colours the result
 * into a new image. That image has the source's size, so blur reaching past the edge is cut off:
 * the source needs a transparent margin wide enough for it.
 */
#include "floating/Shadow.h"

#include <cmath>
#include <vector>

namespace {

// Three box blurs in a row approximate a Gaussian closely; these are the box
// widths whose variances add up to sigma squared.
std::vector<int> boxRadii(qreal sigma)
{
    constexpr int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    // Widths must be odd for a box to be centred on its pixel.
    if (lower % 2 == 0)
        --lower;
    const double lowerCount =
        (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) /
        (-4.0 * lower - 4);
    // The first m boxes get the lower width, the others the next odd one. For sigma 3, ideal is
    // about 6.08, lower is 5 and lowerCount 1.5, so m is 2: widths 5, 5, 7 and radii 2, 2, 3.
    const int m = int(std::lround(lowerCount));
    std::vector<int> radii;
    for (int i = 0; i < passes; ++i)
        radii.push_back(((i < m ? lower : lower + 2) - 1) / 2);
    return radii;
}

// One box pass along rows (step 1) or columns (step width) of `src` into `dst`;
// outside the image counts as transparent.
void boxPass(const std::vector<float>& src, std::vector<float>& dst, int lines, int length,
             int lineStep, int step, int radius)
{
    const float scale = 1.0f / float(2 * radius + 1);
    for (int line = 0; line < lines; ++line) {
        const int base = line * lineStep;
        float sum = 0;
        // The sum starts with the pixels before index radius; each step below adds the one
        // entering and drops the one leaving, so the cost per pixel does not grow with the radius.
        for (int i = 0; i < radius && i < length; ++i)
            sum += src[base + i * step];
        for (int i = 0; i < length; ++i) {
            if (i + radius < length)
                sum += src[base + (i + radius) * step];
            dst[base + i * step] = sum * scale;
            if (i - radius >= 0)
                sum -= src[base + (i - radius) * step];
        }
    }
}

} // namespace

QImage Shadow::cast(const QImage& image, const QColor& color, qreal opacity, qreal sigma)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = source.width();
    const int h = source.height();
    std::vector<float> a(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < w; ++x)
            a[size_t(y) * w + x] = float(qAlpha(line[x]));
    }
    // From 0 to 0.3 all the radii come out as 0, and the passes would only copy.
    if (sigma > 0.3) {
        std::vector<float> tmp(a.size());
        for (int radius : boxRadii(sigma)) {
            boxPass(a, tmp, h, w, w, 1, radius);
            // The column pass writes back into a, where the next round and the colouring below
            // expect the result.
            boxPass(tmp, a, w, h, 1, w, radius);
        }
    }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(image.devicePixelRatio());
    const float alpha = float(color.alphaF() * opacity) / 255.0f;
    const float r = float(color.redF());
    const float g = float(color.greenF());
    const float b = float(color.blueF());
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float k = std::min(1.0f, a[size_t(y) * w + x] * alpha);
            // The format is premultiplied, so each colour channel is scaled by k too: pure red at
            // k = 0.5 becomes red 128, alpha 128.
            line[x] = qRgba(int(r * k * 255 + 0.5f), int(g * k * 255 + 0.5f),
                            int(b * k * 255 + 0.5f), int(k * 255 + 0.5f));
        }
    }
    return out;
}
