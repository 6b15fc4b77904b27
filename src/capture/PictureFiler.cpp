#include "capture/PictureFiler.h"
#include "capture/PictureFilerSlot.h"

#include "workstation/RegisterColumns.h"
#include "platform/db/DbErrorMessage.h"
#include "workstation/Class_Setup.h"
#include "workstation/ProgramRecords.h"
#include "workstation/QualityFactor.h"
#include "workstation/TextWidth.h"
#include "workstation/Workstation.h"
#include "sharedslots/CaptureSlotAccess.h"
#include "capture/FilingRules.h"
#include "history/FileContent.h"
#include "platform/ask/Asker.h"
#include "platform/db/DbEngine.h"
#include "platform/files/ProcessOwnedName.h"
#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureBatchLoad.h"
#include "platform/picture/PictureFile.h"
#include "records/Class_Person.h"
#include "records/PictureFileName.h"
#include "workstation/RecordStore.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace ortivue {

namespace {

// A unique-key clash means another program took the number between our look and our
// write; the number is chosen again, but not for ever.
constexpr int kNumberingAttempts = 10;

enum class Claim { Claimed, Taken, Failed };

// Gives the written temporary file its final name unless a file of that name exists.
Claim claimFileName(const QByteArray& temporary, const QByteArray& final)
{
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, final.constData(), RENAME_NOREPLACE) == 0)
        return Claim::Claimed;
    if (errno == EEXIST)
        return Claim::Taken;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return Claim::Failed;
    // File systems without that rename: a hard link is made only when the name is free.
    if (::link(temporary.constData(), final.constData()) == 0) {
        ::unlink(temporary.constData());
        return Claim::Claimed;
    }
    return errno == EEXIST ? Claim::Taken : Claim::Failed;
}

// A unique-key violation: another program took the number. Any other failure (a missing
// column, a lost connection, a lock) is no reason to choose another number.
bool isKeyClash(const DbError& error)
{
    constexpr int sqliteConstraint = 19, sqlitePrimaryKey = 1555, sqliteUnique = 2067, postgresUnique = 23505;
    return error.number == sqliteConstraint || error.number == sqlitePrimaryKey || error.number == sqliteUnique
           || error.number == postgresUnique;
}

void syncFolder(const QString& folder)
{
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        ::fsync(handle);
        ::close(handle);
    }
}

} // namespace


bool FilingOutcome::everySlotFiled() const
{
    if (status != Status::Filed)
        return false;
    for (const SlotFiling& slot : slotResults)
        if (!slot.filed)
            return false;
    return true;
}

FilingPlaces FilingPlaces::of(Workstation& workstation)
{
    Class_Setup& setup = workstation.currentSetup();
    return FilingPlaces{setup.Path_ChartGrp(), setup.Path_Person(), setup.Setup(40),
                        qualityFactorFromSetting(setup.Setup(497))};
}

PictureFiler::PictureFiler(DbEngine& engine, Asker& asker, CaptureState& state, CaptureSlotAccess& captureSlots,
                           FilingPlaces places)
    : engine_(engine)
    , asker_(asker)
    , state_(state)
    , slots_(captureSlots)
    , places_(std::move(places))
    , history_(engine, places_.registerLocation, places_.pictureFolder, HistoryIdentity::ofThisProcess())
{
}

