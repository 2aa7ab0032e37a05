/*
 * Finds the font height whose ascent is nearest a wanted size by stepping the height by 3 from the
 * size, up or down, and keeps each answer in a per-process cache keyed by device, font and size.
 * CQtTextMeasure does the measuring with Qt fonts on a paint device, or on a 96-dpi image when it
 * has none. It turns positive heights, which mean the cell height, into pixel sizes.
 * ScreenTextMeasure is one such measure shared by the process.
 */
#include "FontHeight.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "TextCodec.h"
#include "TraceLog.h"

namespace {

// Fonts far larger than any plate needs are not searched for.
constexpr int kMaxFontHeight = 1000000;
// Bounds the search: at 3 per step the height moves by at most 1200 from its start.
constexpr int kMaxSearchSteps = 400;

using CacheKey = std::tuple<std::string, std::string, int>;

// Shared by every device and font; only ClearFontHeightCache empties it.
std::map<CacheKey, int>& FontHeightCache()
{
    static std::map<CacheKey, int> cache;
    return cache;
}

QImage& ScreenImage()
{
    // A 1x1 image carrying 96 dpi, so measuring without a device gives the same results on any
    // screen.
    static QImage image = [] {
        QImage screen(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(96 / 0.0254);
        screen.setDotsPerMeterX(dotsPerMeter);
        screen.setDotsPerMeterY(dotsPerMeter);
        return screen;
    }();
    return image;
}

} // namespace

int FitFontHeight(ITextMeasure* device, int size, int escapement, const std::string& fontName)
{
    // Compared without std::abs, which has no answer for the most negative int a file may give.
    if (!device || size == 0 || size > kMaxFontHeight || size < -kMaxFontHeight)
        return 0;
    // Keyed by font and device too: a second font of the same size must not get the first one's height.
    const CacheKey key{device->DeviceKey(), fontName, size};
    const auto cached = FontHeightCache().find(key);
    if (cached != FontHeightCache().end()) {
        OSR_TRACE("size=%d bestSize=%d CACHED", size, cached->second);
        return cached->second;
    }

    const int target = std::abs(size);
    // The sign of the step follows the size, so negative sizes search only negative heights.
    const int step = size > 0 ? 3 : -3;
    enum { UNDECIDED, GROWING, SHRINKING } direction = UNDECIDED;
    int height = size;
    int bestHeight = 0;
    int bestAscent = 0;
    for (int steps = 0; steps < kMaxSearchSteps; ++steps) {
        int ascent = 0;
        if (!device->FontAscent(fontName, height, escapement, &ascent))
            return 0;
        ascent = std::abs(ascent);
        // The nearest ascent so far is remembered, so stopping after an overshoot still returns
        // the best height seen.
        if (std::abs(ascent - target) < std::abs(bestAscent - target)) {
            bestHeight = height;
            bestAscent = ascent;
        }
        if (ascent == target) {
            bestHeight = height;
            bestAscent = ascent;
            break;
        }
        if (ascent > target) {
            // An overshoot after growing means the target lies between two steps; heights of 3 or
            // less are not shrunk further, which keeps the height from crossing zero.
            if (direction == GROWING || std::abs(height) <= 3)
                break;
            direction = SHRINKING;
            height -= step;
        } else {
            // Coming back up after shrinking would only repeat heights already measured.
            if (direction == SHRINKING)
                break;
            direction = GROWING;
            height += step;
        }
    }
    OSR_TRACE("size=%d bestSize=%d bestHeight=%d", size, bestHeight, bestAscent);
    // A result of 0 is not cached, so a failed search is tried again next time.
    if (bestHeight != 0)
        FontHeightCache()[key] = bestHeight;
    return bestHeight;
}

void ClearFontHeightCache()
{
    FontHeightCache().clear();
}

CQtTextMeasure::CQtTextMeasure(const QPaintDevice* device) : m_device(device ? device : &ScreenImage())
{
    // The resolution is read once; DeviceKey depends on it.
    m_dpiX = m_device->logicalDpiX();
    m_dpiY = m_device->logicalDpiY();
}

std::string CQtTextMeasure::DeviceKey() const
{
    return "qt:" + std::to_string(m_dpiX) + "x" + std::to_string(m_dpiY);
}

QFont CQtTextMeasure::MakeFont(const std::string& fontName, int height) const
{
    QFont font(FromCp1252(fontName));
    int pixelSize = std::abs(height);
    if (height > 0) {
        // A positive height is the cell height: ascent and descent together.
        font.setPixelSize(std::max(1, pixelSize));
        const QFontMetrics metrics(font, m_device);
        const int cell = metrics.ascent() + metrics.descent();
        if (cell > 0)
            pixelSize = static_cast<int>(static_cast<long long>(pixelSize) * pixelSize / cell);
    }
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

bool CQtTextMeasure::FontAscent(const std::string& fontName, int height, int, int* ascent)
{
    // Height 0 has no font, which also makes FitFontHeight return 0.
    if (height == 0)
        return false;
    const QFontMetrics metrics(MakeFont(fontName, height), m_device);
    *ascent = metrics.ascent();
    return true;
}

int CQtTextMeasure::TextWidth(const std::string& fontName, int height, const std::string& text)
{
    const QFontMetrics metrics(MakeFont(fontName, height), m_device);
    return metrics.horizontalAdvance(FromCp1252(text));
}

CQtTextMeasure& ScreenTextMeasure()
{
    static CQtTextMeasure measure;
    return measure;
}
