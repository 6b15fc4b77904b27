#include "history/PictureHistory.h"
#include "history/PictureRecipes.h"
#include "history/ShownRecipes.h"
#include "platform/picture/PictureFile.h"
#include "platform/sheet/SheetPrinting.h"
#include "report/ReportFill.h"
#include "sharedslots/OrderedSlotLoad.h"
#include "support/ClinicFixture.h"
#include "support/MemorySlots.h"
#include "support/PdfProbe.h"
#include "viewer/BoardPrintSheet.h"
#include "viewer/ShowPicturesCommand.h"
#include "viewer/frmPicShow.h"
#include "widgets/PictureBox.h"

#include <QDir>
#include <QTest>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

Q_DECLARE_METATYPE(ortivue::ViewRecipe)

namespace {

const QSize kSize(320, 240);
const QColor kRed(200, 40, 40);
const QColor kBlue(40, 40, 200);

// A real JPEG file: the left half red, the right half blue.
bool writeHalves(const QString& path)
{
    QImage image(kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize.height(); ++y)
        for (int x = 0; x < kSize.width(); ++x)
            image.setPixelColor(x, y, x < kSize.width() / 2 ? kRed : kBlue);
    return image.save(path, "JPEG", 95);
}

// The mean colour of a small square around a share (0..1) of `area` in `image`.
QColor colourAt(const QImage& image, const QRectF& area, double sx, double sy)
{
    const QPoint centre(int(area.left() + sx * area.width()), int(area.top() + sy * area.height()));
    int r = 0, g = 0, b = 0, n = 0;
    for (int y = centre.y() - 2; y <= centre.y() + 2; ++y)
        for (int x = centre.x() - 2; x <= centre.x() + 2; ++x, ++n) {
            const QColor c = image.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
        }
    return QColor(r / n, g / n, b / n);
}

bool reddish(QColor c)
{
    return c.red() > c.blue() + 80;
}
bool bluish(QColor c)
{
    return c.blue() > c.red() + 80;
}

// What the recipe of each row must show at the four sample points (top-left, top-right,
// bottom-left, bottom-right quarters' centres): 'r' red, 'b' blue; and the least green
// level of the red parts (brightness lifts it from 40 to about 91).
struct Expected {
    QString quarters;
    int greenAtLeast;
    int greenAtMost;
};

bool shows(const QImage& image, const QRectF& area, const Expected& expected, QString& why)
{
    const QList<QPointF> points = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
    for (int i = 0; i < 4; ++i) {
        const QColor c = colourAt(image, area, points[i].x(), points[i].y());
        const bool right = expected.quarters[i] == u'r' ? reddish(c) : bluish(c);
        const bool tone = c.green() >= expected.greenAtLeast && c.green() <= expected.greenAtMost;
        if (!right || !tone) {
            why = QStringLiteral("point %1 is %2").arg(i).arg(c.name());
            return false;
        }
    }
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Expected)

class RecipeShownTest : public QObject {
    Q_OBJECT

    struct Clinic {
        ClinicFixture clinic{Backend::Sqlite};
        QString path;
        bool ready(const ViewRecipe& recipe)
        {
            path = QDir(clinic.pictureFolder()).filePath(QStringLiteral("777.202403151"));
            if (!clinic.ok() || !writeHalves(path))
                return false;
            if (recipe.isIdentity())
                return true;
            QString problem;
            PictureHistory history = PictureHistory::of(clinic.workstation());
            return PictureRecipes(history).save(path, recipe, kSize, problem) == PictureRecipes::SaveResult::Saved;
        }
    };