FilingOutcome PictureFiler::file(const FilingInput& input)
{
    FilingOutcome outcome;
    const QString chartNo = input.chartNo.trimmed();
    if (chartNo.isEmpty()) {
        asker_.tell(QStringLiteral("챠트번호가 없습니다. 저장할 환자의 챠트번호를 입력하세요."), QStringLiteral("화상저장"),
                    AskIcon::Information);
        return outcome;
    }
    if (const QString problem = chartNoFilingProblem(chartNo); !problem.isEmpty()) {
        asker_.tell(problem, QStringLiteral("화상저장"), AskIcon::Warning);
        outcome.status = FilingOutcome::Status::ChartNoRefused;
        return outcome;
    }
    // Without the register no number can be known; nothing is written and the capture
    // window keeps its patient.
    DbError error;
    auto connection = engine_.open(places_.registerLocation, DbAccess::ReadWrite, DbTables::Register, error);
    if (!connection) {
        asker_.tell(QStringLiteral("화상정보 데이타를 열 수 없어 저장하지 않았습니다.\n") + dbErrorMessage(error),
                    QStringLiteral("화상저장"), AskIcon::Critical);
        outcome.status = FilingOutcome::Status::RegisterUnavailable;
        return outcome;
    }
    outcome.status = FilingOutcome::Status::Filed;

    const bool samePatient = chartNo == state_.Cur_ChtNo.trimmed();
    state_.Cur_ChtNo = chartNo;
    state_.Cur_Name = input.name.trimmed();
    const QString ymd = input.ymd;

    // First every picture becomes a whole file, outside any transaction: the encoding is the
    // slow part, and other workstations need not wait for it.
    QList<PreparedSlot> prepared;
    // What the register holds for the called-back pictures' files spares hashing them again.
    QStringList keptFiles;
    for (int slot = 1; samePatient && slot <= kCaptureSlots; ++slot)
        if (!state_.Pic_Nm[slot].trimmed().isEmpty())
            keptFiles << chartNo + u'.' + state_.Pic_Nm[slot].trimmed();
    const QHash<QString, FileContent> recorded = HistoryRecords::recordedContents(*connection, keptFiles, error);
    for (int slot = 1; slot <= kCaptureSlots; ++slot) {
        const Picture picture = slots_.slotPicture(slot);
        if (!picture.holdsPicture())
            continue;
        // Filed by an earlier "확 인" for this patient and date and not changed since: filing it
        // again would only make a second copy.
        if (samePatient && state_.filedPicture[slot].samePictureAs(picture) && state_.Pic_Ymd[slot].trimmed() == ymd) {
            SlotFiling filed{slot, true, state_.Pic_Nm[slot].trimmed(), state_.Pic_No[slot], {}};
            outcome.slotResults.append(filed);
            continue;
        }
        PreparedSlot entry;
        entry.filing.slot = slot;
        entry.picture = picture;
        SlotRows& rows = entry.rows;
        rows.chartNo = chartNo;
        rows.ymd = ymd;
        rows.memo = state_.Pic_Mm[slot];
        rows.teeth = state_.teeth[slot];
        rows.devicePixelMm = state_.devicePixelMm[slot];
        rows.largeTitle = state_.Pic_Sub[slot].trimmed().isEmpty() ? input.largeTitle : state_.Pic_Sub[slot];
        rows.smallTitle = state_.Pic_Title[slot].trimmed().isEmpty() ? input.smallTitle : state_.Pic_Title[slot];
        rows.patientName = state_.Cur_Name;
        rows.linkTitle = state_.Pic_Title[slot].trimmed();

        // A picture called back from the register for this patient and date keeps its name and
        // number; anything else is a new picture, so that no other visit's row is replaced.
        const QString keptName = state_.Pic_Nm[slot].trimmed();
        entry.kept = samePatient && !keptName.isEmpty() && state_.Pic_Ymd[slot].trimmed() == ymd
                     && state_.Pic_No[slot] >= 1 && state_.Pic_No[slot] <= kHighestNumber;
        if (entry.kept) {
            rows.pictureName = keptName;
            rows.number = state_.Pic_No[slot];
            entry.recorded = recorded.value(chartNo + u'.' + keptName);
        }
        prepareFile(entry, picture);
        prepared.append(entry);
    }

    recordRows(connection, prepared);
    connection.reset();

    for (PreparedSlot& entry : prepared) {
        if (!entry.temporaryFile.isEmpty())
            ::unlink(entry.temporaryFile.constData());
        if (entry.filing.filed) {
            slots_.labelSlot(entry.filing.slot, entry.filing.pictureName);
            // Lists show the new picture from its preview, made from the pixels still in memory.
            // A file left as it was keeps the preview it has, or gets one when next listed.
            if (!entry.untouched)
                makePreviewOfWrittenPicture(
                    pictureFilePath(places_.pictureFolder, chartNo + u'.' + entry.filing.pictureName), entry.picture,
                    entry.after.sha256.toLatin1());
        }
        outcome.slotResults.append(entry.filing);
    }

    std::sort(outcome.slotResults.begin(), outcome.slotResults.end(),
              [](const SlotFiling& a, const SlotFiling& b) { return a.slot < b.slot; });

    addPatientWhenMissing(chartNo, input.name.trimmed());

    QStringList failures;
    for (const SlotFiling& filing : std::as_const(outcome.slotResults))
        if (!filing.filed)
            failures << QStringLiteral("%1번 화상: %2").arg(filing.slot).arg(filing.problem);
    if (!failures.isEmpty())
        asker_.tell(QStringLiteral("다음 화상은 저장하지 못하였습니다. 화상은 그대로 남아 있습니다.\n")
                        + failures.join(u'\n'),
                    QStringLiteral("화상저장"), AskIcon::Warning);
    return outcome;
}

