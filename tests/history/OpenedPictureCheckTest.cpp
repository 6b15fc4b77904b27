/*
 * Checks that a filed picture whose bytes change on disk is warned about once when opened,
 * recorded once as a mismatch and later named by the verify command, for three ways of opening it
 * and three kinds of change. Clinic files one detailed JPEG, damage() alters the file, and an
 * Opening function opens it twice in one session. Only a flipped byte counts as a change; the same
 * bytes rewritten under a later modification time must not warn.
 */
#include "capture/PictureFiler.h"
#include "history/HistoryCommands.h"
#include "sharedslots/OrderedSlotLoad.h"
#include "sharedslots/VisitEditLoad.h"
#include "support/ClinicFixture.h"
#include "support/DetailedPicture.h"
#include "support/MemorySlotHolders.h"
#include "support/MemorySlots.h"
#include "viewer/BoardSlots.h"
#include "workstation/Workstation.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextStream>

#include <functional>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

namespace {

const QString kYmd = QStringLiteral("20240315");
const QString kChartNo = QStringLiteral("777");
// Text searched for in the asker's questions to count warnings.
const QString kWarning = QStringLiteral("저장할 때와 내용이 다릅니다");

// A clinic with one filed picture, F/777.<date>1.
struct Clinic {
    ClinicFixture clinic;
    test::MemorySlots captureSlots;

    explicit Clinic(Backend backend)
        : clinic(backend)
        , captureSlots(clinic.workstation().capture)
    {
    }
    Workstation& ws() { return clinic.workstation(); }
    QString name() const { return kChartNo + u'.' + kYmd + u'1'; }
    QString path() const { return QDir(clinic.pictureFolder()).filePath(name()); }
    // Loads the JPEG into capture slot 1 and marks that slot as holding a picture, so the filer
    // files it.
    bool fileOne()
    {
        // A photograph-like picture: a flipped byte in its entropy data still decodes.
        const QString source = QDir(clinic.dataDir()).filePath(QStringLiteral("source.jpg"));
        if (!test::writeDetailedJpeg(source, QSize(640, 480)))
            return false;
        captureSlots.loadSlotPictures({{1, source}});
        ws().capture.Pic_In[1] = kTrue;
        PictureFiler filer(ws().db(), ws().asker(), ws().capture, captureSlots, FilingPlaces::of(ws()));
        return filer.file({kChartNo, QStringLiteral("환자"), kYmd, {}, {}}).everySlotFiled();
    }
    // Counts only questions with the warning text, so other questions the asker records are
    // ignored.
    int warnings()
    {
        int told = 0;
        for (const Question& question : clinic.asker().questions())
            told += question.text.contains(kWarning) ? 1 : 0;
        return told;
    }
};

// A holder opening the filed picture; answers whether the picture is shown.
using Opening = std::function<bool(Clinic&)>;

// Opens the visit for editing in the capture slots and answers whether slot 1 got a picture.
bool recallIntoCapture(Clinic& c)
{
    loadVisitForEditing(c.ws(), c.captureSlots, kChartNo, QStringLiteral("환자"), kYmd);
    return c.captureSlots.slotPicture(1).holdsPicture();
}

// The board resolves the bare file name against Title_Path, so it is set to the picture folder
// first.
bool placeOnBoard(Clinic& c)
{
    test::MemorySlotHolders holders;
    BoardSlots board(c.ws(), holders);
    c.ws().globals.Title_Path = c.clinic.pictureFolder();
    return board.place({{1, c.name()}}).size() == 1 && holders.pictures[1].holdsPicture();
}

// Loads the file by full path and answers whether exactly one reference was loaded.
bool loadAsReference(Clinic& c)
{
    return loadFilesAsReference(c.ws(), c.captureSlots, {c.path()}).size() == 1;
}

enum class Damage { None, FlippedByte, SameBytesWrittenAgain };

// Flips one bit of the byte three quarters through the file, index 30000 of a 40000-byte file for
// example, or writes the read bytes back unchanged. Both kinds leave the modification time five
// seconds later, so only the content tells them apart; None returns before opening.
void damage(const QString& path, Damage kind)
{
    QFile file(path);
    if (kind == Damage::None || !file.open(QIODevice::ReadWrite))
        return;
    QByteArray bytes = file.readAll();
    if (kind == Damage::FlippedByte)
        bytes[bytes.size() * 3 / 4] = char(bytes.at(bytes.size() * 3 / 4) ^ 0x10);
    // Writes from the start over the same length, so the file size never changes.
    file.seek(0);
    file.write(bytes);
    file.flush();
    // Written later than filed in either case, as another program's write would be.
    file.setFileTime(QFileInfo(path).lastModified().addSecs(5), QFileDevice::FileModificationTime);
}

} // namespace

