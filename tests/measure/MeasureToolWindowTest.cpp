/*
 * Drives the measuring tool through real windows. A dark picture is filed into a fresh SQLite
 * clinic and opened alone in the enlarged viewer, where mouse events on its PictureBox draw,
 * calibrate, edit and delete measurements. After each step the test checks the register read back
 * under the picture's key, the audit line counts, the overlay caption, the rendered pixels, and
 * the filed file's hash, which must be unchanged. Other tests print a board sheet to PDF, measure
 * in the capture window's large view in edit mode, route a slot to a viewer built by the
 * showViewer link, and check that an unfiled picture is refused. The Viewer helpers act on
 * whatever `shown` points to, so any test that closes or replaces the window repoints or clears
 * it.
 */
#include "capture/PictureFiler.h"
#include "capture/frmCaptureOnly.h"
#include "history/FileContent.h"
#include "history/ShownRecipes.h"
#include "measure/MeasuredPictures.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "platform/sheet/SheetPrinting.h"
#include "platform/video/StandardDeviceRegistry.h"
#include "support/ClinicFixture.h"
#include "support/MemorySlots.h"
#include "support/PdfProbe.h"
#include "viewer/BoardPictureLoader.h"
#include "viewer/BoardPrintSheet.h"
#include "viewer/PictureMeasureTool.h"
#include "viewer/ShowPicturesCommand.h"
#include "viewer/frmPicShow.h"
#include "widgets/PictureBox.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <QToolButton>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;
using Tool = MeasureEditor::Tool;
using Kind = Measurement::Kind;

// QFETCH needs both enums registered as metatypes for the data columns.
Q_DECLARE_METATYPE(ortivue::MeasureEditor::Tool)
Q_DECLARE_METATYPE(ortivue::Measurement::Kind)

namespace {

const QString kChartNo = QStringLiteral("808");
const QString kYmd = QStringLiteral("20250505");
// The key of slot 1's picture for chart 808 on that date, under which the register holds the
// measurements.
const QString kKey = kYmd + u'^' + kChartNo + QStringLiteral("^1");
const QSize kSize(400, 300);

// A dark picture, so the yellow marks stand out in the holder's pixels.
bool writeDark(const QString& path)
{
    // At 400 by 300 pixels, every test point (at most x 350, y 260) lies inside the picture.
    QImage image(kSize, QImage::Format_RGB32);
    image.fill(QColor(20, 30, 90));
    return image.save(path, "JPEG", 95);
}

// The file is hashed right after filing and again after measuring, to show that marks never
// rewrite the picture's bytes; a file that cannot be opened gives an empty hash.
QByteArray fileHash(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? sha256Of(file.readAll()).toLatin1() : QByteArray();
}

// The marks are yellow, cyan while selected; the picture is dark blue.
bool yellowish(QColor c)
{
    // Yellow (high red and green) and cyan (high green and blue) both pass, while the fill (20,
    // 30, 90) fails on green.
    return c.green() > 150 && (c.red() > 180 || c.blue() > 180);
}

// A macro rather than a function, so that a failing QVERIFY2 returns from the calling test slot.
#define QVERIFY_YELLOW(viewer, pixel, wanted)                                                                          \
    do {                                                                                                               \
        const QColor seen = (viewer).shownAt(pixel);                                                                   \
        QVERIFY2(yellowish(seen) == (wanted), qPrintable(seen.name()));                                                \
    } while (false)

// A filed picture opened alone in the enlarged viewer.
struct Viewer {
    // Each Viewer gets its own fresh SQLite clinic, so the register and audit counts start empty.
    ClinicFixture clinic{Backend::Sqlite};
    QString path;
    QByteArray filedHash;
    std::unique_ptr<frmPicShow> window;
    frmPicShow* shown = nullptr; // the viewer the helpers below work on