void PictureFiler::prepareFile(PreparedSlot& entry, const Picture& picture)
{
    SlotFiling& filing = entry.filing;
    if (places_.pictureFolder.isEmpty()) {
        filing.problem = QStringLiteral("화상 저장 위치가 설정되어 있지 않습니다.");
        return;
    }
    if (entry.kept) {
        const QString path = pictureFilePath(places_.pictureFolder, entry.rows.chartNo + u'.' + entry.rows.pictureName);
        if (path.isEmpty()) {
            filing.problem = QStringLiteral("화상 이름 '%1'을(를) 파일 이름으로 쓸 수 없습니다.").arg(entry.rows.pictureName);
            return;
        }
        entry.keptPath = path;
        // Called back and unchanged: the file already holds these very bytes.
        if (const QByteArray loaded = picture.fileBytes(); !loaded.isEmpty()) {
            const FileContent present = contentWhenFileHolds(path, loaded, entry.recorded);
            if (present.exists()) {
                entry.before = entry.after = present;
                entry.ready = entry.untouched = true;
                return;
            }
        }
        // The earlier file is kept before it is replaced; without its version nothing is written.
        if (!history_.keepVersion(path, entry.before, filing.problem))
            return;
        // The picture replaces its own earlier file; the file is whole before its row is touched.
        if (const int result = savePictureKeepingBytes(picture, path, places_.qualityFactor); result != 0) {
            filing.problem =
                QStringLiteral("'%1' 파일을 쓸 수 없습니다 (%2: %3).").arg(path).arg(result).arg(DecodeError(result));
            return;
        }
        entry.after = contentOfFile(path);
        entry.ready = true;
        return;
    }
    const QString temporary = pictureFilePath(
        places_.pictureFolder,
        QStringLiteral(".filing-%1.%2.part").arg(processOwnerTag()).arg(QRandomGenerator::global()->generate64(), 0, 36));
    if (const int result = savePictureKeepingBytes(picture, temporary, places_.qualityFactor); result != 0) {
        filing.problem = QStringLiteral("'%1' 폴더에 파일을 쓸 수 없습니다 (%2: %3).")
                             .arg(places_.pictureFolder)
                             .arg(result)
                             .arg(DecodeError(result));
        return;
    }
    entry.temporaryFile = QFile::encodeName(temporary);
    entry.after = contentOfFile(temporary);
    entry.ready = true;
}

bool PictureFiler::claimNumber(DbConnection& connection, PreparedSlot& entry, DbError& error)
{
    SlotRows& rows = entry.rows;
    QSqlQuery query;
    if (!connection.exec(query, QStringLiteral("select max(picno) from capture where tn1 = 0 and code = ? and ymd = ?"),
                         {rows.chartNo, rows.ymd}, error)
        || !query.next())
        return false;
    for (int number = query.value(0).toInt() + 1;; ++number) {
        if (number > kHighestNumber) {
            entry.ready = false;
            entry.filing.problem =
                QStringLiteral("이 날짜의 화상번호가 %1번에 이르러 더 저장할 수 없습니다.").arg(kHighestNumber);
            return true;
        }
        rows.number = number;
        rows.pictureName = filedPictureName(rows.ymd, number);
        if (!connection.exec(query, QStringLiteral("select 1 from capture where \"key\" = ?"), {rows.key()}, error))
            return false;
        if (query.next())
            continue;
        const QString path = pictureFilePath(places_.pictureFolder, rows.chartNo + u'.' + rows.pictureName);
        const Claim claim = path.isEmpty() ? Claim::Failed : claimFileName(entry.temporaryFile, QFile::encodeName(path));
        const int claimError = errno;
        if (claim == Claim::Taken)
            continue;
        if (claim == Claim::Failed) {
            entry.ready = false;
            entry.filing.problem = QStringLiteral("'%1' 파일을 만들 수 없습니다 (%2).")
                                       .arg(path.isEmpty() ? rows.chartNo + u'.' + rows.pictureName : path,
                                            QString::fromLocal8Bit(std::strerror(claimError)));
            return true;
        }
        entry.claimedPath = QFile::encodeName(path);
        return true;
    }
}

