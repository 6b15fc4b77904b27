#pragma once

#include <QImage>
#include <QString>

namespace ortivue::test {

// What poppler's command-line tools read from a PDF file, as a reader of the file
// would see it. Empty text and -1 counts when a tool fails.
struct PdfProbe {
    static QString text(const QString& pdf);
    static int imageCount(const QString& pdf);
    static int pageCount(const QString& pdf);
    // Pixel size of the first embedded image, "WxH".
    static QString firstImageSize(const QString& pdf);
    // The first embedded image's pixels, extracted into `folder`; null when that fails.
    static QImage firstImage(const QString& pdf, const QString& folder);
};

} // namespace ortivue::test
