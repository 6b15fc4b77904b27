// Picture layer against the bare work it wraps, measured side by side in one run:
//   JPEG save     savePictureJpeg (temporary file, fsync, rename) vs a bare libjpeg-turbo
//                 compress of the same pixels, same settings, written to a file in the
//                 same folder with stdio (no sync). BareCompressSynced adds the fsync alone.
//   JPEG load     loadPictureFile vs a bare libjpeg-turbo decompress of the same file
//                 into a freshly allocated RGB buffer.
//   effects       each effect on a 1920 x 1080 colour picture vs memcpy of its bytes.
// File work is timed in wall-clock time (it waits for the disk); the in-memory effects and
// memcpy in processor time, which other processes on a shared machine disturb less.
// Files go to a temporary folder under TMPDIR: on a tmpfs the JPEG figures show the codec
// work alone, on a disk they add the wait for the sync.
// The counter s_per_MP is seconds per megapixel (shown with SI prefixes: 2m = 2 ms).
#include "platform/picture/PictureEffects.h"
#include "platform/picture/PictureFile.h"
#include "support/PictureLoadLoop.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <unistd.h>
#include <vector>

using namespace ortivue;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kMegapixels = kWidth * kHeight / 1e6;

// Smooth shading with fine texture, closer to a camera picture than noise or flat colour.
const QImage& testPixels()
{
    static const QImage image = [] {
        QImage result(kWidth, kHeight, QImage::Format_RGB888);
        for (int y = 0; y < kHeight; ++y) {
            uchar* row = result.scanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                const int texture = ((x * 7) ^ (y * 13)) & 15;
                row[3 * x] = uchar(120 + (x * 100) / kWidth + texture);
                row[3 * x + 1] = uchar(60 + (y * 120) / kHeight + texture);
                row[3 * x + 2] = uchar(40 + ((x + y) * 60) / (kWidth + kHeight) + texture);
            }
        }
        return result;
    }();
    return image;
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

void bareCompress(const QImage& image, const char* path, int quality, bool sync)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    std::FILE* file = std::fopen(path, "wb");
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (quality >= 90) { // same sampling as the picture layer uses at these qualities
        for (int c = 0; c < info.num_components; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    if (sync) {
        std::fflush(file);
        ::fsync(fileno(file));
    }
    std::fclose(file);
    jpeg_destroy_compress(&info);
}

void BM_SavePictureJpeg(benchmark::State& state)
{
    const Picture picture(testPixels());
    const QString path = folder().filePath("saved.jpg");
    for (auto _ : state) {
        if (savePictureJpeg(picture, path, int(state.range(0))) != 0)
            state.SkipWithError("save failed");
    }
    bench::perMegapixel(state, kMegapixels);
}
BENCHMARK(BM_SavePictureJpeg)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareCompress(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(folder().filePath("bare.jpg"));
    const int quality = jpegQualityFromFactor(int(state.range(0)));
    for (auto _ : state)
        bareCompress(testPixels(), path.constData(), quality, false);
    bench::perMegapixel(state, kMegapixels);
}
BENCHMARK(BM_BareCompress)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareCompressSynced(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(folder().filePath("bare-synced.jpg"));
    const int quality = jpegQualityFromFactor(int(state.range(0)));
    for (auto _ : state)
        bareCompress(testPixels(), path.constData(), quality, true);
    bench::perMegapixel(state, kMegapixels);
}
BENCHMARK(BM_BareCompressSynced)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

QString loadFixture(int factor)
{
    const QString path = folder().filePath(QStringLiteral("load-%1.jpg").arg(factor));
    if (!QFile::exists(path))
        savePictureJpeg(Picture(testPixels()), path, factor);
    return path;
}

void BM_LoadPictureFile(benchmark::State& state)
{
    const QString path = loadFixture(int(state.range(0)));
    bench::loadFileEachIteration(state, path, kMegapixels);
}
BENCHMARK(BM_LoadPictureFile)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareDecompress(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(loadFixture(int(state.range(0))));
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        std::FILE* file = std::fopen(path.constData(), "rb");
        jpeg_stdio_src(&info, file);
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        const size_t stride = size_t(info.output_width) * 3;
        auto* pixels = static_cast<unsigned char*>(std::malloc(stride * info.output_height));
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels + stride * info.output_scanline;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
    }
    bench::perMegapixel(state, kMegapixels);
}
BENCHMARK(BM_BareDecompress)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Memcpy(benchmark::State& state)
{
    const QImage& source = testPixels();
    std::vector<uchar> target(size_t(source.sizeInBytes()));
    for (auto _ : state) {
        std::memcpy(target.data(), source.constBits(), target.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    bench::perMegapixel(state, kMegapixels);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

template <void (*Effect)(Picture&)>
void BM_Effect(benchmark::State& state)
{
    Picture picture(testPixels().copy());
    for (auto _ : state) {
        state.PauseTiming();
        if (picture.image().format() != QImage::Format_RGB888)
            picture = Picture(testPixels().copy()); // grey changed the layout
        state.ResumeTiming();
        Effect(picture);
        benchmark::DoNotOptimize(picture.image().constBits());
    }
    bench::perMegapixel(state, kMegapixels);
}

void sharpenDefault(Picture& picture) { sharpenPicture(picture); }
void embossDefault(Picture& picture) { embossPicture(picture); }

BENCHMARK_TEMPLATE(BM_Effect, flipPicture)->Name("BM_Flip")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Effect, mirrorPicture)->Name("BM_Mirror")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Effect, invertPicture)->Name("BM_Invert")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Effect, greyPicture)->Name("BM_Grey")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Effect, sharpenDefault)->Name("BM_Sharpen")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Effect, embossDefault)->Name("BM_Emboss")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
