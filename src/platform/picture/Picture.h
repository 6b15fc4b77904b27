#pragma once

#include <QImage>

namespace ortivue {

// One picture as the workstation passes it between holders. It wraps an implicitly
// shared QImage: copying is cheap, and writing to a copy detaches it, so a copy is
// always independent of its source.
class Picture {
public:
    Picture() = default;
    explicit Picture(QImage image) : image_(std::move(image)) {}

    bool holdsPicture() const { return !image_.isNull(); }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    // The bits per pixel the picture was loaded with (24 for RGB, 8 for grey levels...).
    int bitsPerPixel() const { return bitsPerPixel_ ? bitsPerPixel_ : image_.depth(); }
    void setBitsPerPixel(int bits) { bitsPerPixel_ = bits; }

    // Same pixel data, not only equal pixels: both hold the one shared buffer.
    bool samePictureAs(const Picture& other) const;

    const QImage& image() const { return image_; }
    // Writable access; detaches from every copy first.
    QImage& mutableImage() { return image_; }

    void clear() { image_ = QImage(); bitsPerPixel_ = 0; }

private:
    QImage image_;
    int bitsPerPixel_ = 0;
};

} // namespace ortivue
