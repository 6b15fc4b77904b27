/*
 * Decodes a JPEG with libjpeg straight into a QImage, scaled down inside the decoder, with no
 * other code of the program in between.
 */
#include "support/BareJpegDecode.h"

#include <QFile>
#include <QImage>

#include <cstdio>
#include <jpeglib.h>

namespace ortivue::bench {

int decodeScaledBare(const QString& path, int denominator)
{
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return 0;
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = unsigned(denominator);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // The output size is only known after jpeg_start_decompress: with denominator 8, a 4000 x 3000
    // file comes out 500 x 375.
    QImage image(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    while (info.output_scanline < info.output_height) {
        // Rows are decoded straight into the image, since JCS_RGB gives 3 bytes per pixel, as
        // Format_RGB888 holds them.
        JSAMPROW row = image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return image.width();
}

} // namespace ortivue::bench
