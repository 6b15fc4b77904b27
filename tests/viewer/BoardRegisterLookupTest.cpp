// A load of several filed pictures looks up their measurements, tooth tags and recipes
// together: each picture still gets its own, and one without any gets none. Each is painted
// as it arrives, while the load is still under way, and already with what it carries.
#include "capture/BookmarkCopies.h"
#include "capture/PictureFiler.h"
#include "capture/frmBookMark.h"
#include "history/PictureHistory.h"
#include "history/PictureRecipes.h"
#include "measure/MeasureRecords.h"
#include "platform/db/DbError.h"
#include "support/ClinicFixture.h"
#include "support/MemorySlots.h"
#include "teeth/SlotTeeth.h"
#include "viewer/frmOrtivue.h"
#include "widgets/PictureBox.h"

#include <QDir>
#include <QHash>
#include <QLabel>
#include <QTest>

using namespace ortivue;

namespace {

const QString kChartNo = QStringLiteral("515");
const QString kYmd = QStringLiteral("20250303");

// What one picture of the visit carries in the register.
struct Carried {
    int marks = 0;       // measurements drawn on it
    QList<int> teeth;    // its tooth tags
    int brightness = 0;  // its recipe's brightness; 0 for no recipe
};

// Four pictures, each with a different mix; the third has nothing at all.
const QList<Carried> kVisit = {
    {2, {16}, 0},
    {0, {21, 22}, 30},
    {0, {}, 0},
    {1, {}, -20},
};

QString fileName(int picture)
{
    return kChartNo + u'.' + kYmd + QString::number(picture + 1);
}

bool fileVisit(test::ClinicFixture& clinic)
{
    Workstation& ws = clinic.workstation();
    test::MemorySlots captureSlots(ws.capture);
    QString problem;
    for (int i = 0; i < kVisit.size(); ++i) {
        captureSlots.fill(i + 1, QColor::fromHsv(60 * i, 200, 200));
        if (!setSlotTeeth(ws, i + 1, kVisit[i].teeth, problem))
            return false;
    }
    PictureFiler filer(ws.db(), ws.asker(), ws.capture, captureSlots, FilingPlaces::of(ws));
    if (!filer.file({kChartNo, QStringLiteral("환자"), kYmd, {}, {}}).everySlotFiled())
        return false;
    const PictureHistory history = PictureHistory::of(ws);
    PictureRecipes recipes(history);
    DbError error;
    for (int i = 0; i < kVisit.size(); ++i) {
        const QString key = kYmd + u'^' + kChartNo + u'^' + QString::number(i + 1);
        PictureMeasures measures;
        for (int m = 0; m < kVisit[i].marks; ++m)
            measures.measurements << Measurement{Measurement::Kind::Line, {QPointF(2, 2 + m), QPointF(30, 20 + m)}};
        if (!measures.measurements.isEmpty() &&
            !MeasureRecords::replaceNow(ws.db(), clinic.registerLocation(), HistoryIdentity::ofThisProcess(), kChartNo,
                                        key, measures, error))
            return false;
        if (kVisit[i].brightness != 0) {
            ViewRecipe recipe;
            recipe.brightness = kVisit[i].brightness;
            const QString path = QDir(clinic.pictureFolder()).filePath(fileName(i));
            const QSize size = QImage(path).size();
            if (recipes.save(path, recipe, size, problem) != PictureRecipes::SaveResult::Saved)
                return false;
        }
    }
    return true;
}

QString teethShown(PictureBox* holder)
{
    auto* label = holder->findChild<QLabel*>(QStringLiteral("teethLabel"), Qt::FindDirectChildrenOnly);
    return label && label->isVisible() ? label->text() : QString();
}

QString teethCaption(const QList<int>& teeth)
{
    QStringList numbers;
    for (int tooth : teeth)
        numbers << QString::number(tooth);
    return teeth.isEmpty() ? QString() : QStringLiteral("치아 ") + numbers.join(QStringLiteral(", "));
}

// The holder shows exactly what its own picture carries.
void verifyCarries(PictureBox* holder, const Carried& carried, const QString& name)
{
    QVERIFY2(holder->holdsPicture(), qPrintable(name));
    const Picture picture = holder->picture();
    QVERIFY2(!picture.overlay().pictureKey.isEmpty(), qPrintable(name)); // a filed picture can be measured
    QCOMPARE(picture.overlay().marks.size(), carried.marks);
    QCOMPARE(picture.recipe().brightness, carried.brightness);
    QCOMPARE(teethShown(holder), teethCaption(carried.teeth));
}

// Notes each holder's first paint with a picture: whether the load was still under way, and
// what the painted picture carried then.
class FirstPaints : public QObject {
public:
    struct Seen {
        bool duringLoad = false;
        int marks = -1;
        int brightness = 0;
    };
    explicit FirstPaints(const QList<PictureBox*>& holders)
    {
        for (PictureBox* holder : holders)
            holder->installEventFilter(this);
    }
    bool loading = false;
    QHash<PictureBox*, Seen> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* holder = static_cast<PictureBox*>(watched);
        if (event->type() == QEvent::Paint && holder->holdsPicture() && !seen.contains(holder))
            seen.insert(holder, {loading, int(holder->picture().overlay().marks.size()),
                                 holder->picture().recipe().brightness});
        return false;
    }
};

