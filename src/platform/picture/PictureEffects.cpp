#include "platform/picture/PictureEffects.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The row loops get an AVX2 copy beside the baseline one; the loader picks the one the
// processor runs best. SSSE3 byte shuffles serve the mirror.
#define ORTIVUE_ROW_LOOP __attribute__((target_clones("avx2", "default")))
#define ORTIVUE_HAS_SSSE3_PATH 1
#else
#define ORTIVUE_ROW_LOOP
#define ORTIVUE_HAS_SSSE3_PATH 0
#endif

namespace ortivue {

namespace {

// Brings the picture to one of the two layouts the effects work on (8-bit grey, 24-bit
// colour) and returns its bytes per pixel, or 0 when there is no picture.
int prepareForEffect(Picture& picture)
{
    if (!picture.holdsPicture())
        return 0;
    QImage& image = picture.mutableImage();
    if (image.format() == QImage::Format_Grayscale8)
        return 1;
    if (image.format() != QImage::Format_RGB888)
        image = image.convertToFormat(QImage::Format_RGB888);
    return image.isNull() ? 0 : 3;
}

uchar clampToByte(int value)
{
    return uchar(std::clamp(value, 0, 255));
}

// Keeps copies of three neighbouring source rows, each padded with one replicated pixel
// on both sides, so 3x3 kernels can write their result in place over the image and run
// one branch-free loop across the whole row.
class RowWindow {
public:
    RowWindow(const QImage& image, int channels)
        : image_(image), channels_(channels), rowBytes_(image.width() * channels)
    {
        for (auto& row : rows_)
            row.resize(size_t(rowBytes_ + 2 * channels_));
        load(0, 0);
        load(1, 0);
        load(2, std::min(1, image.height() - 1));
    }

    const uchar* above() const { return rows_[0].data(); }
    const uchar* middle() const { return rows_[1].data(); }
    const uchar* below() const { return rows_[2].data(); }
    // The padded row at vertical offset dy (-1, 0, 1).
    const uchar* at(int dy) const { return rows_[size_t(dy + 1)].data(); }

    // Moves down one row; `nextRow` is the source row that becomes `below()`.
    void advance(int nextRow)
    {
        std::swap(rows_[0], rows_[1]);
        std::swap(rows_[1], rows_[2]);
        load(2, std::min(nextRow, image_.height() - 1));
    }

private:
    void load(int slot, int sourceRow)
    {
        uchar* padded = rows_[size_t(slot)].data();
        const uchar* source = image_.constScanLine(sourceRow);
        std::memcpy(padded + channels_, source, size_t(rowBytes_));
        std::memcpy(padded, source, size_t(channels_));
        std::memcpy(padded + channels_ + rowBytes_, source + rowBytes_ - channels_, size_t(channels_));
    }

