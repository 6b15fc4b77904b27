/*
 * Tests SheetFile's save and load against files on disk, each written into a fresh TempFolder. A
 * sample report sheet with one camera picture is saved and read back, then compared field by
 * field: print settings, block, sizes, texts, fonts and the picture. A picture named in the sheet
 * is read from the sheet's own folder. A set of broken files must each be refused with an error
 * that names the path and the fault, while the target sheet keeps what it held before. Embedded
 * pictures go through JPEG, so they are compared by mean grey difference instead of pixel by
 * pixel.
 */
#include "platform/sheet/SheetFile.h"
#include "report/SampleSheet.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QTest>

using namespace ortivue;
using ortivue::test::TempFolder;

namespace {

// Writes the bytes over any earlier file. The QFile closes when it leaves scope, so the file is
// complete before the test loads it. A failed open makes QVERIFY return from this helper only, so
// the calling test still runs on, but it is marked failed.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Mean absolute difference of two pictures' grey levels; JPEG keeps it small.
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    // Grayscale8 holds one byte per pixel, so index x of a scan line is pixel x. Both pictures are
    // walked over a's size, so b must be at least that large. Example: if every pixel differs by 2
    // levels, the result is 2.0, which is under the threshold of 3 used below.
    for (int y = 0; y < ga.height(); ++y)
        for (int x = 0; x < ga.width(); ++x)
            sum += qAbs(int(ga.constScanLine(y)[x]) - int(gb.constScanLine(y)[x]));
    return sum / (ga.width() * ga.height());
}

} // namespace

class SheetFileTest : public QObject {
    Q_OBJECT

private slots:
    void roundTripKeepsEverything()
    {
        TempFolder folder;
        // Each print setting is moved off its default so that the round trip cannot pass just
        // because both sides hold defaults. marginLeft 1080 twips is three quarters of an inch.
        // The block {1, 1, 5, 38} runs from column 1, row 1 to column 5, row 38, which is the
        // whole sample sheet.
        Sheet sheet = sampleReportSheet({sampleCameraPicture({320, 240}, 1)});
        sheet.print.colHeaders = true;
        sheet.print.range = SheetPrintSettings::PageRange;
        sheet.print.pageFrom = 2;
        sheet.print.pageTo = 3;
        sheet.print.marginLeft = 1080;
        sheet.print.orientation = SheetPrintSettings::Landscape;
        sheet.setBlock({1, 1, 5, 38});
        const QString path = folder.file(QStringLiteral("form2.sheet"));
        QCOMPARE(SheetFile::save(sheet, path), QString());

        Sheet loaded;
        QCOMPARE(SheetFile::load(path, loaded), QString());
        QCOMPARE(loaded.maxCols(), 5);
        QCOMPARE(loaded.maxRows(), 38);
        QCOMPARE(loaded.print, sheet.print);
        QCOMPARE(loaded.block(), sheet.block());
        QCOMPARE(loaded.colWidths(), sheet.colWidths());
        QCOMPARE(loaded.rowHeights(), sheet.rowHeights());
        QCOMPARE(loaded.text(4, 2), QStringLiteral("Patient Name : 홍길동    ChtNo : 10023"));
        const SheetCell& title = loaded.cell(2, 3);
        QCOMPARE(title.fontName, QStringLiteral("굴림체"));
        QCOMPARE(title.fontSize, 14.0);
        QVERIFY(title.bold);
        QCOMPARE(title.alignment, Qt::AlignHCenter | Qt::AlignVCenter);
        QCOMPARE(title.shade, 224);
        // Equal cell counts show that the round trip neither dropped nor added cells, beyond the
        // ones checked by name above.
        QCOMPARE(loaded.cells().size(), sheet.cells().size());
        const Picture& picture = loaded.cell(6, 2).picture;
        QCOMPARE(picture.image().size(), QSize(320, 240));
        // JPEG changes pixels slightly, so the picture only has to stay within 3 grey levels on
        // average.
        QVERIFY(meanDifference(picture.image(), sheet.cell(6, 2).picture.image()) < 3);
    }

