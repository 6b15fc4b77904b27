/*
 * Supplies pictures and filing for tests that need a patient visit with stored pictures.
 * patternPicture paints a distinct coloured image per seed. fileVisitPictures files one picture
 * per memo through PictureFiler, using in-memory capture slots in place of the window and the
 * fixture's database and asker.
 */
#include "support/FiledVisit.h"

#include "capture/PictureFiler.h"
#include "support/ClinicFixture.h"
#include "support/MemorySlots.h"

#include <QPainter>

namespace ortivue::test {

Picture patternPicture(int seed, QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    QPainter painter(&image);
    // The background hue steps 67 degrees per seed, modulo 360, so neighbouring seeds get clearly
    // different colours.
    painter.fillRect(image.rect(), QColor::fromHsv((seed * 67) % 360, 200, 220));
    const int w = size.width() / 13;
    // Twelve bars, each 4/5 of a thirteenth of the width. At 320 by 240: w = 24, bars 19 wide and
    // 40 high, with tops at (i*17 + seed*31) % 200.
    for (int i = 0; i < 12; ++i)
        painter.fillRect(QRect(i * w, (i * 17 + seed * 31) % (size.height() * 5 / 6), w * 4 / 5, size.height() / 6),
                         QColor::fromHsv((i * 30) % 360, 255, 120));
    painter.end();
    return Picture(image);
}

bool fileVisitPictures(ClinicFixture& clinic, const QString& chartNo, const QString& name, const QString& ymd,
                       const QStringList& memos, QString& error)
{
    CaptureState state;
    MemorySlots captureSlots(state);
    PictureFiler filer(clinic.workstation().db(), clinic.asker(), state, captureSlots,
                       FilingPlaces::of(clinic.workstation()));
    for (int i = 0; i < memos.size(); ++i) {
        // fill marks slot 1 as holding a new picture (Pic_In), and the pattern then replaces its
        // plain black pixels. Each memo reuses slot 1.
        captureSlots.fill(1, Qt::black);
        captureSlots.setSlotPicture(1, patternPicture(i));
        state.Pic_Mm[1] = memos[i];
        const FilingOutcome outcome = filer.file(FilingInput{chartNo, name, ymd, QStringLiteral("구강"), {}});
        // Stops at the first picture that is not filed; the earlier ones stay filed.
        if (!outcome.everySlotFiled()) {
            error = QStringLiteral("picture %1 was not filed").arg(i);
            return false;
        }
    }
    return true;
}

} // namespace ortivue::test
