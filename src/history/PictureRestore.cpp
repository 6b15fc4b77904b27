/*
 * Brings back what the history kept, in two ways. restoreVersion reads the kept version named by a
 * SHA-256 from beside the picture, checks that its bytes still hash to that name, and hands a
 * writer and an audit entry to PictureHistory::replaceFile. restoreRecycled works inside one
 * register transaction: it reads the recycled rows, refuses when the name or any row key is taken,
 * reinserts the capture rows, drops the recycled row, and records content and audit. Only after
 * the commit does it move the file back.
 */
#include "history/PictureRestore.h"

#include "history/PictureHistory.h"
#include "history/PictureVersions.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "platform/files/OutputFile.h"
#include "platform/files/RegularFile.h"
#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureFile.h"
#include "records/PictureFileName.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace ortivue {

namespace {

// The select from picture_recycled and the insert into capture share this column list, so their
// orders match. kRowColumnCount must equal its length and the insert's twelve placeholders.
const QString kRowColumns = QStringLiteral("\"key\", code, ymd, picno, picnm, picmm, tn1, tn2, tn3, tt1, tt2, tt3");
constexpr int kRowColumnCount = 12;
// A kept picture is never larger than what the picture decoders accept.
constexpr qint64 kLargestVersion = qint64(1) << 31;

QString notRestored(const QString& name, const QString& why)
{
    return QStringLiteral("'%1'을(를) 복원하지 않았습니다.\n%2").arg(name, why);
}

} // namespace

PictureRestore::PictureRestore(PictureHistory& history)
    : history_(history)
{
}

bool PictureRestore::restoreVersion(const QString& path, const QString& sha256, const QString& chartNo,
                                    QString& problem)
{
    problem.clear();
    const QString name = history_.registerName(path);
    // A restore to identical bytes is refused before any file is read, so no change and no audit
    // line result.
    if (contentOfFile(path).sha256 == sha256) {
        problem = notRestored(name, QStringLiteral("지금 그림이 이미 이 이전 그림과 같습니다."));
        return false;
    }
    QByteArray bytes;
    const QString versionFile = PictureVersions::versionPath(QFileInfo(path).absolutePath(), sha256);
    // Reading is capped at kLargestVersion bytes; any reason readRegularFile gives is reported,
    // and nothing is written.
    if (const QString why = readRegularFile(versionFile, kLargestVersion, bytes); !why.isEmpty()) {
        problem = notRestored(name, why);
        return false;
    }
    // A version is named by its hash: bytes that no longer match it are damaged, and
    // writing them over the picture would lose the picture for a broken copy.
    if (sha256Of(bytes) != sha256) {
        problem = notRestored(name, QStringLiteral("보관된 이전 그림이 손상되었습니다."));
        return false;
    }
    // The entry's before and after hashes are left empty here; its detail names the restored
    // version.
    const AuditEntry entry{AuditAction::Restore, chartNo, name, {}, {}, QStringLiteral("version ") + sha256};
    int writeError = 0;
    // The writer saves only the verified bytes to whatever target replaceFile chooses; its error
    // code comes back through writeError.
    const auto write = [&bytes](const QString& target) { return savePictureBytes(bytes, target); };
    if (history_.replaceFile(path, write, entry, problem, writeError))
        return true;
    // When replaceFile fails without a message, the write's error code is turned into text through
    // DecodeError.
    if (problem.isEmpty())
        problem = notRestored(name, DecodeError(writeError));
    return false;
}