    // Files the dark picture from slot 1, finds the one file filed under the chart number, records
    // its hash, and hands it to a new viewer; any failing step returns false.
    bool open()
    {
        Workstation& ws = clinic.workstation();
        test::MemorySlots captureSlots(ws.capture);
        const QString source = QDir(clinic.dataDir()).filePath(QStringLiteral("source.jpg"));
        if (!clinic.ok() || !writeDark(source))
            return false;
        captureSlots.loadSlotPictures({{1, source}});
        ws.capture.newPictureIn(1);
        PictureFiler filer(ws.db(), ws.asker(), ws.capture, captureSlots, FilingPlaces::of(ws));
        if (!filer.file({kChartNo, QStringLiteral("환자"), kYmd, {}, {}}).everySlotFiled())
            return false;
        // The filter is the chart number followed by any extension, such as "808.*"; exactly one
        // file must match.
        const QStringList files =
            QDir(clinic.pictureFolder()).entryList({kChartNo + QStringLiteral(".*")}, QDir::Files);
        if (files.size() != 1)
            return false;
        path = QDir(clinic.pictureFolder()).filePath(files.first());
        filedHash = fileHash(path);
        window = std::make_unique<frmPicShow>(ws);
        // Fails unless exactly one picture was accepted.
        if (handPicturesToViewer(*window, ws, {path}, false) != 1)
            return false;
        window->show();
        shown = window.get();
        // Waits for the window to be exposed, so that grabs and mapped mouse positions reflect the
        // laid-out box.
        return QTest::qWaitForWindowExposed(window.get());
    }

    PictureBox* box() const { return shown->Leadshow(0); }
    PictureMeasureTool* tool() const { return shown->measureTool(0); }

    void choose(Tool tool) const { QTest::mouseClick(this->tool()->button(tool), Qt::LeftButton); }
    // The box point of a picture pixel centre.
    QPoint at(QPointF pixel) const { return box()->originalToBox().map(pixel + QPointF(0.5, 0.5)).toPoint(); }
    // Presses at the start, moves through the midpoint to the end, and releases there, so the box
    // sees motion between press and release rather than a bare click.
    void drag(QPointF from, QPointF to) const
    {
        QTest::mousePress(box(), Qt::LeftButton, {}, at(from));
        QTest::mouseMove(box(), at((from + to) / 2));
        QTest::mouseMove(box(), at(to));
        QTest::mouseRelease(box(), Qt::LeftButton, {}, at(to));
    }
    void click(QPointF pixel) const { QTest::mouseClick(box(), Qt::LeftButton, {}, at(pixel)); }

    // On a failed open or read this returns an empty PictureMeasures, so a test sees no
    // measurements and no calibration.
    PictureMeasures stored()
    {
        PictureMeasures measures;
        DbError error;
        auto connection =
            clinic.workstation().db().open(clinic.registerLocation(), DbAccess::ReadOnly, DbTables::Register, error);
        if (connection)
            MeasureRecords::read(*connection, kKey, measures, error);
        return measures;
    }
    int auditLines(const QString& action)
    {
        return clinic.registerTable()
            .value(QStringLiteral("select count(*) from picture_audit where action = ?"), {action})
            .toInt();
    }
    // Renders the box and samples the pixel at the mapped centre of the picture pixel.
    QColor shownAt(QPointF pixel) const { return box()->grab().toImage().pixelColor(at(pixel)); }
};

// Whole box pixels land on fractions of picture pixels: a point comes back within this.
constexpr double kMouseSlack = 1.5;

// True only when the counts match and each point lies within kMouseSlack (1.5 picture pixels) of
// the expected one.
bool near(const QList<QPointF>& got, const QList<QPointF>& expected)
{
    if (got.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < got.size(); ++i)
        if (QLineF(got[i], expected[i]).length() > kMouseSlack)
            return false;
    return true;
}

} // namespace

class MeasureToolWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Each tool drawn with the mouse lands in the register beside the picture, with its audit
    // line, shows over the picture with its caption, and leaves the filed file's bytes alone.
    void drawnMeasurementIsStoredShownAndAudited_data()
    {
        QTest::addColumn<Tool>("tool");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("unit");
        // Nothing is calibrated yet, so lengths read in pixels with the uncalibrated suffix.
        const QString uncalibrated = QStringLiteral(" px (보정 안 됨)");
        // Two points 300 pixels apart on one row, so the line reads 300.
        QTest::addRow("line") << Tool::Line << QList<QPointF>{{50, 100}, {350, 100}} << Kind::Line << 300.0
                              << uncalibrated;
        // Segments of 150 and 200 pixels, so the polyline reads 350.
        QTest::addRow("polyline") << Tool::Polyline << QList<QPointF>{{50, 50}, {200, 50}, {200, 250}} << Kind::Polyline
                                  << 350.0 << uncalibrated;
        // The vertex is the middle point (100, 50), with arms going right and down, so the angle
        // reads 90.
        QTest::addRow("angle") << Tool::Angle << QList<QPointF>{{300, 50}, {100, 50}, {100, 250}} << Kind::Angle << 90.0
                               << QStringLiteral("°");
    }
    void drawnMeasurementIsStoredShownAndAudited()
    {
        QFETCH(Tool, tool);
        QFETCH(QList<QPointF>, points);
        QFETCH(Kind, kind);
        QFETCH(double, value);
        QFETCH(QString, unit);
        Viewer viewer;
        QVERIFY(viewer.open());
        QVERIFY(viewer.tool()->strip()->isVisible());
        // Before anything is drawn, the midpoint of the first segment shows the dark picture.
        QVERIFY_YELLOW(viewer, (points[0] + points[1]) / 2, false);
        viewer.choose(tool);
        QVERIFY(viewer.tool()->isActive());
        // A line is dragged. The angle and the polyline are placed by clicks, and the polyline is
        // ended by a double click on its last point.
        if (tool == Tool::Line) {
            viewer.drag(points[0], points[1]);
        } else {
            for (const QPointF& point : std::as_const(points))
                viewer.click(point);
            if (tool == Tool::Polyline)
                QTest::mouseDClick(viewer.box(), Qt::LeftButton, {}, viewer.at(points.last()));
        }
        const PictureMeasures stored = viewer.stored();
        QCOMPARE(stored.measurements.size(), 1);
        QCOMPARE(stored.measurements[0].kind, kind);
        QVERIFY2(near(stored.measurements[0].points, points), qPrintable(stored.measurements[0].pointsText()));
        // One drawn measurement is one saved change, so there is exactly one audit line.
        QCOMPARE(viewer.auditLines(AuditAction::MeasureChange), 1);

        const PictureOverlay& shown = viewer.box()->picture().overlay();
        QCOMPARE(shown.marks.size(), 1);
        // The mouse lands on whole box pixels; the caption is read from where it landed.
        QCOMPARE(shown.marks[0].caption, stored.measurements[0].caption(stored.spacing));
        // The unit is chopped off and the number parsed; it may differ from the exact value by up
        // to 2 because points land on whole box pixels.
        QString number = shown.marks[0].caption;
        QVERIFY2(number.endsWith(unit), qPrintable(number));
        number.chop(unit.size());
        QVERIFY2(qAbs(number.toDouble() - value) <= 2.0, qPrintable(shown.marks[0].caption));
        // After drawing, the same midpoint shows a mark colour.
        QVERIFY_YELLOW(viewer, (points[0] + points[1]) / 2, true);
        QCOMPARE(fileHash(viewer.path), viewer.filedHash);
    }

    // A reference of known length calibrates the picture: lengths then read in millimetres.
    // A length that is not a number, not positive or that makes an absurd pixel is refused.
    void referenceLengthCalibrates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("lineValue");
        QTest::addColumn<QString>("lineUnit");
        QTest::addColumn<QString>("refusal");
        const QString mm = QStringLiteral(" mm");
        const QString px = QStringLiteral(" px (보정 안 됨)");
        // The reference spans 200 pixels and the line 300: the line reads one and a half references.
        QTest::addRow("10 mm") << QStringLiteral("10") << 15.0 << mm << QString();
        // The reference of 2.5 mm over 200 pixels gives 0.0125 mm per pixel, so the 300-pixel line
        // reads 3.75 mm.
        QTest::addRow("comma decimal") << QStringLiteral("2,5") << 3.75 << mm << QString();
        // A refused length stores no spacing, so the line afterwards still reads 300 pixels
        // uncalibrated.
        QTest::addRow("zero") << QStringLiteral("0") << 300.0 << px << QStringLiteral("0보다");
        // 5000 mm over 200 pixels would be 25 mm per pixel, which is refused.
        QTest::addRow("absurd") << QStringLiteral("5000") << 300.0 << px << QStringLiteral("받아들일 수 없습니다");
        QTest::addRow("not a number") << QStringLiteral("열") << 300.0 << px << QStringLiteral("숫자");
    }
    void referenceLengthCalibrates()
    {
        QFETCH(QString, typed);
        QFETCH(double, lineValue);
        QFETCH(QString, lineUnit);
        QFETCH(QString, refusal);
        Viewer viewer;
        QVERIFY(viewer.open());
        ScriptedAsker& asker = viewer.clinic.asker();
        asker.clear();
        // The tool is chosen first; the queued answer is then used by the single input request
        // that the reference drag raises.
        viewer.choose(Tool::Reference);
        asker.queueInput(typed);
        viewer.drag({100, 200}, {300, 200});
        QCOMPARE(asker.inputRequests().size(), 1);
        QCOMPARE(asker.inputRequests()[0].title, QStringLiteral("기준 길이"));
        // The reference itself is no measurement.
        QCOMPARE(viewer.stored().measurements.size(), 0);
        // An accepted length stores a KnownLength spacing with one Calibrate line. A refused one
        // shows one message containing the refusal text and writes neither.
        if (refusal.isEmpty()) {
            QCOMPARE(viewer.stored().spacing.source, PixelSpacing::Source::KnownLength);
            QCOMPARE(viewer.auditLines(AuditAction::Calibrate), 1);
        } else {
            QCOMPARE(asker.questions().size(), 1);
            QVERIFY2(asker.questions()[0].text.contains(refusal), qPrintable(asker.questions()[0].text));
            QVERIFY(!viewer.stored().spacing.calibrated());
            QCOMPARE(viewer.auditLines(AuditAction::Calibrate), 0);
        }
        // A line is drawn in both cases, to show how its caption reads after the calibration or
        // the refusal.
        viewer.choose(Tool::Line);
        viewer.drag({50, 100}, {350, 100});
        QString caption = viewer.box()->picture().overlay().marks.value(0).caption;
        QVERIFY2(caption.endsWith(lineUnit), qPrintable(caption));
        caption.chop(lineUnit.size());
        // Mouse positions are whole box pixels: a pixel or so either way on each end.
        QVERIFY2(qAbs(caption.toDouble() - lineValue) <= lineValue * 0.01, qPrintable(caption));
    }

    // The edit tool drags an end point or the whole line; Delete and the menu remove one.
    void measurementsAreEditedAndDeleted()
    {
        Viewer viewer;
        QVERIFY(viewer.open());
        viewer.choose(Tool::Line);
        viewer.drag({50, 100}, {250, 100});
        viewer.drag({50, 200}, {250, 200});
        QCOMPARE(viewer.stored().measurements.size(), 2);

        viewer.choose(Tool::Edit);
        // Grabbing the end point moves only that point, so the start stays at (50, 100).
        viewer.drag({250, 100}, {250, 40}); // the end point
        QVERIFY(near(viewer.stored().measurements[0].points, {{50, 100}, {250, 40}}));
        // Grabbing the middle of the line moves both ends down by 60 pixels.
        viewer.drag({150, 200}, {150, 260}); // the middle of the line: all of it
        QVERIFY(near(viewer.stored().measurements[1].points, {{50, 260}, {250, 260}}));
        // The moved line is drawn at its new row, and its old row shows the picture again.
        QVERIFY_YELLOW(viewer, QPointF(150, 260), true);
        QVERIFY_YELLOW(viewer, QPointF(150, 200), false);

        // Removes the second line, and its row no longer shows a mark.
        QTest::keyClick(viewer.box(), Qt::Key_Delete); // the one dragged last is selected
        QCOMPARE(viewer.stored().measurements.size(), 1);
        QVERIFY_YELLOW(viewer, QPointF(150, 260), false);

        // A right click on the first line's start opens the tool's menu, whose first entry deletes
        // that measurement.
        QTest::mouseClick(viewer.box(), Qt::RightButton, {}, viewer.at({50, 100}));
        QMenu* menu = viewer.tool()->menu();
        QVERIFY(menu);
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.value(0)->text(), QStringLiteral("측정 삭제"));
        QVERIFY(actions.value(0)->isEnabled());
        actions.value(0)->trigger();
        QCOMPARE(viewer.stored().measurements.size(), 0);
        // Six saved changes in all: two lines drawn, two edits and two deletions, each writing one
        // MeasureChange line.
        QCOMPARE(viewer.auditLines(AuditAction::MeasureChange), 6);
        QCOMPARE(fileHash(viewer.path), viewer.filedHash);
    }

    // What is measured prints with the picture: the board's PDF carries the caption as text.
    void printedSheetCarriesTheMeasurement()
    {
        Viewer viewer;
        QVERIFY(viewer.open());
        viewer.choose(Tool::Line);
        viewer.drag({50, 100}, {350, 100});
        const QString caption = viewer.box()->picture().overlay().marks.value(0).caption;
        QVERIFY(caption.endsWith(QStringLiteral("(보정 안 됨)")));
        Workstation& ws = viewer.clinic.workstation();
        const QList<BoardPrintCell> cells = {{2, 4, viewer.path, QFileInfo(viewer.path).fileName()}};
        // The overlays looked up for the path carry the stored line, so the sheet prints its
        // caption beside the picture.
        const Sheet sheet = boardPrintSheet(cells, ShownRecipes::recipesFor(ws, {viewer.path}),
                                            MeasuredPictures::overlaysFor(ws, {viewer.path}));
        const QString pdf = QDir(viewer.clinic.dataDir()).filePath(QStringLiteral("board.pdf"));
        // An empty string means the PDF was written without error.
        QCOMPARE(writeSheetPdf(sheet, pdf), QString());
        // Spaces come out of the PDF's text as other blanks: letters, digits and points are compared.
        const auto bare = [](const QString& text) {
            QString kept;
            for (const QChar c : text)
                if (c.isLetterOrNumber() || c == u'.')
                    kept += c;
            return kept;
        };
        const QString text = test::PdfProbe::text(pdf);
        // The caption's letters, digits and points must appear in the PDF's text.
        QVERIFY2(bare(text).contains(bare(caption)), qPrintable(text + u'|' + caption));
    }

    // In the capture window's edit mode the large view measures; the slot it came from shows
    // the new measurement too.
    void captureLargeViewMeasures()
    {
        Viewer viewer;
        QVERIFY(viewer.open());
        // The viewer window is closed and `shown` cleared; only `stored()` and the clinic are used
        // from here on.
        viewer.window.reset();
        viewer.shown = nullptr;
        Workstation& ws = viewer.clinic.workstation();
        // The picture is loaded from disk, and attach gives it the stored measurements, if any.
        QList<LoadedPicture> loaded = loadBoardPictures({viewer.path});
        QCOMPARE(loaded.size(), 1);
        MeasuredPictures::attach(ws, {viewer.path}, loaded);
        StandardDeviceRegistry devices{StandardDeviceRegistry::V4l2::Exclude};
        QSettings deviceSettings(QDir(viewer.clinic.dataDir()).filePath(QStringLiteral("device.ini")),
                                 QSettings::IniFormat);
        // No links are given, since this test opens no viewer.
        frmCaptureOnly window(ws, devices, deviceSettings, {});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Puts the picture in slot 1 and flags the slot as filled.
        window.setSlotPicture(1, loaded[0].picture);
        ws.capture.Pic_In[1] = kTrue;
        // A press and release in slot 1 brings its picture into the large box at index 0.
        QTest::mousePress(window.Capture_Lead(1), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(window.Capture_Lead(1), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(window.Capture_Lead(0)->holdsPicture());
        PictureMeasureTool* tool = window.largeMeasureTool();
        // The measuring strip stays hidden until the window is in edit mode.
        QVERIFY(!tool->strip()->isVisible());
        window.MenuModeSel_Click(frmCaptureOnly::EditMode);
        QVERIFY(tool->strip()->isVisible());

        PictureBox* large = window.Capture_Lead(0);
        QTest::mouseClick(tool->button(Tool::Line), Qt::LeftButton);
        // The same pixel-centre mapping as Viewer::at, applied to the large box.
        const auto at = [large](QPointF pixel) {
            return large->originalToBox().map(pixel + QPointF(0.5, 0.5)).toPoint();
        };
        QTest::mousePress(large, Qt::LeftButton, {}, at({50, 150}));
        QTest::mouseMove(large, at({200, 150}));
        QTest::mouseRelease(large, Qt::LeftButton, {}, at({350, 150}));
        // The line is stored in the register under the picture's key, like one drawn in the
        // viewer.
        QCOMPARE(viewer.stored().measurements.size(), 1);
        QVERIFY(near(viewer.stored().measurements[0].points, {{50, 150}, {350, 150}}));
        const QColor seen = large->grab().toImage().pixelColor(at({200, 150}));
        QVERIFY2(yellowish(seen), qPrintable(seen.name()));
        // Slot 1 shows the new mark as well as the large view.
        QCOMPARE(window.Capture_Lead(1)->picture().overlay().marks.size(), 1);
        // The line is the window's measuring, not a stroke drawn into the picture.
        QVERIFY(window.Capture_Lead(0)->picture().samePictureAs(loaded[0].picture));
        QCOMPARE(fileHash(viewer.path), viewer.filedHash);
        // Leaving the edit mode ends the tool and hides the strip.
        window.MenuModeSel_Click(frmCaptureOnly::CaptureMode);
        QVERIFY(!tool->isActive());
        QVERIFY(!tool->strip()->isVisible());
    }

    // Measured in the enlarged viewer the capture window opened: its slot shows it afterwards.
    void measuringInTheViewerShowsOnTheSlots()
    {
        Viewer viewer;
        QVERIFY(viewer.open());
        viewer.window.reset();
        viewer.shown = nullptr;
        Workstation& ws = viewer.clinic.workstation();
        QList<LoadedPicture> loaded = loadBoardPictures({viewer.path});
        MeasuredPictures::attach(ws, {viewer.path}, loaded);
        frmCaptureOnly::Links links;
        int drawn = 0;
        // The link builds a viewer from the pictures it is given, draws one line in it while it is
        // open, and records how many measurements the register then holds. `shown` is cleared
        // before the local window is destroyed.
        links.showViewer = [&](const QList<Picture>& pictures) {
            frmPicShow shown(ws);
            // The count is set to the number of pictures before they are loaded and shown.
            ws.globals.PicShow_Count = qint16(pictures.size());
            for (int i = 0; i < pictures.size(); ++i)
                shown.TempLead().insertCopy(i, pictures[i]);
            shown.Iq_Pic_In();
            shown.Show_Setting();
            shown.show();
            // Returning here leaves `drawn` at 0, so the check after the right click fails.
            if (!QTest::qWaitForWindowExposed(&shown))
                return;
            viewer.shown = &shown;
            viewer.choose(Tool::Line);
            viewer.drag({60, 60}, {300, 200});
            viewer.shown = nullptr;
            drawn = int(viewer.stored().measurements.size());
        };
        StandardDeviceRegistry devices{StandardDeviceRegistry::V4l2::Exclude};
        QSettings deviceSettings(QDir(viewer.clinic.dataDir()).filePath(QStringLiteral("device.ini")),
                                 QSettings::IniFormat);
        frmCaptureOnly window(ws, devices, deviceSettings, links);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setSlotPicture(1, loaded[0].picture);
        ws.capture.Pic_In[1] = kTrue;
        QTest::mousePress(window.Capture_Lead(1), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(window.Capture_Lead(1), Qt::LeftButton, {}, QPoint(5, 5));
        // The left click selected slot 1.
        QCOMPARE(ws.capture.Pic_Sel[1], kTrue);
        // Before the viewer is opened, the slot shows no marks.
        QVERIFY(window.Capture_Lead(1)->picture().overlay().marks.isEmpty());
        QTest::mouseClick(window.Capture_Lead(1), Qt::RightButton, {}, QPoint(5, 5)); // to the viewer
        // A count of 1 shows that the link ran and its line reached the register.
        QCOMPARE(drawn, 1);
        // After the viewer closes, slot 1 shows the mark drawn there.
        QCOMPARE(window.Capture_Lead(1)->picture().overlay().marks.size(), 1);
    }

    // A picture not yet filed has nowhere to keep measurements: the tool says so.
    void unfiledPictureIsNotMeasured()
    {
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY(clinic.ok());
        frmPicShow window(clinic.workstation());
        // The picture is inserted from memory and never filed, so it has no register key for
        // measurements.
        clinic.workstation().globals.PicShow_Count = 1;
        QImage image(kSize, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        window.TempLead().insertCopy(0, Picture(image));
        window.Iq_Pic_In();
        window.Show_Setting();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        clinic.asker().clear();
        QTest::mouseClick(window.measureTool(0)->button(Tool::Line), Qt::LeftButton);
        // Choosing a tool on this picture leaves the tool inactive and shows one message.
        QVERIFY(!window.measureTool(0)->isActive());
        QCOMPARE(clinic.asker().questions().size(), 1);
        QVERIFY(clinic.asker().questions()[0].text.contains(QStringLiteral("저장된 그림")));
    }
};

QTEST_MAIN(MeasureToolWindowTest)
#include "MeasureToolWindowTest.moc"
