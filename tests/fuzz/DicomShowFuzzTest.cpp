// Damaged DICOM files of every kind the workstation opens, through the real program's
// "--show-pictures" (the same decode "DICOM 열기" uses): no run hangs past ten seconds,
// crashes, or grows past 600 MB. The long form is bench/dicom/DicomFuzzLong.
#include "support/DicomFuzzCases.h"
#include "support/ShowPicturesRun.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QTest>

using namespace ortivue;

class DicomShowFuzzTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void damagedDicomFilesNeverHangCrashOrSwell()
    {
        test::TempFolder folder;
        QString error;
        const QStringList seeds = test::writeDicomFuzzSeeds(folder.path(), error);
        QVERIFY2(!seeds.isEmpty(), qPrintable(error));
        const QStringList cases = test::writeDicomFuzzCases(seeds, folder.file(QStringLiteral("cases")), 240, 20261213);
        QCOMPARE(cases.size(), 240);
        const test::FuzzTally tally = test::fuzzShowPictures(QStringLiteral(ORTIVUE_PROGRAM), folder.file("data"),
                                                             seeds + cases, folder.file(QStringLiteral("faults")));
        qInfo("%s", qPrintable(tally.summary()));
        QVERIFY2(tally.clean(), qPrintable(tally.summary() + u'\n' + tally.faults.join(u'\n')));
        QVERIFY(tally.runsShowingPictures > 0); // the program really opened the files
    }
};

QTEST_GUILESS_MAIN(DicomShowFuzzTest)
#include "DicomShowFuzzTest.moc"
