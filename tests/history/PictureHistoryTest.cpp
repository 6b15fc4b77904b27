/*
 * Checks that each path that replaces, deletes or annotates a filed picture first keeps its old
 * bytes as a read-only version named by hash, and writes one audit line per action with hashes,
 * host and operating-system user. FiledClinic holds a clinic with a detailed JPEG filed as
 * 777.<date>1, and the Change and Handing functions reproduce how each window or command acts on
 * it. Tests then read the picture, versions and recycle folders and the register tables. The last
 * test runs a day under a Postgres role that may add audit lines but must fail to alter them.
 */
#include "capture/CaptureSlots.h"
#include "capture/PatientPhoto.h"
#include "capture/PictureFiler.h"
#include "capture/UndoStack.h"
#include "sharedslots/VisitEditLoad.h"
#include "history/FileContent.h"
#include "history/PictureHistory.h"
#include "history/PictureVersions.h"
#include "platform/picture/PictureFile.h"
#include "support/ClinicFixture.h"
#include "support/DetailedPicture.h"
#include "support/MemorySlotHolders.h"
#include "support/MemorySlots.h"
#include "viewer/BoardSlots.h"
#include "viewer/TitleLibrary.h"
#include "workstation/Class_Setup.h"
#include "history/ActionAudit.h"
#include "records/ExportDicomCommand.h"
#include "support/OrthancServer.h"
#include "support/RefusingStoreScp.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextStream>

#include <functional>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;
using test::OtherProgram;

namespace {

const QString kYmd = QStringLiteral("20240315");
const QString kChartNo = QStringLiteral("777");

// Returns an empty array when the file cannot be opened, so a missing file compares equal to empty
// content.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A clinic with one picture filed from a camera-like frame: the file F/777.<date>1.
struct FiledClinic {
    ClinicFixture clinic;
    test::MemorySlots captureSlots;
    // The visit picture name; the file on disk is this name after the chart number and a dot.
    QString name = kYmd + u'1';

