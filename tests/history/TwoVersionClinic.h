/*
 * Builds a test clinic whose one picture, 777.202403151, is filed, reopened for editing, painted
 * blue and filed again. The present file then differs from a kept earlier version.
 * TwoVersionClinic keeps the bytes of both filings so tests can compare them against the picture
 * and versions folders. fileTwoVersions must run first, after the fixture reports ok. The other
 * helpers read the clinic's path, history and audit table.
 */
#pragma once

// A clinic whose one picture, 777.<date>1, was filed and then filed again after an edit:
// the present file and one kept earlier version.
#include "capture/PictureFiler.h"
#include "history/FileContent.h"
#include "history/PictureHistory.h"
#include "sharedslots/VisitEditLoad.h"
#include "support/ClinicFixture.h"
#include "support/DetailedPicture.h"
#include "support/MemorySlots.h"

#include <QDir>
#include <QFile>

namespace ortivue::test {

// Returns an empty array when the file cannot be opened, so callers can treat an unreadable file
// like an empty one.
inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct TwoVersionClinic {
    static inline const QString kChartNo = QStringLiteral("777");
    static inline const QString kYmd = QStringLiteral("20240315");

    ClinicFixture clinic;
    // Bound to the clinic's capture state, so it is declared and built after clinic.
    MemorySlots captureSlots;
    QByteArray first;  // the bytes filed first
    QByteArray second; // the bytes of the edited re-filing

    explicit TwoVersionClinic(Backend backend)
        : clinic(backend)
        , captureSlots(clinic.workstation().capture)
    {
    }
    Workstation& ws() { return clinic.workstation(); }
    // Chart, dot, date and picture number 1, giving 777.202403151.
    QString name() const { return kChartNo + u'.' + kYmd + u'1'; }
    QString path() const { return QDir(clinic.pictureFolder()).filePath(name()); }
    PictureHistory history() { return PictureHistory::of(ws()); }

    bool file()
    {
        // Files whatever the capture slots hold, as patient 777 on kYmd. It succeeds only when
        // every slot was filed.
        PictureFiler filer(ws().db(), ws().asker(), ws().capture, captureSlots, FilingPlaces::of(ws()));
        return filer.file({kChartNo, QStringLiteral("환자"), kYmd, {}, {}}).everySlotFiled();
    }
    // Files the picture, then files it again drawn over.
    bool fileTwoVersions()
    {
        // Writes a fresh detailed JPEG to stand as the first capture, then fills slot 1 from it.
        const QString source = QDir(clinic.dataDir()).filePath(QStringLiteral("source.jpg"));
        if (!clinic.ok() || !writeDetailedJpeg(source, QSize(320, 240)))
            return false;
        captureSlots.loadSlotPictures({{1, source}});
        ws().capture.Pic_In[1] = kTrue;
        if (!file())
            return false;
        first = bytesOf(path());
        // Loads the filed visit back into the capture slots, so the edit below starts from the
        // picture that was just filed.
        loadVisitForEditing(ws(), captureSlots, kChartNo, QStringLiteral("환자"), kYmd);
        Picture edited = captureSlots.slotPicture(1);
        // Painting the whole image blue makes the second filing's bytes differ from the first.
        edited.mutableImage().fill(Qt::blue);
        captureSlots.setSlotPicture(1, edited);
        if (!file())
            return false;
        second = bytesOf(path());
        // Both filings must be readable and differ; equal bytes would mean the second filing did
        // not replace the picture.
        return !first.isEmpty() && !second.isEmpty() && first != second;
    }
    // Counts audit lines with the given action across all pictures.
    int auditCount(const QString& action)
    {
        return clinic.registerTable()
            .value(QStringLiteral("select count(*) from picture_audit where action = ?"), {action})
            .toInt();
    }
};

} // namespace ortivue::test

// In a test slot with a backend column: a clinic whose picture has two versions.
#define TWO_VERSIONS(name)                                                                                             \
    QFETCH(Backend, backend);                                                                                          \
    ORTIVUE_REQUIRE_BACKEND(backend);                                                                                  \
    TwoVersionClinic name(backend);                                                                                    \
    QVERIFY2(name.clinic.ok(), qPrintable(name.clinic.error()));                                                       \
    QVERIFY(name.fileTwoVersions())