    static void cases_data()
    {
        QTest::addColumn<ViewRecipe>("recipe");
        QTest::addColumn<QSize>("shownSize");
        QTest::addColumn<Expected>("expected");
        ViewRecipe turned;
        turned.rotation = 90;
        ViewRecipe turnedBrighter = turned;
        turnedBrighter.brightness = 20;
        ViewRecipe inverted;
        inverted.invert = true;
        QTest::addRow("as filed") << ViewRecipe{} << kSize << Expected{QStringLiteral("rbrb"), 20, 65};
        QTest::addRow("turned") << turned << kSize.transposed() << Expected{QStringLiteral("rrbb"), 20, 65};
        QTest::addRow("turned and brighter")
            << turnedBrighter << kSize.transposed() << Expected{QStringLiteral("rrbb"), 75, 110};
        // Invert: red (200,40,40) becomes (55,215,215) and blue becomes (215,215,55), so the
        // halves read swapped and every green level is high.
        QTest::addRow("inverted") << inverted << kSize << Expected{QStringLiteral("brbr"), 195, 235};
    }

private slots:
    // The enlarged viewer's box shows the picture through its recipe.
    void viewerShowsTheRecipe_data() { cases_data(); }
    void viewerShowsTheRecipe()
    {
        QFETCH(ViewRecipe, recipe);
        QFETCH(Expected, expected);
        Clinic clinic;
        QVERIFY(clinic.ready(recipe));
        frmPicShow viewer(clinic.clinic.workstation());
        QCOMPARE(handPicturesToViewer(viewer, clinic.clinic.workstation(), {clinic.path}, false), 1);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        PictureBox* box = viewer.Leadshow(0);
        QVERIFY(box->picture().recipe() == recipe);
        const QImage shown = box->grab().toImage();
        QString why;
        QVERIFY2(shows(shown, box->viewMapping().destination, expected, why), qPrintable(why));
    }

    // The board's print sheet, through the PDF a reader sees.
    void printedPdfShowsTheRecipe_data() { cases_data(); }
    void printedPdfShowsTheRecipe()
    {
        QFETCH(ViewRecipe, recipe);
        QFETCH(QSize, shownSize);
        QFETCH(Expected, expected);
        Clinic clinic;
        QVERIFY(clinic.ready(recipe));
        const QList<BoardPrintCell> cells = {{2, 4, clinic.path, QStringLiteral("777.202403151")}};
        const Sheet sheet =
            boardPrintSheet(cells, ShownRecipes::recipesFor(clinic.clinic.workstation(), {clinic.path}));
        const QString pdf = QDir(clinic.clinic.dataDir()).filePath(QStringLiteral("board.pdf"));
        QCOMPARE(writeSheetPdf(sheet, pdf), QString());
        const QImage printed = test::PdfProbe::firstImage(pdf);
        QVERIFY(!printed.isNull());
        // Printed from the full pixels: a small picture is never enlarged, so it keeps its size.
        QCOMPARE(printed.size(), shownSize);
        QString why;
        QVERIFY2(shows(printed, QRectF(printed.rect()), expected, why), qPrintable(why));
    }