    const QImage& image_;
    int channels_;
    int rowBytes_;
    std::vector<uchar> rows_[3];
};


// The per-row kernels below are written as plain loops over bytes, with 16-bit
// arithmetic where the range allows, so the compiler can vectorise them.

ORTIVUE_ROW_LOOP
void invertRow(uchar* __restrict row, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        row[i] = uchar(~row[i]);
}

ORTIVUE_ROW_LOOP
void greyRow(const uchar* __restrict in, uchar* __restrict out, int width)
{
    // Rec. 601 luma in 8-bit fixed point; the weights add up to 256, so the sum fits
    // 16 bits.
    for (int x = 0; x < width; ++x)
        out[x] = uchar(ushort(ushort(77 * in[3 * x]) + ushort(150 * in[3 * x + 1])
                              + ushort(29 * in[3 * x + 2]) + 128) >> 8);
}

// `centre` points at the first pixel of a padded row (one replicated pixel before it),
// `up` and `down` at the same column of the padded rows above and below.
ORTIVUE_ROW_LOOP
void sharpenRowNarrow(const uchar* __restrict up, const uchar* __restrict centre, const uchar* __restrict down,
                      uchar* __restrict out, int bytes, int channels, short factor)
{
    const uchar* left = centre - channels;
    const uchar* right = centre + channels;
    for (int i = 0; i < bytes; ++i) {
        const short p = centre[i];
        const short edge = short(4 * p - up[i] - down[i] - left[i] - right[i]);
        const short value = short(p + short((int(edge) * factor) >> 16));
        out[i] = uchar(std::clamp<short>(value, 0, 255));
    }
}

void sharpenRowWide(const uchar* up, const uchar* centre, const uchar* down, uchar* out, int bytes,
                    int channels, int factor)
{
    const uchar* left = centre - channels;
    const uchar* right = centre + channels;
    for (int i = 0; i < bytes; ++i) {
        const int p = centre[i];
        const int edge = 4 * p - up[i] - down[i] - left[i] - right[i];
        out[i] = clampToByte(p + ((edge * factor) >> 16));
    }
}

// out = 128 + (lit - shaded) * scale / 1024, computed as the high half of a 16-bit
// product: the difference is pre-shifted by 6 bits so it still fits 16 bits.
ORTIVUE_ROW_LOOP
void embossRow(const uchar* __restrict lit, const uchar* __restrict shaded, uchar* __restrict out, int bytes,
               short scale)
{
    for (int i = 0; i < bytes; ++i) {
        const short difference = short((lit[i] - shaded[i]) * 64);
        const short value = short(128 + short((int(difference) * scale) >> 16));
        out[i] = uchar(std::clamp<short>(value, 0, 255));
    }
}

void swapPixelsInward(uchar* row, int left, int right)
{
    for (; left < right; ++left, --right) {
        uchar* a = row + 3 * left;
        uchar* b = row + 3 * right;
        std::swap(a[0], b[0]);
        std::swap(a[1], b[1]);
        std::swap(a[2], b[2]);
    }
}

#if ORTIVUE_HAS_SSSE3_PATH
// Shuffle masks that reverse the order of 16 colour pixels (48 bytes, three vectors):
// lane b of output vector j takes lane mask[j][k][b] of input vector k, or nothing (-1).
struct ReverseSixteenPixels {
    alignas(16) signed char mask[3][3][16];
};

constexpr ReverseSixteenPixels makeReverseSixteenPixels()
{
    ReverseSixteenPixels result{};
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
            for (int b = 0; b < 16; ++b) {
                const int out = 16 * j + b;
                const int in = 3 * (15 - out / 3) + out % 3;
                result.mask[j][k][b] = static_cast<signed char>(in / 16 == k ? in % 16 : -1);
            }
    return result;
}

constexpr ReverseSixteenPixels kReverseSixteenPixels = makeReverseSixteenPixels();

__attribute__((target("ssse3"))) void reverseSixteenPixels(const __m128i in[3], uchar* out)
{
    for (int j = 0; j < 3; ++j) {
        __m128i gathered = _mm_setzero_si128();
        for (int k = 0; k < 3; ++k) {
            const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(kReverseSixteenPixels.mask[j][k]));
            gathered = _mm_or_si128(gathered, _mm_shuffle_epi8(in[k], mask));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * j), gathered);
    }
}

// Works inwards from both ends, sixteen pixels from each per step. The blocks never
// overlap and are read whole before either is written, so each byte is read and written
// once, with no store feeding a later load.
__attribute__((target("ssse3"))) void mirrorColourRowShuffled(uchar* row, int width)
{
    int x = 0;
    for (; 2 * x + 32 <= width; x += 16) {
        uchar* leftBlock = row + 3 * x;
        uchar* rightBlock = row + 3 * (width - x - 16);
        __m128i left[3];
        __m128i right[3];
        for (int k = 0; k < 3; ++k) {
            left[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(leftBlock + 16 * k));
            right[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rightBlock + 16 * k));
        }
        reverseSixteenPixels(right, leftBlock);
        reverseSixteenPixels(left, rightBlock);
    }
    swapPixelsInward(row, x, width - 1 - x);
}
#endif

} // namespace

