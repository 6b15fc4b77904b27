/*
 * Checks how view recipes such as rotation, brightness and crop are stored against filed pictures.
 * Each distinct save becomes a numbered version with one adjust audit line, and the picture's
 * bytes never change. A refused or failed save leaves the last version in force, a damaged stored
 * row loads clamped with a notice, and a visit's recipes load together. Every test files real JPEG
 * pictures through PictureFiler into a ClinicFixture, then drives a PictureRecipes built over the
 * workstation's PictureHistory. The register tables are checked directly through FiledClinic's
 * count helpers, once per backend row.
 */
#include "capture/PictureFiler.h"
#include "history/FileContent.h"
#include "history/PictureHistory.h"
#include "history/PictureRecipes.h"
#include "support/ClinicFixture.h"
#include "support/DetailedPicture.h"
#include "support/MemorySlots.h"
#include "workstation/Class_Setup.h"

#include <QDir>
#include <QTest>

#include <functional>

using namespace ortivue;

// Registers ViewRecipe with Qt's metatype system so it can be a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(ortivue::ViewRecipe)
using test::Backend;
using test::ClinicFixture;

namespace {

const QString kYmd = QStringLiteral("20240315");
const QString kChartNo = QStringLiteral("777");
// The size that both the written source JPEGs and every recipe save use, so crop checks measure
// against 320 by 240.
const QSize kSize(320, 240);

// A clinic with pictures filed from detailed JPEG files: F/777.<date>1, 2, ...
struct FiledClinic {
    ClinicFixture clinic;
    // Bound to the workstation's capture state, so it must be built after clinic, which is
    // declared first for that reason.
    test::MemorySlots captureSlots;

    explicit FiledClinic(Backend backend)
        : clinic(backend)
        , captureSlots(clinic.workstation().capture)
    {
    }
    Workstation& ws() { return clinic.workstation(); }
    // Builds the filed name as chart, dot, date, number: number 2 gives 777.202403152 in the
    // picture folder.
    QString path(int number = 1) const
    {
        return QDir(clinic.pictureFolder()).filePath(QStringLiteral("%1.%2%3").arg(kChartNo, kYmd).arg(number));
    }
    // Writes one detailed JPEG per slot, marks each slot as holding a picture, and files them all
    // as patient 777 on kYmd. It returns false if any source cannot be written or any slot is not
    // filed.
    bool file(int pictures = 1)
    {
        QMap<int, QString> sources;
        for (int slot = 1; slot <= pictures; ++slot) {
            const QString source = QDir(clinic.dataDir()).filePath(QStringLiteral("source%1.jpg").arg(slot));
            if (!test::writeDetailedJpeg(source, kSize))
                return false;
            sources.insert(slot, source);
            // Marks the slot as filled; without it the filer would have no picture to take from
            // that slot.
            ws().capture.Pic_In[slot] = kTrue;
        }
        captureSlots.loadSlotPictures(sources);
        PictureFiler filer(ws().db(), ws().asker(), ws().capture, captureSlots, FilingPlaces::of(ws()));
        return filer.file({kChartNo, QStringLiteral("환자"), kYmd, {}, {}}).everySlotFiled();
    }
    // Reads the query's single value as an int, which suits count(*) queries.
    int count(const QString& sql, const QVariantList& values = {})
    {
        return clinic.registerTable().value(sql, values).toInt();
    }
    int adjustLines() { return count(QStringLiteral("select count(*) from picture_audit where action = 'adjust'")); }
    int recipeRows() { return count(QStringLiteral("select count(*) from picture_recipe")); }
};

// Fetches the backend row, skips when that backend is unavailable, and stops the slot if the
// fixture failed. It must sit in a void test slot whose data has a backend column.
#define FILED_CLINIC(name)                                                                                             \
    QFETCH(Backend, backend);                                                                                          \
    ORTIVUE_REQUIRE_BACKEND(backend);                                                                                  \
    FiledClinic name(backend);                                                                                         \
    QVERIFY2(name.clinic.ok(), qPrintable(name.clinic.error()))

// Starts from a default ViewRecipe and sets only rotation and brightness, so two calls with equal
// arguments compare equal.
ViewRecipe turned(int rotation, int brightness = 0)
{
    ViewRecipe recipe;
    recipe.rotation = rotation;
    recipe.brightness = brightness;
    return recipe;
}

} // namespace