    explicit FiledClinic(Backend backend)
        : clinic(backend)
        , captureSlots(clinic.workstation().capture)
    {
    }
    Workstation& ws() { return clinic.workstation(); }
    QString path() const { return QDir(clinic.pictureFolder()).filePath(kChartNo + u'.' + name); }
    // Files whatever the capture slots hold for chart 777 on the visit date and answers whether
    // every slot was filed.
    bool file()
    {
        PictureFiler filer(ws().db(), ws().asker(), ws().capture, captureSlots, FilingPlaces::of(ws()));
        return filer.file({kChartNo, QStringLiteral("환자"), kYmd, {}, {}}).everySlotFiled();
    }
    bool fileDetailedPicture()
    {
        const QString source = QDir(clinic.dataDir()).filePath(QStringLiteral("source.jpg"));
        if (!test::writeDetailedJpeg(source, QSize(640, 480)))
            return false;
        captureSlots.loadSlotPictures({{1, source}});
        ws().capture.Pic_In[1] = kTrue;
        return file();
    }
    // The action is bound as a parameter; the count covers every row with that action.
    int auditCount(const QString& action)
    {
        return clinic.registerTable()
            .value(QStringLiteral("select count(*) from picture_audit where action = ?"), {action})
            .toInt();
    }
    // The column name is put into the SQL text while the action is bound.
    QString auditValue(const QString& column, const QString& action)
    {
        return clinic.registerTable()
            .value(QStringLiteral("select %1 from picture_audit where action = ?").arg(column), {action})
            .toString();
    }
};

// The command line's export of the visit, recording what it sent.
int exportVisit(Workstation& ws, const QString& to)
{
    // Both streams write into messages, which is dropped; the caller gets only the exit code, 0
    // when the export went through and 1 when the refusing archive took nothing.
    QString messages;
    QTextStream out(&messages);
    return exportDicomCommand(ws, kChartNo, kYmd, to, ActionAudit::dicomSent(ws), out, out);
}

// One path that replaces or removes a filed picture; answers whether it deleted the file.
using Change = std::function<bool(FiledClinic&)>;

// Recalls the visit, paints slot 1 blue and files it again, replacing the file; returns false
// because the file stays in place.
bool refileEdited(FiledClinic& filed)
{
    loadVisitForEditing(filed.ws(), filed.captureSlots, kChartNo, QStringLiteral("환자"), kYmd);
    Picture edited = filed.captureSlots.slotPicture(1);
    edited.mutableImage().fill(Qt::blue);
    filed.captureSlots.setSlotPicture(1, edited);
    filed.file(); // whether it went is what each test checks
    return false;
}

// Builds capture rules over memory holders with slot 1 selected and the visit's date as the
// window's date, then deletes the selection. The two queued answers follow the order of the
// window's questions, and the result is true because the file leaves the picture folder.
bool captureDeleteWithDatabase(FiledClinic& filed)
{
    test::MemorySlotHolders holders;
    UndoStack undo;
    CaptureSlots rules(filed.ws(), holders, undo);
    holders.pictures[1] = filed.captureSlots.slotPicture(1);
    filed.ws().capture.Pic_In[1] = kTrue;
    filed.ws().capture.Cur_Ymd = kYmd; // the capture window's date, the visit's
    rules.toggleSelection(1);
    filed.clinic.asker().queueAnswer(AskAnswer::No);  // delete the selected pictures
    filed.clinic.asker().queueAnswer(AskAnswer::Yes); // and their rows
    rules.deleteSelected(kYmd);
    return true;
}

// The windows' own calls, telling the problem as they do.
bool visitPickerDeletePicture(FiledClinic& filed)
{
    QString problem;
    // A negative result means failure, and the problem is told through the asker as the window
    // would.
    if (PictureHistory::of(filed.ws()).deleteVisitPicture(kChartNo, kYmd, filed.name, problem) < 0)
        filed.ws().asker().tell(problem);
    return true;
}

bool visitPickerDeleteVisit(FiledClinic& filed)
{
    QString problem;
    if (PictureHistory::of(filed.ws()).deleteVisit(kChartNo, kYmd, problem) < 0)
        filed.ws().asker().tell(problem);
    return true;
}

// recycleFile answers false with problem set when it fails.
bool boardSearchDelete(FiledClinic& filed)
{
    QString problem;
    if (!PictureHistory::of(filed.ws()).recycleFile(filed.path(), problem))
        filed.ws().asker().tell(problem);
    return true;
}

// Places the picture on board slot 1, mirrors it and saves it over the filed file, which is
// audited as an overwrite.
bool boardSave(FiledClinic& filed)
{
    test::MemorySlotHolders holders;
    BoardSlots rules(filed.ws(), holders);
    filed.ws().globals.Title_Path = filed.clinic.pictureFolder();
    rules.place({{1, kChartNo + u'.' + filed.name}});
    rules.toggleSelection(1);
    rules.applyToSelected(BoardSlots::Effect::Mirror);
    rules.saveSelected(filed.ws().asker());
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Change)

// What a user does to a filed picture without deleting it.
using Handing = std::function<void(FiledClinic&)>;

// A null memo or title keeps the value already recalled, while an empty non-null string would
// replace it; draw paints the picture blue before filing.
void recallAnd(FiledClinic& filed, const QString& memo, const QString& smallTitle, bool draw)
{
    loadVisitForEditing(filed.ws(), filed.captureSlots, kChartNo, QStringLiteral("환자"), kYmd);
    CaptureState& state = filed.ws().capture;
    state.setOpinion(1, memo.isNull() ? state.Pic_Mm[1] : memo, smallTitle.isNull() ? state.Pic_Title[1] : smallTitle);
    if (draw) {
        Picture edited = filed.captureSlots.slotPicture(1);
        edited.mutableImage().fill(Qt::blue);
        filed.captureSlots.setSlotPicture(1, edited);
    }
    filed.file();
}

// Fetches the backend, skips the row when that backend is unavailable and stops if the clinic
// could not be set up; the QTest macros return from the test function, so this belongs only inside
// one.
#define FILED_CLINIC(name)                                                                                             \
    QFETCH(Backend, backend);                                                                                          \
    ORTIVUE_REQUIRE_BACKEND(backend);                                                                                  \
    FiledClinic name(backend);                                                                                         \
    QVERIFY2(name.clinic.ok(), qPrintable(name.clinic.error()))

class PictureHistoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // rowsRecycled marks the paths that delete through the register and so move the capture rows
    // to picture_recycled.
    void everyReplaceAndDeleteKeepsTheOldBytes_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("rowsRecycled");
        const struct {
            const char* name;
            Change change;
            QString action;
            bool rowsRecycled;
        } paths[] = {
            {"re-filing an edited slot", refileEdited, QStringLiteral("re-file"), false},
            {"capture delete with database", captureDeleteWithDatabase, QStringLiteral("delete"), true},
            {"visit picker deletes a picture", visitPickerDeletePicture, QStringLiteral("delete"), true},
            {"visit picker deletes a visit", visitPickerDeleteVisit, QStringLiteral("delete"), true},
            {"board search-panel delete", boardSearchDelete, QStringLiteral("delete"), false},
            {"board save", boardSave, QStringLiteral("overwrite"), false},
        };
        for (const Backend backend : test::allBackends())
            for (const auto& path : paths)
                QTest::newRow(test::rowTag(backend, path.name))
                    << backend << path.change << path.action << path.rowsRecycled;
    }
    // For each path the old bytes must survive as a version file named by their SHA-256 and
    // without owner write permission, and exactly one audit line of the expected action must carry
    // the old hash, host and user.
    void everyReplaceAndDeleteKeepsTheOldBytes()
    {
        QFETCH(Change, change);
        QFETCH(QString, action);
        QFETCH(bool, rowsRecycled);
        FILED_CLINIC(filed);
        QVERIFY(filed.fileDetailedPicture());
        const QByteArray old = bytesOf(filed.path());
        QVERIFY(!old.isEmpty());
        QCOMPARE(filed.auditCount(QStringLiteral("file")), 1);

        // Answers whether the path deleted the file, which selects the checks below.
        const bool deleted = change(filed);

        const QString version = PictureVersions::versionPath(filed.clinic.pictureFolder(), sha256Of(old));
        QCOMPARE(bytesOf(version), old);
        QVERIFY(!(QFileInfo(version).permissions() & QFileDevice::WriteOwner));
        QCOMPARE(filed.auditCount(action), 1);
        QCOMPARE(filed.auditValue(QStringLiteral("hash_before"), action), sha256Of(old));
        QVERIFY(!filed.auditValue(QStringLiteral("host"), action).isEmpty());
        QVERIFY(!filed.auditValue(QStringLiteral("os_user"), action).isEmpty());
        OtherProgram& reg = filed.clinic.registerTable();
        // A deleted file must be the only file in the recycle folder, with the old bytes, and its
        // content row must be gone.
        if (deleted) {
            QVERIFY(!QFile::exists(filed.path()));
            const QStringList recycled =
                QDir(PictureVersions::recycleFolder(filed.clinic.pictureFolder())).entryList(QDir::Files);
            QCOMPARE(recycled.size(), 1);
            QCOMPARE(bytesOf(PictureVersions::recycleFolder(filed.clinic.pictureFolder()) + u'/' + recycled.first()),
                     old);
            QCOMPARE(reg.value("select count(*) from picture_content where file = ?", {kChartNo + u'.' + filed.name})
                         .toInt(),
                     0);
        } else {
            // A replaced file must differ from the old bytes, and both the audit line and the
            // content row hold the new hash.
            const QByteArray now = bytesOf(filed.path());
            QVERIFY(now != old);
            QCOMPARE(filed.auditValue(QStringLiteral("hash_after"), action), sha256Of(now));
            QCOMPARE(reg.value("select sha256 from picture_content where file = ?", {kChartNo + u'.' + filed.name})
                         .toString(),
                     sha256Of(now));
        }
        // A delete through the register keeps the rows it removed.
        if (rowsRecycled) {
            // No capture row with tn1 equal to 0 remains, and the recycled row carries the picture
            // name, compared after trimming.
            QCOMPARE(reg.value("select count(*) from capture where tn1 = 0").toInt(), 0);
            QCOMPARE(reg.value("select picnm from picture_recycled").toString().trimmed(), filed.name);
        }
    }

    void aRecalledUnchangedPictureKeepsItsBytesThroughARefile_data() { test::addBackendRows(); }
    // Two rounds of recall and filing leave the bytes unchanged, so an untouched recalled picture
    // is not encoded again.
    void aRecalledUnchangedPictureKeepsItsBytesThroughARefile()
    {
        FILED_CLINIC(filed);
        QVERIFY(filed.fileDetailedPicture());
        const QByteArray filedBytes = bytesOf(filed.path());
        for (int round = 0; round < 2; ++round) {
            loadVisitForEditing(filed.ws(), filed.captureSlots, kChartNo, QStringLiteral("환자"), kYmd);
            QVERIFY(filed.file());
            QCOMPARE(bytesOf(filed.path()), filedBytes);
        }
        // Filed again under another patient: a new file, still the same bytes.
        loadVisitForEditing(filed.ws(), filed.captureSlots, kChartNo, QStringLiteral("환자"), kYmd);
        PictureFiler filer(filed.ws().db(), filed.ws().asker(), filed.ws().capture, filed.captureSlots,
                           FilingPlaces::of(filed.ws()));
        // Filing the recalled picture for chart 888 makes a second file, 888.<date>1, with the
        // same bytes.
        QVERIFY(filer.file({QStringLiteral("888"), QStringLiteral("다른"), kYmd, {}, {}}).everySlotFiled());
        QCOMPARE(bytesOf(QDir(filed.clinic.pictureFolder()).filePath(QStringLiteral("888.") + kYmd + u'1')),
                 filedBytes);
        // A drawn-on picture is encoded again.
        loadVisitForEditing(filed.ws(), filed.captureSlots, kChartNo, QStringLiteral("환자"), kYmd);
        Picture drawn = filed.captureSlots.slotPicture(1);
        // One changed pixel is enough to make the filed bytes differ.
        drawn.mutableImage().setPixelColor(5, 5, Qt::red);
        filed.captureSlots.setSlotPicture(1, drawn);
        QVERIFY(filed.file());
        QVERIFY(bytesOf(filed.path()) != filedBytes);
    }

    void aVersionsFolderThatCannotBeWrittenRefusesTheChange_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<Change>("change");
        const struct {
            const char* name;
            Change change;
        } paths[] = {
            {"re-filing an edited slot", refileEdited},
            {"visit picker deletes a picture", visitPickerDeletePicture},
            {"board search-panel delete", boardSearchDelete},
            {"board save", boardSave},
        };
        for (const Backend backend : test::allBackends())
            for (const auto& path : paths)
                QTest::newRow(test::rowTag(backend, path.name)) << backend << path.change;
    }
    // With a plain file where the versions folder belongs, each path must leave the picture bytes,
    // its capture row and the audit table as they were, and tell the user through the asker.
    void aVersionsFolderThatCannotBeWrittenRefusesTheChange()
    {
        QFETCH(Change, change);
        FILED_CLINIC(filed);
        QVERIFY(filed.fileDetailedPicture());
        const QByteArray old = bytesOf(filed.path());
        // A file where the versions folder should be: no version can be written.
        QFile blocker(PictureVersions::versionsFolder(filed.clinic.pictureFolder()));
        // Opening for writing creates the empty file at that path.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Drops the questions from filing, so told below reflects only the change.
        filed.clinic.asker().clear();

        change(filed);

        QCOMPARE(bytesOf(filed.path()), old);
        QCOMPARE(filed.clinic.registerTable().value("select count(*) from capture where tn1 = 0").toInt(), 1);
        QCOMPARE(filed.clinic.registerTable().value("select count(*) from picture_audit where action <> 'file'").toInt(),
                 0);
        bool told = false;
        for (const Question& question : filed.clinic.asker().questions())
            told = told || question.text.contains(QStringLiteral("이전 그림을 보관할 수 없어"));
        QVERIFY(told);
    }

    void patientPhotoReplacementKeepsTheOldPhoto_data() { test::addBackendRows(); }
    // The first write creates 777.000 with one file line; the second keeps the first photo's bytes
    // as a version and adds an overwrite line whose code column holds the chart number.
    void patientPhotoReplacementKeepsTheOldPhoto()
    {
        FILED_CLINIC(filed);
        PictureHistory history = PictureHistory::of(filed.ws());
        QImage first(64, 48, QImage::Format_RGB888);
        first.fill(Qt::red);
        QCOMPARE(PatientPhoto::write(Picture(first), history, kChartNo), QString());
        const QString photo = QDir(filed.clinic.pictureFolder()).filePath(kChartNo + QStringLiteral(".000"));
        const QByteArray old = bytesOf(photo);
        QImage second = first;
        second.fill(Qt::green);
        QCOMPARE(PatientPhoto::write(Picture(second), history, kChartNo), QString());
        QVERIFY(bytesOf(photo) != old);
        QCOMPARE(bytesOf(PictureVersions::versionPath(filed.clinic.pictureFolder(), sha256Of(old))), old);
        QCOMPARE(filed.auditCount(QStringLiteral("file")), 1);
        QCOMPARE(filed.auditCount(QStringLiteral("overwrite")), 1);
        QCOMPARE(filed.auditValue(QStringLiteral("code"), QStringLiteral("overwrite")), kChartNo);
    }

    // Each handing lists the audit actions other than file that it must leave, in alphabetical
    // order to match the query's order by action.
    void eachHandingLeavesItsAuditLines_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<Handing>("handing");
        QTest::addColumn<QStringList>("lines");
        const struct {
            const char* name;
            Handing handing;
            QStringList lines;
        } handings[] = {
            {"recalled and filed unchanged", [](FiledClinic& f) { recallAnd(f, {}, {}, false); }, {"re-file"}},
            {"memo changed", [](FiledClinic& f) { recallAnd(f, QStringLiteral("소견"), {}, false); }, {"memo"}},
            {"small title changed", [](FiledClinic& f) { recallAnd(f, {}, QStringLiteral("상악"), false); },
             {"title"}},
            {"memo and title changed",
             [](FiledClinic& f) { recallAnd(f, QStringLiteral("소견"), QStringLiteral("상악"), false); },
             {"memo", "title"}},
            {"drawn on and memo changed", [](FiledClinic& f) { recallAnd(f, QStringLiteral("소견"), {}, true); },
             {"memo", "re-file"}},
            {"filed under a title in the title window",
             [](FiledClinic& f) {
                 TitleLibrary titles(f.ws().db(), f.ws().asker(), f.clinic.registerLocation());
                 titles.fileUnderSmallTitle(QStringLiteral("하악"), {kChartNo + u'.' + f.name});
             },
             {"title"}},
            {"exported to a folder",
             [](FiledClinic& f) { exportVisit(f.ws(), QDir(f.clinic.dataDir()).filePath(QStringLiteral("out"))); },
             {"export"}},
            {"sent to an archive that refuses it",
             [](FiledClinic& f) {
                 // The REFUSE memo makes the refusing archive refuse the picture, so only the memo
                 // line is expected and the failed send adds none.
                 recallAnd(f, QStringLiteral("REFUSE"), {}, false);
                 test::RefusingStoreScp refusing;
                 exportVisit(f.ws(), refusing.address());
             },
             {"memo"}},
        };
        for (const Backend backend : test::allBackends())
            for (const auto& handing : handings)
                QTest::newRow(test::rowTag(backend, handing.name)) << backend << handing.handing << handing.lines;
    }
    // No question may have been asked; the first one is shown if any was.
    void eachHandingLeavesItsAuditLines()
    {
        QFETCH(Handing, handing);
        QFETCH(QStringList, lines);
        FILED_CLINIC(filed);
        QVERIFY(filed.fileDetailedPicture());
        handing(filed);
        QVERIFY2(filed.clinic.asker().questions().isEmpty(),
                 qPrintable(filed.clinic.asker().questions().value(0).text));
        QStringList actions;
        for (const QVariant& action : filed.clinic.registerTable().column(
                 QStringLiteral("select action from picture_audit where action <> 'file' order by action")))
            actions << action.toString();
        QCOMPARE(actions, lines);
    }

    // A scripted day under a role that may add audit lines but not change them.
    void aScriptedDayUnderTheWorkstationRole()
    {
        // Skips unless the Postgres backend is available.
        ORTIVUE_REQUIRE_BACKEND(Backend::Postgres);
        FiledClinic filed(Backend::Postgres);
        QVERIFY2(filed.clinic.ok(), qPrintable(filed.clinic.error()));
        OtherProgram& owner = filed.clinic.registerTable();
        // The process id keeps the role name apart from other runs, and a leftover role of that
        // name is dropped first.
        const QString role = QStringLiteral("ortivue_ws_%1").arg(QCoreApplication::applicationPid());
        owner.exec(QStringLiteral("drop role if exists %1").arg(role));
        // The statements of the README.
        for (const QString& statement :
             {QStringLiteral("create role %1 login"), QStringLiteral("grant select on ortivue_schema to %1"),
              QStringLiteral("grant select, insert, update, delete on capture, dicom_instance, picture_content, "
                             "picture_version, picture_recycled, picture_tooth, picture_measure, "
                             "picture_calibration to %1"),
              QStringLiteral("grant select, insert, update, delete on picture_original, recipe_preset to %1"),
              QStringLiteral("grant select, insert on picture_audit, picture_recipe to %1")})
            QVERIFY2(owner.exec(statement.arg(role)), qPrintable(owner.lastError()));
        // Rewrites the register location to log in as the role instead of postgres; the check
        // below fails if the location did not hold that user.
        const QString asRole = QString(filed.clinic.registerLocation()).replace(QStringLiteral("://postgres@"),
                                                                                QStringLiteral("://") + role + u'@');
        QVERIFY(asRole != filed.clinic.registerLocation());

        {
            Workstation& ws = filed.ws();
            // The workstation's own setting names the role, as a clinic's would.
            ws.currentSetup().setSetup(32, asRole);
            // Filing goes through the role's register location, so each audit insert runs under
            // the role's grants.
            FilingPlaces places = FilingPlaces::of(ws);
            places.registerLocation = asRole;
            auto fileSlots = [&] {
                PictureFiler filer(ws.db(), ws.asker(), ws.capture, filed.captureSlots, places);
                return filer.file({kChartNo, QStringLiteral("환자"), kYmd, {}, {}}).everySlotFiled();
            };
            // Two new pictures give the two file lines.
            filed.captureSlots.fill(1, Qt::red);
            filed.captureSlots.fill(2, Qt::green);
            QVERIFY(fileSlots()); // two pictures filed
            Picture edited = filed.captureSlots.slotPicture(1);
            edited.mutableImage().fill(Qt::blue);
            filed.captureSlots.setSlotPicture(1, edited);
            QVERIFY(fileSlots()); // one filed again; the other was filed unchanged before and is left
            // The called-back picture's memo, then its small title: one line each, no re-file.
            // (The memo also makes the refusing archive below refuse the picture.)
            ws.capture.setOpinion(1, QStringLiteral("교정 전 REFUSE"), ws.capture.Pic_Title[1]);
            QVERIFY(fileSlots());
            ws.capture.setOpinion(1, ws.capture.Pic_Mm[1], QStringLiteral("상악"));
            QVERIFY(fileSlots());

            // A history opened on the role's location, as the windows would use it.
            PictureHistory history(ws.db(), asRole, filed.clinic.pictureFolder(), HistoryIdentity::ofThisProcess());
            QString problem;
            // Deleting picture 2 of the visit gives the delete line and returns 1.
            QCOMPARE(history.deleteVisitPicture(kChartNo, kYmd, kYmd + u'2', problem), 1);
            int error = 0;
            QImage photo(32, 24, QImage::Format_RGB888);
            photo.fill(Qt::gray);
            // Replacing the filed picture with a grey JPEG gives the overwrite line; the print
            // line for chart 777 follows.
            QVERIFY(history.replaceFile(
                filed.path(), [&photo](const QString& target) { return savePictureJpeg(Picture(photo), target, 2); },
                AuditEntry{}, problem, error));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QVERIFY(history.recordAction({AuditAction::Print, kChartNo, {}, {}, {}, QStringLiteral("report")}, problem));

            // The title window files the picture under another small title.
            TitleLibrary titles(ws.db(), ws.asker(), asRole);
            // Gives the second title line.
            QVERIFY(titles.fileUnderSmallTitle(QStringLiteral("하악"), {kChartNo + u'.' + kYmd + u'1'}));
            // The visit to a folder, to an archive, and to an archive that takes nothing.
            QCOMPARE(exportVisit(ws, QDir(filed.clinic.dataDir()).filePath(QStringLiteral("dicom"))), 0);
            test::OrthancServer archive;
            QVERIFY2(archive.ok(), qPrintable(archive.error()));
            // A send the archive accepts gives the dicom-send line.
            QCOMPARE(exportVisit(ws, archive.address()), 0);
            test::RefusingStoreScp refusing;
            // The refusing archive stores nothing, so the export returns 1 and adds no dicom-send
            // line.
            QCOMPARE(exportVisit(ws, refusing.address()), 1);
            QCOMPARE(refusing.storedCount(), 0);
        }

        // The eleven actions are sorted before comparing, so only which actions and how often
        // matter, not their order in time.
        const QVariantList actions =
            owner.column(QStringLiteral("select action from picture_audit order by at_utc, action"));
        QStringList counted;
        for (const QVariant& action : actions)
            counted << action.toString();
        counted.sort();
        QCOMPARE(counted, (QStringList{"delete", "dicom-send", "export", "file", "file", "memo", "overwrite", "print",
                                       "re-file", "title", "title"}));
        // The dicom-send line keys the picture by date, chart and picture number joined by carets:
        // 20240315^777^1.
        QCOMPARE(owner.value(QStringLiteral("select picture_key from picture_audit where action = 'dicom-send'")),
                 QVariant(kYmd + u'^' + kChartNo + QStringLiteral("^1")));
        // The export line holds the hash of the file as it is now, after the overwrite above.
        QCOMPARE(owner.value(QStringLiteral("select hash_after from picture_audit where action = 'export'")),
                 QVariant(contentOfFile(filed.path()).sha256));

        {
            // Connected as the role itself, updating or deleting audit lines must fail while
            // inserting one succeeds, which makes 12 rows.
            OtherProgram workstation(asRole);
            QVERIFY2(workstation.isOpen(), qPrintable(workstation.lastError()));
            QVERIFY(!workstation.exec(QStringLiteral("update picture_audit set action = 'file'")));
            QVERIFY(!workstation.exec(QStringLiteral("delete from picture_audit")));
            QVERIFY(workstation.exec(QStringLiteral("insert into picture_audit (at_utc, action) values ('x', 'print')")));
        }
        QCOMPARE(owner.value(QStringLiteral("select count(*) from picture_audit")).toInt(), 12);
        // The role goes with the test: its grants first, in the database that holds them.
        owner.exec(QStringLiteral("drop owned by %1").arg(role));
        // Runs after drop owned, since Postgres does not drop a role that still holds privileges.
        owner.exec(QStringLiteral("drop role %1").arg(role));
    }
};

QTEST_GUILESS_MAIN(PictureHistoryTest)
#include "PictureHistoryTest.moc"
