// Printing a report-shaped sheet with four 12-megapixel pictures: the whole road to a
// one-page PDF against QPdfWriter drawing the same pictures alone, and the preview
// from opening to its first painted page; and a sheet with a long text against one with
// a short text.
#include "platform/ask/ScriptedAsker.h"
#include "platform/picture/PictureScaling.h"
#include "platform/sheet/SheetLayout.h"
#include "platform/sheet/SheetPrinting.h"
#include "report/SampleSheet.h"
#include "report/frmSpreadPreview.h"
#include "support/BenchMain.h"
#include "support/ExposedWindow.h"
#include "support/GeneratedPictures.h"
#include "widgets/SheetPreviewView.h"
#include "workstation/Workstation.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace ortivue;

namespace {

const QPair<int, int> kPictureCells[] = {{6, 2}, {6, 4}, {9, 2}, {9, 4}};

const Sheet& bigSheet()
{
    static const Sheet sheet = [] {
        QList<Picture> pictures;
        for (int i = 0; i < 4; ++i)
            pictures.append(bench::cameraFrame(4000, 3000, i));
        return sampleReportSheet(pictures);
    }();
    return sheet;
}

void BM_SheetToPdf(benchmark::State& state)
{
    const Sheet& sheet = bigSheet();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    for (auto _ : state) {
        if (!writeSheetPdf(sheet, path).isEmpty())
            state.SkipWithError("the PDF was not written");
    }
    state.counters["bytes"] = QFile(path).size();
}
BENCHMARK(BM_SheetToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The bare writer: the four pictures drawn into the same rectangles, nothing else.
void BM_BarePdfWriterPictures(benchmark::State& state)
{
    const Sheet& sheet = bigSheet();
    const SheetLayout layout(sheet, kA4Points);
    const SheetPage page = layout.pages().first();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bare.pdf"));
    for (auto _ : state) {
        QPdfWriter writer(path);
        writer.setResolution(int(kPrintPictureDpi));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        painter.scale(writer.logicalDpiX() / 72.0, writer.logicalDpiY() / 72.0);
        for (const auto& [row, col] : kPictureCells) {
            const QImage& picture = sheet.cell(row, col).picture.image();
            painter.drawImage(fitRectKeepingAspect(picture.size(), layout.cellRect(page, row, col)), picture);
        }
    }
    state.counters["bytes"] = QFile(path).size();
}
BENCHMARK(BM_BarePdfWriterPictures)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// From a new preview window to its first page on the screen; every iteration scales
// the pictures afresh, as a newly opened preview must.
void BM_PreviewFirstPage(benchmark::State& state)
{
    Sheet sheet = bigSheet();
    QTemporaryDir dir;
    ScriptedAsker asker;
    Workstation workstation(dir.path(), asker);
    for (auto _ : state) {
        frmSpreadPreview preview(workstation);
        preview.SourceSpread = &sheet;
        preview.resize(1280, 960);
        if (!bench::showExposed(preview))
            state.SkipWithError("the preview was not shown");
        const QImage shown = preview.preview()->viewport()->grab().toImage();
        if (preview.preview()->paintedPageCount() != 1 || shown.isNull())
            state.SkipWithError("the page was not painted");
        preview.close();
    }
}
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// One cell of `words` words in a five-column sheet: printing time must follow the
// length of the text, not its square. 15,000 words once took 15 s; against 150 words,
// a linear layout stays within a small factor.
Sheet wordsSheet(int words)
{
    Sheet sheet(5, 10);
    QString text;
    text.reserve(words * 6);
    for (int i = 0; i < words; ++i)
        text += QStringLiteral("word%1 ").arg(i % 10);
    sheet.setText(2, 1, text);
    return sheet;
}

void BM_TextSheetToPdf(benchmark::State& state)
{
    const Sheet sheet = wordsSheet(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("words.pdf"));
    for (auto _ : state) {
        if (!writeSheetPdf(sheet, path).isEmpty())
            state.SkipWithError("the PDF was not written");
    }
}
BENCHMARK(BM_TextSheetToPdf)->Arg(150)->Arg(15000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(argc, argv);
}