bool PictureRestore::restoreRecycled(const QString& recycledFile, QString& problem)
{
    problem.clear();
    DbError error;
    auto connection =
        history_.engine().open(history_.registerLocation(), DbAccess::ReadWrite, DbTables::Register, error);
    // Everything up to the commit runs in one transaction, so each refusal below can roll back.
    if (!connection || !connection->begin(error)) {
        problem = QStringLiteral("화상정보 데이타를 열 수 없어 복원하지 않았습니다.\n%1").arg(error.text);
        return false;
    }
    QString file;
    QList<QVariantList> rows;
    {
        QSqlQuery query;
        if (!connection->exec(
                query, QStringLiteral("select file, %1 from picture_recycled where recycled_file = ?").arg(kRowColumns),
                {recycledFile}, error)) {
            connection->rollback();
            problem = QStringLiteral("화상정보 데이타를 읽을 수 없어 복원하지 않았습니다.\n%1").arg(error.text);
            return false;
        }
        // Every returned row carries the same file. An entry with no register columns still sets
        // `file` but adds no row, so such a file comes back with only its content and audit line.
        while (query.next()) {
            file = query.value(0).toString();
            if (query.value(1).isNull())
                continue; // a file that no register row named
            QVariantList row;
            for (int column = 0; column < kRowColumnCount; ++column)
                row << query.value(1 + column);
            rows << row;
        }
    }
    // No row at all means the recycle area has no entry for this file.
    if (file.isEmpty()) {
        connection->rollback();
        problem = QStringLiteral("휴지통에 '%1'이(가) 없습니다.").arg(recycledFile);
        return false;
    }
    // A file the register names by its name lies in the picture folder; the board's other
    // files were recorded by their whole path.
    const QString path = QFileInfo(file).isAbsolute() ? file : pictureFilePath(history_.pictureFolder(), file);
    const auto refuse = [&](const QString& why) {
        connection->rollback();
        problem = notRestored(file, why);
        return false;
    };
    if (path.isEmpty())
        return refuse(QStringLiteral("그림 폴더가 정해지지 않았습니다."));
    // isSymLink also catches a dangling link, which exists() reports as absent, so the move never
    // lands on a name that is taken.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return refuse(QStringLiteral("같은 이름의 그림 파일이 지금 있습니다. 그 파일을 먼저 옮기거나 지우세요."));
    if (!QFileInfo(recycledFile).isFile())
        return refuse(QStringLiteral("휴지통의 파일이 없어졌습니다."));
    // Each row's key, column 0, is looked up in capture; one match refuses the whole restore.
    for (const QVariantList& row : std::as_const(rows)) {
        QSqlQuery query;
        if (!connection->exec(query, QStringLiteral("select count(*) from capture where \"key\" = ?"), {row.at(0)},
                              error) ||
            !query.next())
            return refuse(error.text);
        if (query.value(0).toInt() > 0)
            return refuse(QStringLiteral("같은 번호의 화상정보가 지금 있습니다."));
    }

    // The file is hashed where it lies before it moves; that hash becomes the recorded content and
    // the audit's after-hash.
    const FileContent content = contentOfFile(recycledFile);
    // Chart number and audit key come from the first row's code and key columns. With no rows the
    // chart number is empty and the key is the path's register name.
    const QString chartNo = rows.isEmpty() ? QString() : rows.first().at(1).toString().trimmed();
    const QString key = rows.isEmpty() ? history_.registerName(path) : rows.first().at(0).toString().trimmed();
    const AuditEntry line{AuditAction::Restore,
                          chartNo,
                          key,
                          {},
                          content.sha256,
                          QStringLiteral("from recycled ") + QFileInfo(recycledFile).fileName()};
    bool ok = true;
    // After one insert fails the rest are skipped by the short-circuit, and the rollback below
    // undoes those already done.
    for (const QVariantList& row : std::as_const(rows))
        ok =
            ok &&
            connection->exec(
                QStringLiteral("insert into capture (%1) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(kRowColumns),
                row, error);
    ok = ok &&
         connection->exec(QStringLiteral("delete from picture_recycled where recycled_file = ?"), {recycledFile},
                          error) &&
         HistoryRecords::recordContent(*connection, history_.registerName(path), content, error) &&
         HistoryRecords::recordAudit(*connection, history_.identity(), line, error) && connection->commit(error);
    if (!ok) {
        connection->rollback();
        problem = QStringLiteral("'%1'을(를) 복원하지 못하였습니다 (%2).").arg(file, error.text);
        return false;
    }
    // The rows are back before the file: a file in the recycle area that no recycled row
    // names is given back at the next start, so a crash between the two loses neither.
    if (!PictureVersions::putBack(recycledFile, path)) {
        problem = QStringLiteral("'%1'을(를) 제 이름으로 옮기지 못하였습니다. 다음 시작 때 다시 옮깁니다.").arg(file);
        return false;
    }
    return true;
}

} // namespace ortivue
