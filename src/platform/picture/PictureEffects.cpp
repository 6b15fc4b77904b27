#include "platform/picture/PictureEffects.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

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
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        if (channels == 1) {
            std::reverse(row, row + width);
            continue;
        }
        uchar* left = row;
        uchar* right = row + (width - 1) * 3;
        for (; left < right; left += 3, right -= 3) {
            std::swap(left[0], right[0]);
            std::swap(left[1], right[1]);
            std::swap(left[2], right[2]);
        }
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
    const int width = colour.width();
    for (int y = 0; y < colour.height(); ++y) {
        const uchar* in = colour.constScanLine(y);
        uchar* out = grey.scanLine(y);
        // Rec. 601 luma in 8-bit fixed point; the weights add up to 256.
        for (int x = 0; x < width; ++x)
            out[x] = uchar((77 * in[3 * x] + 150 * in[3 * x + 1] + 29 * in[3 * x + 2] + 128) >> 8);
    }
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
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int i = 0; i < rowBytes; ++i)
            row[i] = uchar(~row[i]);
    }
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
    for (int y = 0; y < image.height(); ++y) {
        const uchar* up = rows.above() + channels;
        const uchar* centre = rows.middle() + channels;
        const uchar* left = rows.middle();
        const uchar* right = rows.middle() + 2 * channels;
        const uchar* down = rows.below() + channels;
        uchar* out = image.scanLine(y);
        for (int i = 0; i < rowBytes; ++i) {
            const int p = centre[i];
            const int edge = 4 * p - up[i] - down[i] - left[i] - right[i];
            out[i] = clampToByte(p + ((edge * factor) >> 16));
        }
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
    const int factor = std::clamp(depth, 0, 1000) * 65536 / 250;
    QImage& image = picture.mutableImage();
    const int rowBytes = image.width() * channels;
    RowWindow rows(image, channels);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* lit = rows.at(dy) + channels + dx * channels;
        const uchar* shaded = rows.at(-dy) + channels - dx * channels;
        uchar* out = image.scanLine(y);
        for (int i = 0; i < rowBytes; ++i)
            out[i] = clampToByte(128 + (((lit[i] - shaded[i]) * factor) >> 16));
        rows.advance(y + 2);
    }
}

} // namespace ortivue