void verifyPaintedDuringLoad(const FirstPaints& paints, PictureBox* holder, const Carried& carried, const QString& name)
{
    QVERIFY2(paints.seen.contains(holder), qPrintable(name));
    const FirstPaints::Seen seen = paints.seen.value(holder);
    QVERIFY2(seen.duringLoad, qPrintable(name));
    QCOMPARE(seen.marks, carried.marks);
    QCOMPARE(seen.brightness, carried.brightness);
}

} // namespace

class BoardRegisterLookupTest : public QObject {
    Q_OBJECT
private slots:
    void eachPictureGetsItsOwn_data() { test::addBackendRows(); }
    void eachPictureGetsItsOwn();
};

void BoardRegisterLookupTest::eachPictureGetsItsOwn()
{
    ORTIVUE_FRESH_CLINIC(clinic);
    QVERIFY(fileVisit(clinic));
    Workstation& ws = clinic.workstation();
    ws.globals.Title_Path = clinic.pictureFolder();

    // The board: the chart number's run loaded by the user's double-click, in name order.
    frmOrtivue board(ws, {});
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    QStringList names;
    QList<PictureBox*> boardSlots;
    for (int i = 0; i < kVisit.size(); ++i) {
        names << fileName(i);
        boardSlots << board.Capture_Lead(i + 1);
    }
    FirstPaints boardPaints(boardSlots);
    boardPaints.loading = true;
    QCOMPARE(board.rules().placeInEmptySlots(names).size(), kVisit.size());
    boardPaints.loading = false;
    for (int i = 0; i < kVisit.size(); ++i) {
        verifyCarries(boardSlots[i], kVisit[i], names[i]);
        verifyPaintedDuringLoad(boardPaints, boardSlots[i], kVisit[i], names[i]);
    }

    // The bookmark page of the same files, in reverse order.
    QStringList paths;
    QList<Carried> expected;
    for (int i = int(kVisit.size()) - 1; i >= 0; --i) {
        paths << QDir(clinic.pictureFolder()).filePath(names[i]);
        expected << kVisit[i];
    }
    BookmarkCopies copies;
    frmBookMark bookmarks(ws, copies, {});
    bookmarks.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bookmarks));
    QList<PictureBox*> places;
    for (int k = 0; k < expected.size(); ++k)
        places << bookmarks.BookMarkPic(k);
    FirstPaints bookmarkPaints(places);
    bookmarkPaints.loading = true;
    bookmarks.replaceWithFiles(paths);
    bookmarkPaints.loading = false;
    for (int k = 0; k < expected.size(); ++k) {
        verifyCarries(places[k], expected[k], paths[k]);
        verifyPaintedDuringLoad(bookmarkPaints, places[k], expected[k], paths[k]);
    }
}

QTEST_MAIN(BoardRegisterLookupTest)
#include "BoardRegisterLookupTest.moc"
