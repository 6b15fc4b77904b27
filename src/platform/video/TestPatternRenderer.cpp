/*
 * Renders the test picture straight into an RGB888 QImage. The top two thirds are filled row by
 * row, either one bar row copied to every line or grid rows that depend on y, and the bottom third
 * is a grey ramp. QPainter then adds the bouncing square and the frame counter and clock in
 * seven-segment digits drawn as filled rectangles, so no font is used. Finally applyAdjustments
 * maps each channel through a 256-entry table and mixes towards grey for saturation, and the image
 * is mirrored if flip is set.
 */
#include "platform/video/TestPatternRenderer.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace ortivue {

namespace {

using Rgb = std::array<uchar, 3>;

// Colours of the eight bars, left to right; fillBarRow indexes them modulo 8.
constexpr std::array<Rgb, 8> kBars = {{{235, 235, 235},
                                       {235, 235, 16},
                                       {16, 235, 235},
                                       {16, 235, 16},
                                       {235, 16, 235},
                                       {235, 16, 16},
                                       {16, 16, 235},
                                       {16, 16, 16}}};

// Each bar is a eighth of the width, at least 1 pixel, and the pattern moves 4 pixels per frame,
// wrapping after all eight bars. At width 640 a bar is 80 pixels and frame 10 shifts by 40, so x =
// 40 already shows bar 1.
void fillBarRow(uchar* row, int width, qint64 frameNumber)
{
    const int barWidth = std::max(1, width / 8);
    const int shift = static_cast<int>((frameNumber * 4) % (barWidth * 8));
    for (int x = 0; x < width; ++x) {
        const Rgb& c = kBars[((x + shift) / barWidth) % 8];
        std::memcpy(row + 3 * x, c.data(), 3);
    }
}

// Checkers of 32 pixels that move 2 pixels per frame to the left; the row parity comes from y.
void fillGridRow(uchar* row, int width, int y, qint64 frameNumber)
{
    const int cell = 32;
    const int shift = static_cast<int>(frameNumber * 2);
    for (int x = 0; x < width; ++x) {
        const bool light = (((x + shift) / cell) + (y / cell)) % 2 == 0;
        const uchar v = light ? 200 : 40;
        row[3 * x] = v;
        row[3 * x + 1] = v;
        row[3 * x + 2] = v;
    }
}

// Grey ramp from 0 at the left edge to 255 at the right; std::max keeps a width of 1 from dividing
// by zero.
void fillRampRow(uchar* row, int width)
{
    for (int x = 0; x < width; ++x) {
        const uchar v = static_cast<uchar>(x * 255 / std::max(1, width - 1));
        row[3 * x] = v;
        row[3 * x + 1] = v;
        row[3 * x + 2] = v;
    }
}

// Seven-segment digits: segments a b c d e f g as bits 0..6.
constexpr std::array<uchar, 10> kSegments = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Segment thickness is a fifth of the box width, at least 1, and each half of the digit is half
// the box height; the middle segment is centred on the line between the halves. digit must be 0 to
// 9 because it indexes kSegments.
void drawDigit(QPainter& painter, int digit, QRect box, const QColor& colour)
{
    const int t = std::max(1, box.width() / 5);
    const int w = box.width();
    const int h = box.height() / 2;
    const int x = box.x();
    const int y = box.y();
    const std::array<QRect, 7> segments = {QRect(x, y, w, t),
                                           QRect(x + w - t, y, t, h),
                                           QRect(x + w - t, y + h, t, h),
                                           QRect(x, y + 2 * h - t, w, t),
                                           QRect(x, y + h, t, h),
                                           QRect(x, y, t, h),
                                           QRect(x, y + h - t / 2, w, t)};
    for (int s = 0; s < 7; ++s)
        if (kSegments[digit] & (1 << s))
            painter.fillRect(segments[s], colour);
}

// A black box behind the whole string keeps the white digits readable over the bars. Each
// character takes digitWidth plus gap; a colon becomes a short vertical bar, and other non-digits
// leave a blank cell.
void drawNumberText(QPainter& painter, const QString& text, QPoint origin, int digitHeight)
{
    const int digitWidth = digitHeight / 2;
    const int gap = std::max(2, digitWidth / 3);
    int x = origin.x();
    painter.fillRect(QRect(x - gap, origin.y() - gap, (digitWidth + gap) * text.size() + gap,
                           digitHeight + 2 * gap),
                     QColor(0, 0, 0));
    for (const QChar ch : text) {
        if (ch.isDigit())
            drawDigit(painter, ch.digitValue(), QRect(x, origin.y(), digitWidth, digitHeight), Qt::white);
        else if (ch == QLatin1Char(':'))
            painter.fillRect(QRect(x + digitWidth / 3, origin.y() + digitHeight / 4, digitWidth / 4,
                                   digitHeight / 2),
                             Qt::white);
        x += digitWidth + gap;
    }
}

uchar clampByte(double v)
{
    return static_cast<uchar>(std::clamp(std::lround(v), 0L, 255L));
}

// Builds one channel's output for every input byte: contrast around 128, then brightness, then the
// product of gain, exposure and the channel's white-balance factor, a clamp to 0..255 and finally
// gamma. For example with gamma 2 an intermediate 64 becomes 255 * sqrt(64/255), about 128.
std::array<uchar, 256> channelTable(const PatternAdjustments& a, double whiteBalance)
{
    std::array<uchar, 256> table{};
    // A gamma of zero or below is treated as 1.
    const double inverseGamma = a.gamma > 0 ? 1.0 / a.gamma : 1.0;
    for (int v = 0; v < 256; ++v) {
        double x = (v - 128) * a.contrast + 128 + a.brightness;
        x *= a.gain * a.exposure * whiteBalance;
        x = std::clamp(x, 0.0, 255.0);
        x = 255.0 * std::pow(x / 255.0, inverseGamma);
        table[v] = clampByte(x);
    }
    return table;
}

// Exact comparisons are enough because adjustmentsFor produces exactly 1.0 from the defaults
// (50/50, 100/100 and so on); a neutral picture skips all pixel work.
bool isNeutral(const PatternAdjustments& a)
{
    return a.brightness == 0 && a.contrast == 1.0 && a.gain == 1.0 && a.exposure == 1.0 && a.gamma == 1.0
           && a.saturation == 1.0 && a.red == 1.0 && a.blue == 1.0;
}

void applyAdjustments(QImage& image, const PatternAdjustments& a)
{
    if (isNeutral(a))
        return;
    const auto red = channelTable(a, a.red);
    const auto green = channelTable(a, 1.0);
    const auto blue = channelTable(a, a.blue);
    // Saturation in fixed point with 256 meaning 1.0. The grey weights 77, 150 and 29 sum to 256,
    // so the shift by 8 gives a weighted average; saturation 0 sets every channel to that grey.
    const int saturation = static_cast<int>(std::lround(a.saturation * 256));
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        uchar* p = image.scanLine(y);
        for (int x = 0; x < width; ++x, p += 3) {
            int r = red[p[0]];
            int g = green[p[1]];
            int b = blue[p[2]];
            if (saturation != 256) {
                const int grey = (77 * r + 150 * g + 29 * b) >> 8;
                r = std::clamp(grey + (((r - grey) * saturation) >> 8), 0, 255);
                g = std::clamp(grey + (((g - grey) * saturation) >> 8), 0, 255);
                b = std::clamp(grey + (((b - grey) * saturation) >> 8), 0, 255);
            }
            p[0] = static_cast<uchar>(r);
            p[1] = static_cast<uchar>(g);
            p[2] = static_cast<uchar>(b);
        }
    }
}

} // namespace