    // A large picture turned or cropped prints from its full pixels: the embedded image is the
    // crop of the full file in the shown orientation, never a view-sized decode of it.
    void printsLargePicturesFromTheFullPixels_data()
    {
        QTest::addColumn<ViewRecipe>("recipe");
        QTest::addColumn<QSize>("printedSize"); // exactly; or, when larger than the cell takes at 300 dpi, its shape
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("quarters"); // top-left, top-right, bottom-left, bottom-right
        // The full picture is 4000 x 3000; the crop's left half is red, its right half blue. A
        // small crop prints with its own full pixels (a view-sized decode would have a half or
        // less of them); a large one at the cell's size at 300 dpi.
        const auto make = [](QRect crop, int rotation) {
            ViewRecipe recipe;
            recipe.crop = crop;
            recipe.rotation = rotation;
            return recipe;
        };
        const QRect small(1700, 1200, 300, 225);
        const QRect large(500, 400, 3000, 2250);
        QTest::addRow("cropped") << make(small, 0) << QSize(300, 225) << true << QStringLiteral("rbrb");
        QTest::addRow("cropped, quarter turn") << make(small, 90) << QSize(225, 300) << true << QStringLiteral("rrbb");
        QTest::addRow("cropped, turned left") << make(small, 270) << QSize(225, 300) << true << QStringLiteral("bbrr");
        QTest::addRow("large crop, quarter turn")
            << make(large, 90) << QSize(2250, 3000) << false << QStringLiteral("rrbb");
    }
    void printsLargePicturesFromTheFullPixels()
    {
        QFETCH(ViewRecipe, recipe);
        QFETCH(QSize, printedSize);
        QFETCH(bool, exact);
        QFETCH(QString, quarters);
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY(clinic.ok());
        const QString path = QDir(clinic.pictureFolder()).filePath(QStringLiteral("777.202403152"));
        const QSize full(4000, 3000);
        QImage image(full, QImage::Format_RGB32);
        image.fill(QColor(128, 128, 128));
        const QRect crop = recipe.crop;
        for (int y = crop.top(); y <= crop.bottom(); ++y)
            for (int x = crop.left(); x <= crop.right(); ++x)
                image.setPixelColor(x, y, x < crop.center().x() ? kRed : kBlue);
        QVERIFY(image.save(path, "JPEG", 95));
        {
            QString problem;
            PictureHistory history = PictureHistory::of(clinic.workstation());
            QCOMPARE(PictureRecipes(history).save(path, recipe, full, problem), PictureRecipes::SaveResult::Saved);
        }
        const QList<BoardPrintCell> cells = {{2, 4, path, QStringLiteral("777.202403152")}};
        const Sheet sheet = boardPrintSheet(cells, ShownRecipes::recipesFor(clinic.workstation(), {path}));
        const QString pdf = QDir(clinic.dataDir()).filePath(QStringLiteral("board.pdf"));
        QCOMPARE(writeSheetPdf(sheet, pdf), QString());
        const QImage printed = test::PdfProbe::firstImage(pdf);
        QVERIFY(!printed.isNull());
        QCOMPARE(test::PdfProbe::firstImageSize(pdf),
                 QStringLiteral("%1x%2").arg(printed.width()).arg(printed.height()));
        if (exact) {
            QCOMPARE(printed.size(), printedSize);
        } else {
            // More pixels than a small view has, in the shape of the turned crop.
            QVERIFY2(printed.width() >= 400 && printed.width() < printedSize.width(),
                     qPrintable(QString::number(printed.width())));
            QVERIFY(std::abs(double(printed.width()) / printed.height() -
                             double(printedSize.width()) / printedSize.height()) < 0.01);
        }
        for (int i = 0; i < 4; ++i) {
            const QColor c = colourAt(printed, QRectF(printed.rect()), i % 2 ? 0.75 : 0.25, i < 2 ? 0.25 : 0.75);
            QVERIFY2(quarters[i] == u'r' ? reddish(c) : bluish(c), qPrintable(QString::number(i) + c.name()));
        }
    }

    // The report's picture and a capture slot filled from the file carry it too.
    void reportAndSlotsCarryTheRecipe_data() { cases_data(); }
    void reportAndSlotsCarryTheRecipe()
    {
        QFETCH(ViewRecipe, recipe);
        QFETCH(QSize, shownSize);
        QFETCH(Expected, expected);
        Clinic clinic;
        QVERIFY(clinic.ready(recipe));
        test::MemorySlots captureSlots(clinic.clinic.workstation().capture);
        QCOMPARE(loadFilesIntoSlots(clinic.clinic.workstation(), captureSlots, {clinic.path}, 1), QList<int>{1});
        const Picture inSlot = captureSlots.slotPicture(1);
        QVERIFY(inSlot.recipe() == recipe);
        QCOMPARE(inSlot.size(), kSize); // the pixels stay as filed
        const Picture report = reportPicture(inSlot);
        QCOMPARE(report.size(), shownSize);
        QString why;
        QVERIFY2(shows(report.image().convertToFormat(QImage::Format_RGB32), QRectF(QPointF(), QSizeF(shownSize)),
                       expected, why),
                 qPrintable(why));
    }
};

QTEST_MAIN(RecipeShownTest)
#include "RecipeShownTest.moc"
