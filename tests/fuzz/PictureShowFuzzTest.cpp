// Damaged JPEG, BMP and PNG files through the real program's "--show-pictures": no run
// hangs past ten seconds, crashes, or grows past 600 MB. The long form is
// bench/picture/PictureFuzzLong.
#include "support/PictureFuzzCases.h"
#include "support/ShowPicturesRun.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QTest>

using namespace ortivue;

class PictureShowFuzzTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void damagedPicturesNeverHangCrashOrSwell()
    {
        test::TempFolder folder;
        const QList<test::PictureSeed> seeds =
            test::pictureFuzzSeeds({QStringLiteral(PICTURE_FIXTURES "/rle8-odd-width-padded-runs.bmp")});
        const QStringList cases =
            test::writePictureFuzzCases(seeds, folder.file(QStringLiteral("cases")), 240, 20261213);
        QCOMPARE(cases.size(), 240);
        const test::FuzzTally tally = test::fuzzShowPictures(QStringLiteral(ORTIVUE_PROGRAM), folder.file("data"),
                                                             cases, folder.file(QStringLiteral("faults")));
        qInfo("%s", qPrintable(tally.summary()));
        QVERIFY2(tally.clean(), qPrintable(tally.summary() + u'\n' + tally.faults.join(u'\n')));
        QVERIFY(tally.runsShowingPictures > 0); // the program really opened the files
    }
};

QTEST_GUILESS_MAIN(PictureShowFuzzTest)
#include "PictureShowFuzzTest.moc"