void PictureFiler::markFiled(QList<PreparedSlot>& prepared)
{
    for (PreparedSlot& entry : prepared) {
        if (!entry.ready)
            continue;
        entry.filing.filed = true;
        entry.filing.number = entry.rows.number;
        entry.filing.pictureName = entry.rows.pictureName;
        entry.temporaryFile.clear();
        // The slot now holds a register picture: filing again keeps its name and number.
        const int slot = entry.filing.slot;
        state_.Pic_Nm[slot] = entry.rows.pictureName;
        state_.Pic_No[slot] = qint16(entry.rows.number);
        state_.Pic_Ymd[slot] = entry.rows.ymd;
        state_.filedPicture[slot] = entry.picture;
    }
}

void PictureFiler::giveUp(QList<PreparedSlot>& prepared, const QString& problem)
{
    for (PreparedSlot& entry : prepared) {
        if (!entry.ready)
            continue;
        entry.ready = false;
        entry.filing.problem = problem;
    }
}

void PictureFiler::keepUnconfirmed(QList<PreparedSlot>& prepared, const QString& reason)
{
    // Files stay under the names they took (a name without a row is listed at the next start).
    // The slot remembers its name, so filing it again for this patient and date replaces that
    // file and its row, whichever way the COMMIT went, instead of filing a second copy.
    for (PreparedSlot& entry : prepared) {
        if (!entry.ready || entry.claimedPath.isEmpty())
            continue;
        entry.temporaryFile.clear();
        const int slot = entry.filing.slot;
        state_.Pic_Nm[slot] = entry.rows.pictureName;
        state_.Pic_No[slot] = qint16(entry.rows.number);
        state_.Pic_Ymd[slot] = entry.rows.ymd;
    }
    giveUp(prepared,
           QStringLiteral("화상정보에 기록되었는지 확인할 수 없습니다 (%1). 화상정보를 확인하세요.").arg(reason));
}

PictureFiler::CommitCheck PictureFiler::checkCommitted(const QList<PreparedSlot>& prepared)
{
    DbError error;
    auto fresh = engine_.open(places_.registerLocation, DbAccess::ReadWrite, DbTables::Register, error);
    if (!fresh)
        return CommitCheck::Unknown;
    for (const PreparedSlot& entry : prepared) {
        // A kept picture's row was there before; only a new picture's row tells.
        if (!entry.ready || entry.kept || entry.claimedPath.isEmpty())
            continue;
        QSqlQuery query;
        if (!fresh->exec(query, QStringLiteral("select picnm from capture where \"key\" = ?"),
                         {Str_Cut(entry.rows.key(), kRegisterKeyWidth)}, error))
            return CommitCheck::Unknown;
        // One transaction wrote every row: one row tells for all.
        return query.next() && query.value(0).toString().trimmed() == entry.rows.pictureName.trimmed()
                   ? CommitCheck::Committed
                   : CommitCheck::NotCommitted;
    }
    return CommitCheck::NotCommitted;
}