// Registered so QFETCH can carry the function and the enum through the data table.
Q_DECLARE_METATYPE(Opening)
Q_DECLARE_METATYPE(Damage)

class OpenedPictureCheckTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aChangedFileIsShownToldOnceAndListedForVerify_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<Opening>("open");
        QTest::addColumn<Damage>("damage");
        const struct {
            const char* name;
            Opening open;
        } openings[] = {
            {"capture recall", recallIntoCapture},
            {"board", placeOnBoard},
            {"reference slots", loadAsReference},
        };
        const struct {
            const char* name;
            Damage damage;
        } damages[] = {
            {"flipped byte", Damage::FlippedByte},
            {"untouched", Damage::None},
            {"same bytes written again", Damage::SameBytesWrittenAgain},
        };
        // Three openings by three changes for each backend.
        for (const Backend backend : test::allBackends())
            for (const auto& opening : openings)
                for (const auto& kind : damages)
                    QTest::newRow(test::rowTag(backend, QByteArray(opening.name) + ", " + kind.name))
                        << backend << opening.open << kind.damage;
    }
    void aChangedFileIsShownToldOnceAndListedForVerify()
    {
        QFETCH(Backend, backend);
        QFETCH(Opening, open);
        QFETCH(Damage, damage);
        ORTIVUE_REQUIRE_BACKEND(backend);
        Clinic c(backend);
        QVERIFY2(c.clinic.ok(), qPrintable(c.clinic.error()));
        QVERIFY(c.fileOne());
        // The filing time is kept to be put back later; the call below names ::damage because the
        // fetched variable damage hides the function.
        const QDateTime filed = QFileInfo(c.path()).lastModified();
        ::damage(c.path(), damage);
        const bool changed = damage == Damage::FlippedByte;
        // Questions raised while filing are dropped, so only those raised by opening are counted.
        c.clinic.asker().clear();

        QVERIFY(open(c));
        QCOMPARE(c.warnings(), changed ? 1 : 0);
        if (changed)
            QVERIFY(c.clinic.asker().questions().first().text.contains(c.path()));
        QVERIFY(open(c)); // opened again in the same session: not told again
        QCOMPARE(c.warnings(), changed ? 1 : 0);
        // One mismatch row in the audit table, though the picture was opened twice.
        QCOMPARE(c.clinic.registerTable()
                     .value(QStringLiteral("select count(*) from picture_audit where action = 'mismatch'"))
                     .toInt(),
                 changed ? 1 : 0);

        // The quick check names it, even after its time of writing was put back.
        {
            // Putting back the filing time removes the time difference, so verify cannot rely on
            // the time to find the change; the block closes the file before verify runs.
            QFile file(c.path());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(filed, QFileDevice::FileModificationTime));
        }
        QString out, errors;
        QTextStream lines(&out), err(&errors);
        // Here the result is 1 with the changed file and 0 without, and the changed file is listed
        // by name.
        QCOMPARE(verifyCommand(c.ws(), false, lines, err), changed ? 1 : 0);
        lines.flush();
        QCOMPARE(out.contains(QStringLiteral("changed when opened: ") + c.name()), changed);
    }
};

QTEST_GUILESS_MAIN(OpenedPictureCheckTest)
#include "OpenedPictureCheckTest.moc"