    // The sheet names left.png without a folder, so load must resolve it against the folder the
    // sheet file is in.
    void aPictureBesideTheFileIsRead()
    {
        TempFolder folder;
        QVERIFY(sampleCameraPicture({64, 48}, 2).image().save(folder.file(QStringLiteral("left.png"))));
        const QString path = folder.file(QStringLiteral("beside.sheet"));
        writeFile(path, R"({"format":"ortivue-sheet","version":1,"maxCols":2,"maxRows":2,
                  "cells":[{"row":1,"col":2,"picture":{"file":"left.png"}}]})");
        Sheet loaded;
        QCOMPARE(SheetFile::load(path, loaded), QString());
        QCOMPARE(loaded.cell(1, 2).picture.image().size(), QSize(64, 48));
    }

    // Each row pairs a broken file with text the error must contain. The damaged file stops
    // partway through its JSON. Another version has version 7. The missing-picture file starts
    // with a valid text cell, so a load that is refused must also drop that cell. ../x.jpg climbs
    // out of the sheet's folder. Row 0 shows that rows count from 1.
    void badFilesAreRefusedWhole_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("fault");
        QTest::newRow("damaged") << QByteArray(R"({"format":"ortivue-sheet","version":1,"cells":[{"row":1)")
                                 << QStringLiteral("손상");
        QTest::newRow("another version") << QByteArray(R"({"format":"ortivue-sheet","version":7,"cells":[]})")
                                         << QStringLiteral("판");
        QTest::newRow("not a sheet") << QByteArray(R"({"hello":1})") << QStringLiteral("시트 파일이 아닙니다");
        QTest::newRow("missing picture") << QByteArray(R"({"format":"ortivue-sheet","version":1,"cells":[
                 {"row":1,"col":1,"text":"a"},{"row":2,"col":1,"picture":{"file":"gone.jpg"}}]})")
                                         << QStringLiteral("gone.jpg");
        QTest::newRow("picture outside the folder")
            << QByteArray(
                   R"({"format":"ortivue-sheet","version":1,"cells":[{"row":2,"col":1,"picture":{"file":"../x.jpg"}}]})")
            << QStringLiteral("../x.jpg");
        QTest::newRow("damaged embedded picture")
            << QByteArray(
                   R"({"format":"ortivue-sheet","version":1,"cells":[{"row":2,"col":1,"picture":{"jpeg":"AAAA"}}]})")
            << QStringLiteral("(2, 1)");
        QTest::newRow("bad cell place") << QByteArray(
                                               R"({"format":"ortivue-sheet","version":1,"cells":[{"row":0,"col":1}]})")
                                        << QStringLiteral("셀의 위치");
    }

    void badFilesAreRefusedWhole()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, fault);
        TempFolder folder;
        const QString path = folder.file(QStringLiteral("bad.sheet"));
        writeFile(path, content);
        // The target sheet is 3 by 3 and holds one text. After a refused load it must still hold
        // exactly that one cell. The load therefore must not touch the target until the whole file
        // has been read and checked.
        Sheet sheet(3, 3);
        sheet.setText(1, 1, QStringLiteral("kept"));
        const QString error = SheetFile::load(path, sheet);
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY2(error.contains(fault), qPrintable(error));
        QCOMPARE(sheet.text(1, 1), QStringLiteral("kept"));
        QCOMPARE(sheet.cells().size(), 1);
    }

    // The folder does not exist, so the open fails, and the error must still carry the full path.
    void aMissingFileIsNamed()
    {
        Sheet sheet;
        const QString error = SheetFile::load(QStringLiteral("/nonexistent/form.sheet"), sheet);
        QVERIFY(error.contains(QStringLiteral("/nonexistent/form.sheet")));
    }
};

// The GUILESS main creates only a core application, which is all that file reading and writing
// need here.
QTEST_GUILESS_MAIN(SheetFileTest)
#include "SheetFileTest.moc"
