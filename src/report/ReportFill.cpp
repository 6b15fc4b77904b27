#include "report/ReportFill.h"

#include "platform/picture/JpegCodec.h"
#include "platform/picture/PictureFile.h"
#include "platform/sheet/Sheet.h"
#include "report/ReportForms.h"
#include "sharedslots/CaptureSlotAccess.h"
#include "teeth/ToothNumberingSetting.h"
#include "workstation/ProgramRecords.h"

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <new>
#include <vector>

namespace ortivue {

namespace {

constexpr int kReportQualityFactor = 20;

// A JPEG stream in memory, freed on every path.
struct MemoryJpeg {
    char* data = nullptr;
    size_t size = 0;
    ~MemoryJpeg() { std::free(data); }
};

} // namespace

Picture reportPicture(const Picture& picture)
{
    if (!picture.holdsPicture())
        return {};
    MemoryJpeg jpeg;
    std::FILE* out = open_memstream(&jpeg.data, &jpeg.size);
    if (!out)
        return picture;
    // The report shows the picture as it is seen: through its recipe.
    const QImage shown = picture.shownFullPixels();
    const int encoded = encodeJpeg(shown, out, jpegQualityFromFactor(kReportQualityFactor));
    std::fclose(out);
    if (encoded != 0 || jpeg.size == 0)
        return picture;
    // The picture keeps the compressed bytes and decodes them only when painted, at the
    // size the page needs: what the sheet holds is exactly what the report's JPEG holds.
    Picture filled = Picture::fromJpeg(QByteArray(jpeg.data, qsizetype(jpeg.size)), shown.size(), false, QImage());
    // The marks follow the pixels into the recipe's geometry and stay vectors on the page.
    filled.setOverlay(picture.overlay().mapped(recipeGeometryTransform(picture.recipe(), picture.size())));
    return filled;
}

QStringList reportMemoLines(const QString& memo)
{
    // Only blanks are trimmed: a memo ending in a line break keeps its empty last line.
    qsizetype first = 0;
    qsizetype last = memo.size();
    while (first < last && memo.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && memo.at(last - 1) == QLatin1Char(' '))
        --last;
    const QString trimmed = memo.mid(first, last - first);
    if (trimmed.isEmpty())
        return {};
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return trimmed.split(lineBreak);
}

QList<int> selectedReportSlots(const CaptureState& capture)
{
    QList<int> selected;
    for (int slot = 1; slot <= 20; ++slot)
        if (capture.Pic_Sel[slot])
            selected.append(slot);
    return selected;
}

QString fillReportForm(Sheet& sheet, int form, const CaptureState& capture, const CaptureSlotAccess& captureSlots,
                       const ReportSetupTexts& setup, const QDate& today)
{
    const ReportFormCells& cells = reportFormCells(form);
    QList<int> chosen = selectedReportSlots(capture).mid(0, cells.pictures.size());
    // The filling ends at the first chosen slot without a picture.
    QString error;
    std::vector<std::future<Picture>> pictures;
    for (int j = 0; j < chosen.size(); ++j) {
        const Picture picture = captureSlots.slotPicture(chosen.at(j));
        if (!picture.holdsPicture()) {
            error = QStringLiteral("%1번 그림 칸에 그림이 없습니다.").arg(chosen.at(j));
            chosen = chosen.mid(0, j);
            break;
        }
        // The pictures are encoded side by side: the user waits for all of them.
        // Out of memory in a worker, the picture goes on the sheet as it is.
        pictures.push_back(std::async(std::launch::async, [picture] {
            try {
                return reportPicture(picture);
            } catch (const std::bad_alloc&) {
                return picture;
            }
        }));
    }
    QStringList memo;
    for (int j = 0; j < chosen.size(); ++j) {
        const int slot = chosen.at(j);
        const auto [row, col] = cells.pictures.at(j);
        sheet.setPicture(row, col, pictures[j].get());
        // The picture's teeth follow its titles on the caption line.
        const QString teeth = teethCaption(capture.teeth[slot], setup.numbering);
        sheet.setText(row + 1, col,
                      QStringLiteral("Sub Title : ") + capture.Pic_Sub[slot] + QLatin1Char(' ') +
                          capture.Pic_Title[slot] + (teeth.isEmpty() ? QString() : QStringLiteral("   ") + teeth));
        if (j == 0) {
            sheet.setText(cells.reportBy.first, cells.reportBy.second,
                          QStringLiteral("Report By : Dr. ") + setup.director);
            sheet.setText(cells.footer.first, cells.footer.second,
                          setup.clinic + QStringLiteral("   Tel : ") + setup.telephone + QStringLiteral("   Date : ") +
                              today.toString(QStringLiteral("yyyy-MM-dd")));
            sheet.setText(cells.patient.first, cells.patient.second,
                          QStringLiteral("Patient Name : ") + capture.Cur_Name + QStringLiteral("    ChtNo : ") +
                              capture.Cur_ChtNo);
        }
        memo += reportMemoLines(capture.Pic_Mm[slot]);
    }
    if (!error.isEmpty())
        return error;
    for (int r = 0; r < kReportMemoRows; ++r)
        sheet.setText(cells.memoFirstRow + r, cells.memoCol,
                      r < memo.size() ? cells.memoIndent + memo.at(r) : QString());
    return {};
}

} // namespace ortivue