void PictureFiler::recordRows(std::unique_ptr<DbConnection>& connection, QList<PreparedSlot>& prepared)
{
    int clashes = 0;
    for (;;) {
        bool anyReady = false;
        for (const PreparedSlot& entry : std::as_const(prepared))
            anyReady = anyReady || entry.ready;
        if (!anyReady)
            return;

        // One transaction takes the numbers and writes the rows of every slot.
        DbError error;
        bool ok = connection->begin(error);
        bool claimed = false;
        for (PreparedSlot& entry : prepared) {
            if (!ok)
                break;
            if (!entry.ready)
                continue;
            if (entry.kept) {
                // The history first: it compares the row's memo and titles with the earlier ones.
                ok = recordHistory(*connection, entry, entry.keptPath, error)
                     && writeRows(*connection, entry.rows, true, error);
                continue;
            }
            ok = claimNumber(*connection, entry, error);
            if (ok && !entry.claimedPath.isEmpty()) {
                claimed = true;
                ok = writeRows(*connection, entry.rows, false, error)
                     && recordHistory(*connection, entry, QFile::decodeName(entry.claimedPath), error);
            }
        }
        if (ok && claimed)
            syncFolder(places_.pictureFolder); // the new names survive a crash before the rows that name them
        const bool committing = ok;
        if (ok)
            ok = connection->commit(error);
        if (ok) {
            markFiled(prepared);
            return;
        }
        connection->rollback();
        if (error.text.isEmpty())
            error.text = QStringLiteral("데이타베이스의 응답이 없습니다.");
        // A COMMIT whose answer was lost may have been carried out: before any file is touched,
        // a fresh connection says whether the rows are there. While that cannot be known the
        // user may ask again; every file keeps the name it took meanwhile.
        bool retryAgreed = false;
        if (committing) {
            CommitCheck check = checkCommitted(prepared);
            while (check == CommitCheck::Unknown) {
                if (!askRetry(error)) {
                    keepUnconfirmed(prepared, dbErrorMessage(error));
                    return;
                }
                retryAgreed = true;
                check = checkCommitted(prepared);
            }
            if (check == CommitCheck::Committed) {
                markFiled(prepared);
                return;
            }
        }
        // The names are given back: no row names them, and no other filer could have taken them.
        for (PreparedSlot& entry : prepared) {
            if (!entry.claimedPath.isEmpty())
                ::rename(entry.claimedPath.constData(), entry.temporaryFile.constData());
            entry.claimedPath.clear();
        }
        // A key taken by another program between our look and our write: choose again.
        if (claimed && isKeyClash(error) && ++clashes < kNumberingAttempts)
            continue;
        if (!retryAgreed && !askRetry(error)) {
            giveUp(prepared, QStringLiteral("화상정보를 기록하지 못하였습니다: %1").arg(dbErrorMessage(error)));
            return;
        }
        // The retry starts on a fresh connection: the failed one may be dead.
        connection.reset();
        connection = engine_.open(places_.registerLocation, DbAccess::ReadWrite, DbTables::Register, error);
        if (!connection) {
            giveUp(prepared, QStringLiteral("화상정보를 기록하지 못하였습니다: %1").arg(dbErrorMessage(error)));
            return;
        }
    }
}

bool PictureFiler::askRetry(const DbError& error)
{
    const QString question = QStringLiteral("에러번호: ") + QString::number(error.number) + QStringLiteral(" 내용: ")
                             + dbErrorMessage(error) + u'\n' + QStringLiteral(" 화상자료를 저장하지 못하였습니다. 다시 저장 할까요?");
    return asker_.askYesNo(question, QStringLiteral("저장에러"), AskIcon::Warning);
}

void PictureFiler::addPatientWhenMissing(const QString& chartNo, const QString& name)
{
    Class_Person person(engine_, asker_);
    person.setDbPath(places_.personLocation);
    person.setTableName(QStringLiteral("person"));
    person.setIndexName(QStringLiteral("code"));
    person.setFindItem(chartNo);
    person.Find();
    // A patient table that cannot be read has been reported by Find; a row is added only
    // when the table answered that the chart number is not there.
    if (person.ErrCode() != 0 || person.Finded())
        return;
    person.Clear();
    person.setFindItem(chartNo);
    person.setRec_ChtNo(chartNo);
    person.setRec_Name(name);
    // Another workstation may be adding the same new patient at this moment.
    person.InsertWhenMissing();
}

} // namespace ortivue