QImage renderTestPattern(QSize size, qint64 frameNumber, QTime time, int channelIndex,
                         const PatternAdjustments& adjustments)
{
    QImage image(size, QImage::Format_RGB888);
    // An invalid size, such as the empty one from an unparsable format, gives a null image that is
    // returned unchanged.
    if (image.isNull())
        return image;
    const int width = size.width();
    const int barHeight = size.height() * 2 / 3;

    std::vector<uchar> row(static_cast<size_t>(width) * 3);
    // The bar row does not depend on y, so it is computed once; the grid row is refilled for every
    // line.
    if (channelIndex == 0)
        fillBarRow(row.data(), width, frameNumber);
    for (int y = 0; y < barHeight; ++y) {
        if (channelIndex != 0)
            fillGridRow(row.data(), width, y, frameNumber);
        std::memcpy(image.scanLine(y), row.data(), row.size());
    }
    fillRampRow(row.data(), width);
    for (int y = barHeight; y < size.height(); ++y)
        std::memcpy(image.scanLine(y), row.data(), row.size());

    QPainter painter(&image);
    const int square = std::max(8, size.height() / 8);
    const int travelX = std::max(1, width - square);
    const int travelY = std::max(1, barHeight - square);
    // Triangle wave over 0..travel: with travel 100, step 150 is phase 150 and returns 200 - 150 =
    // 50, so the square moves back and forth.
    const auto bounce = [](qint64 step, int travel) {
        const qint64 phase = step % (2 * travel);
        return static_cast<int>(phase < travel ? phase : 2 * travel - phase);
    };
    painter.fillRect(QRect(bounce(frameNumber * 6, travelX), bounce(frameNumber * 4, travelY), square, square),
                     QColor(250, 250, 250));

    const int digitHeight = std::max(10, size.height() / 12);
    // The counter wraps at a million and is zero-padded to six digits.
    const QString counter = QStringLiteral("%1").arg(frameNumber % 1000000, 6, 10, QLatin1Char('0'));
    drawNumberText(painter, counter, QPoint(digitHeight / 2, barHeight + digitHeight / 3), digitHeight);
    drawNumberText(painter, time.toString(QStringLiteral("HH:mm:ss")),
                   QPoint(width / 2, barHeight + digitHeight / 3), digitHeight);
    // The painter is ended before applyAdjustments writes the scan lines directly.
    painter.end();

    // Adjustments come after the drawing, so the square and digits change with them; the mirror
    // comes last, so the digits also appear mirrored.
    applyAdjustments(image, adjustments);
    if (adjustments.flip)
        image = image.mirrored(true, false);
    return image;
}

} // namespace ortivue
