// The picture report with four selected 1920x1080 slots: from a new report window to
// its four-picture form on the screen, the fill alone, and four bare JPEG encodes at
// the report's quality as the yardstick of the fill.
#include "platform/ask/ScriptedAsker.h"
#include "platform/picture/JpegCodec.h"
#include "platform/picture/PictureFile.h"
#include "report/ReportFill.h"
#include "report/ReportForms.h"
#include "report/frmCaptureReport.h"
#include "support/BenchMain.h"
#include "support/ExposedWindow.h"
#include "support/GeneratedPictures.h"
#include "support/InMemorySlots.h"
#include "widgets/SheetPreviewView.h"
#include "workstation/Workstation.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using namespace ortivue;

namespace {

const int kSelected[] = {2, 5, 9, 14};

// Slots of the capture window as the report reads them: camera frames in the selected ones.
const bench::InMemorySlots& generatedSlots()
{
    static const bench::InMemorySlots generated = [] {
        bench::InMemorySlots filled;
        for (int i = 0; i < 4; ++i)
            filled.setSlotPicture(kSelected[i], bench::cameraFrame(1920, 1080, i));
        return filled;
    }();
    return generated;
}

void selectFour(CaptureState& capture)
{
    capture.Cur_Name = QStringLiteral("홍길동");
    capture.Cur_ChtNo = QStringLiteral("12345");
    for (int slot : kSelected) {
        capture.Pic_Sel[slot] = kTrue;
        capture.Pic_Sub[slot] = QStringLiteral("상악");
        capture.Pic_Title[slot] = QStringLiteral("정면");
        capture.Pic_Mm[slot] = QStringLiteral("치석 제거 후 경과 관찰\r\n충전 예정");
    }
}

void BM_ReportOpenToPaintedForm(benchmark::State& state)
{
    QTemporaryDir dir;
    ScriptedAsker asker;
    Workstation workstation(dir.path(), asker);
    selectFour(workstation.capture);
    for (auto _ : state) {
        frmCaptureReport report(workstation, generatedSlots());
        if (!bench::showExposed(report))
            state.SkipWithError("the report was not shown");
        const QImage shown = report.view()->viewport()->grab().toImage();
        if (report.visibleForm() != 3 || report.view()->paintedPageCount() != 1 || shown.isNull())
            state.SkipWithError("form 3 was not painted");
        report.close();
    }
}
BENCHMARK(BM_ReportOpenToPaintedForm)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_ReportFill(benchmark::State& state)
{
    CaptureState capture;
    selectFour(capture);
    const Sheet blank = reportFormTemplate(3);
    for (auto _ : state) {
        Sheet sheet = blank;
        if (!fillReportForm(sheet, 3, capture, generatedSlots(), {}, QDate::currentDate()).isEmpty())
            state.SkipWithError("the fill failed");
        benchmark::DoNotOptimize(sheet);
    }
}
BENCHMARK(BM_ReportFill)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// Four JPEG encodes at quality factor 20 into memory, nothing else.
void BM_BareFourJpegEncodes(benchmark::State& state)
{
    for (auto _ : state) {
        for (int slot : kSelected) {
            char* data = nullptr;
            size_t size = 0;
            std::FILE* out = open_memstream(&data, &size);
            encodeJpeg(generatedSlots().slotPicture(slot).image(), out, jpegQualityFromFactor(20));
            std::fclose(out);
            benchmark::DoNotOptimize(size);
            std::free(data);
        }
    }
}
BENCHMARK(BM_BareFourJpegEncodes)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(argc, argv);
}