void flipPicture(Picture& picture)
{
    const int channels = prepareForEffect(picture);
    if (!channels)
        return;
    QImage& image = picture.mutableImage();
    const size_t rowBytes = size_t(image.width()) * size_t(channels);
    std::vector<uchar> spare(rowBytes);
    for (int top = 0, bottom = image.height() - 1; top < bottom; ++top, --bottom) {
        uchar* upper = image.scanLine(top);
        uchar* lower = image.scanLine(bottom);
        std::memcpy(spare.data(), upper, rowBytes);
        std::memcpy(upper, lower, rowBytes);
        std::memcpy(lower, spare.data(), rowBytes);
    }
}

void mirrorPicture(Picture& picture)
{
    const int channels = prepareForEffect(picture);
    if (!channels)
        return;
    QImage& image = picture.mutableImage();
    const int width = image.width();
#if ORTIVUE_HAS_SSSE3_PATH
    const bool shuffle = __builtin_cpu_supports("ssse3");
#endif
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        if (channels == 1) {
            std::reverse(row, row + width);
            continue;
        }
#if ORTIVUE_HAS_SSSE3_PATH
        if (shuffle) {
            mirrorColourRowShuffled(row, width);
            continue;
        }
#endif
        swapPixelsInward(row, 0, width - 1);
    }
}

void greyPicture(Picture& picture)
{
    const int channels = prepareForEffect(picture);
    if (channels != 3)
        return; // already grey, or empty
    const QImage& colour = picture.image();
    QImage grey(colour.size(), QImage::Format_Grayscale8);
    if (grey.isNull())
        return;
    grey.setDotsPerMeterX(colour.dotsPerMeterX());
    grey.setDotsPerMeterY(colour.dotsPerMeterY());
    for (int y = 0; y < colour.height(); ++y)
        greyRow(colour.constScanLine(y), grey.scanLine(y), colour.width());
    picture.mutableImage() = std::move(grey);
    picture.setBitsPerPixel(8);
}

void invertPicture(Picture& picture)
{
    const int channels = prepareForEffect(picture);
    if (!channels)
        return;
    QImage& image = picture.mutableImage();
    const int rowBytes = image.width() * channels;
    for (int y = 0; y < image.height(); ++y)
        invertRow(image.scanLine(y), rowBytes);
}

void sharpenPicture(Picture& picture, int strength)
{
    const int channels = prepareForEffect(picture);
    if (!channels || strength == 0)
        return;
    // out = p + strength/400 * (4p - four neighbours): at 100 a quarter of the local
    // contrast is added; the factor is kept in 16.16 fixed point.
    const int factor = std::clamp(strength, -100, 1000) * 65536 / 400;
    QImage& image = picture.mutableImage();
    const int rowBytes = image.width() * channels;
    RowWindow rows(image, channels);
    const bool narrow = factor >= -32768 && factor <= 32767;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* up = rows.above() + channels;
        const uchar* centre = rows.middle() + channels;
        const uchar* down = rows.below() + channels;
        if (narrow)
            sharpenRowNarrow(up, centre, down, image.scanLine(y), rowBytes, channels, short(factor));
        else
            sharpenRowWide(up, centre, down, image.scanLine(y), rowBytes, channels, factor);
        rows.advance(y + 2);
    }
}

void embossPicture(Picture& picture, int direction, int depth)
{
    const int channels = prepareForEffect(picture);
    if (!channels)
        return;
    // Unit steps towards the light, clockwise from north.
    static constexpr int kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    const int compass = ((direction % 8) + 8) % 8;
    const int dx = kStepX[compass];
    const int dy = kStepY[compass];
    // The difference across the pixel is scaled by depth/250: twice at depth 500.
    const short scale = short(std::clamp(depth, 0, 1000) * 1024 / 250);
    QImage& image = picture.mutableImage();
    const int rowBytes = image.width() * channels;
    RowWindow rows(image, channels);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* lit = rows.at(dy) + channels + dx * channels;
        const uchar* shaded = rows.at(-dy) + channels - dx * channels;
        embossRow(lit, shaded, image.scanLine(y), rowBytes, scale);
        rows.advance(y + 2);
    }
}

} // namespace ortivue