class RecipeStorageTest : public QObject {
    Q_OBJECT

private slots:
    void everyChangeIsAVersionWithItsAuditLine_data() { test::addBackendRows(); }
    // Walks one picture through two real changes, a repeated change and a reset. Each real change
    // must add a version and an audit line, and the file's hash must stay the same throughout.
    void everyChangeIsAVersionWithItsAuditLine()
    {
        FILED_CLINIC(filed);
        QVERIFY(filed.file());
        const FileContent before = contentOfFile(filed.path());
        QVERIFY(before.exists());
        PictureHistory history = PictureHistory::of(filed.ws());
        PictureRecipes recipes(history);
        QString problem;
        StoredRecipe stored;
        QVERIFY(recipes.load(filed.path(), stored, problem));
        // A picture never adjusted loads as version 0 with the identity recipe, and the load still
        // succeeds.
        QCOMPARE(stored.version, 0);
        QVERIFY(stored.recipe.isIdentity());

        int version = 0;
        // The optional last argument receives the new version number: 1 after the first save, 2
        // after the second.
        QCOMPARE(recipes.save(filed.path(), turned(90), kSize, problem, &version), PictureRecipes::SaveResult::Saved);
        QCOMPARE(version, 1);
        QCOMPARE(recipes.save(filed.path(), turned(180, 20), kSize, problem, &version),
                 PictureRecipes::SaveResult::Saved);
        QCOMPARE(version, 2);
        // The same recipe again is no new version and no audit line.
        QCOMPARE(recipes.save(filed.path(), turned(180, 20), kSize, problem, &version),
                 PictureRecipes::SaveResult::Unchanged);
        // Two lines, not three: the repeated recipe in the save just above returned Unchanged and
        // wrote nothing.
        QCOMPARE(filed.adjustLines(), 2);
        QVERIFY(recipes.load(filed.path(), stored, problem));
        QCOMPARE(stored.version, 2);
        QVERIFY(stored.recipe == turned(180, 20));

        // A reset is stored as a new version, 3, whose recipe is the identity, rather than
        // removing the earlier rows.
        QCOMPARE(recipes.reset(filed.path(), problem), PictureRecipes::SaveResult::Saved);
        QVERIFY(recipes.load(filed.path(), stored, problem));
        QCOMPARE(stored.version, 3);
        QVERIFY(stored.recipe.isIdentity());

        // Versions come oldest first, each with the text form of its recipe. Keys appear only for
        // values that differ from the default, so the reset's text is empty.
        const QList<RecipeVersion> versions = recipes.versions(filed.path(), problem);
        QCOMPARE(versions.size(), 3);
        QCOMPARE(versions.at(0).text, QStringLiteral("rotate=90"));
        QCOMPARE(versions.at(1).text, QStringLiteral("rotate=180;brightness=20"));
        QCOMPARE(versions.at(2).text, QString());
        // Each version records the identity of the workstation whose PictureHistory saved it.
        QCOMPARE(versions.at(2).host, history.identity().host);

        // One line per version, naming the patient, the picture and its unchanged hash.
        QCOMPARE(filed.adjustLines(), 3);
        const QString name = QFileInfo(filed.path()).fileName();
        // The audit lines carry the chart number and the file name as the picture key. Their
        // before and after hashes both equal the filed hash, since adjusting rewrites nothing.
        QCOMPARE(filed.count(QStringLiteral("select count(*) from picture_audit where action = 'adjust' and code = ? "
                                            "and picture_key = ? and hash_before = ? and hash_after = ?"),
                             {kChartNo, name, before.sha256, before.sha256}),
                 3);
        // The file's bytes never change through any adjustment.
        QCOMPARE(contentOfFile(filed.path()).sha256, before.sha256);
    }

    // A refused or failed save says so and leaves the last saved recipe in force.
    void aRecipeThatCannotBeSavedLeavesTheLastOne_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<ViewRecipe>("attempt");
        // Kept as int so the SaveResult enum needs no metatype registration; the test compares
        // against int(...).
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("told");
        // Spans x 300 to 340 on a 320-wide picture, so the crop runs past the right edge while
        // fitting in height.
        ViewRecipe outside;
        outside.crop = QRect(300, 200, 40, 40);
        for (Backend backend : test::allBackends()) {
            QTest::newRow(test::rowTag(backend, "crop outside the picture"))
                << backend << QString() << outside << int(PictureRecipes::SaveResult::Refused)
                << QStringLiteral("자르는 영역이 그림 밖에 있어");
            // Breaks the register by renaming a table, so the save's database write fails. The
            // crop row leaves breakage empty and is refused before any write.
            QTest::newRow(test::rowTag(backend, "audit line cannot be written"))
                << backend << QStringLiteral("alter table picture_audit rename to picture_audit_away") << turned(270)
                << int(PictureRecipes::SaveResult::Failed) << QStringLiteral("조정을 저장하지 못하였습니다");
            QTest::newRow(test::rowTag(backend, "recipe table gone"))
                << backend << QStringLiteral("alter table picture_recipe rename to picture_recipe_away") << turned(270)
                << int(PictureRecipes::SaveResult::Failed) << QStringLiteral("조정을 저장하지 못하였습니다");
        }
    }

    // Saves version 1, applies the row's breakage, then tries a second save. The result and
    // message must match the row, and afterwards version 1 must be the only recipe row with the
    // only adjust line.
    void aRecipeThatCannotBeSavedLeavesTheLastOne()
    {
        QFETCH(QString, breakage);
        QFETCH(ViewRecipe, attempt);
        QFETCH(int, result);
        QFETCH(QString, told);
        FILED_CLINIC(filed);
        QVERIFY(filed.file());
        PictureHistory history = PictureHistory::of(filed.ws());
        PictureRecipes recipes(history);
        QString problem;
        QCOMPARE(recipes.save(filed.path(), turned(90), kSize, problem), PictureRecipes::SaveResult::Saved);
        if (!breakage.isEmpty())
            QVERIFY2(filed.clinic.registerTable().exec(breakage), qPrintable(filed.clinic.registerTable().lastError()));

        // Cleared so that the message checked below comes from this save alone.
        problem.clear();
        QCOMPARE(int(recipes.save(filed.path(), attempt, kSize, problem)), result);
        QVERIFY2(problem.contains(told), qPrintable(problem));

        if (!breakage.isEmpty()) {
            // Back as it was: table "x_away" renamed to "x".
            const QStringList words = breakage.split(u' ');
            // Splitting "alter table picture_audit rename to picture_audit_away" on spaces puts
            // the old name at index 2 and the new one at index 5. Swapping them renames the table
            // back before the checks read it.
            QVERIFY(filed.clinic.registerTable().exec(
                QStringLiteral("alter table %1 rename to %2").arg(words.at(5), words.at(2))));
        }
        StoredRecipe stored;
        QVERIFY(recipes.load(filed.path(), stored, problem));
        // Still version 1 with a single recipe row and audit line, so a failed save leaves no
        // partial row or line behind.
        QCOMPARE(stored.version, 1);
        QVERIFY(stored.recipe == turned(90));
        QCOMPARE(filed.recipeRows(), 1);
        QCOMPARE(filed.adjustLines(), 1);
    }

    // A recipe written by another version or damaged is shown clamped, and its fields are
    // named in one line.
    void aDamagedStoredRecipeIsClampedAndNamed_data() { test::addBackendRows(); }
    void aDamagedStoredRecipeIsClampedAndNamed()
    {
        FILED_CLINIC(filed);
        QVERIFY(filed.file());
        const QString name = QFileInfo(filed.path()).fileName();
        // Writes a stored row straight into the table, bypassing save, to stand for text this code
        // would not produce.
        QVERIFY(filed.clinic.registerTable().exec(
            QStringLiteral("insert into picture_recipe (file, version, recipe, saved_utc) values (?, 1, ?, ?)"),
            {name, QStringLiteral("rotate=45;brightness=500;gamma=abc;tint=3"), utcNow()}));
        PictureHistory history = PictureHistory::of(filed.ws());
        QString problem;
        StoredRecipe stored;
        QVERIFY(PictureRecipes(history).load(filed.path(), stored, problem));
        // A rotation of 45 becomes 90, brightness 500 is held at 100, and the unparseable gamma
        // falls back to 1.0. The unknown tint key does not stop the load.
        QCOMPARE(stored.recipe.rotation, 90);
        QCOMPARE(stored.recipe.brightness, 100);
        QCOMPARE(stored.recipe.gamma, 1.0);
        QVERIFY(stored.damaged());
        // Three of the four stored keys were out of range or unreadable, and the expected notice
        // lists three fields in one line.
        QCOMPARE(stored.notice(), QStringLiteral("조정값이 범위를 벗어나 고쳐서 보여줍니다: 회전, 밝기, 감마"));
    }

    // A visit's recipes come in one query, each the newest version of its picture.
    void aVisitsRecipesLoadTogether_data() { test::addBackendRows(); }
    void aVisitsRecipesLoadTogether()
    {
        FILED_CLINIC(filed);
        // Files four pictures, then gives picture 2 two versions and picture 4 one.
        QVERIFY(filed.file(4));
        PictureHistory history = PictureHistory::of(filed.ws());
        PictureRecipes recipes(history);
        QString problem;
        QCOMPARE(recipes.save(filed.path(2), turned(90), kSize, problem), PictureRecipes::SaveResult::Saved);
        QCOMPARE(recipes.save(filed.path(2), turned(270), kSize, problem), PictureRecipes::SaveResult::Saved);
        QCOMPARE(recipes.save(filed.path(4), turned(0, -30), kSize, problem), PictureRecipes::SaveResult::Saved);
        // Asks for all four paths at once; only pictures with a stored recipe appear in the
        // result, keyed by path.
        const auto found = recipes.loadMany({filed.path(1), filed.path(2), filed.path(3), filed.path(4)}, problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Pictures 1 and 3 were never adjusted, so they are absent rather than present as identity
        // recipes.
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.value(filed.path(2)).recipe.rotation, 270);
        // Picture 2 comes back as its newest row, version 2 with rotation 270, not its first.
        QCOMPARE(found.value(filed.path(2)).version, 2);
        QCOMPARE(found.value(filed.path(4)).recipe.brightness, -30);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(RecipeStorageTest)
#include "RecipeStorageTest.moc"
