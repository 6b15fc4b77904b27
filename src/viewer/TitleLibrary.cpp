/*
 * Reads and edits the title tree kept in the register's capture table: large titles (tn1
 * kLargeTitleRow, key "+" and the name), small titles (tn1 kSmallTitleRow, key "-" and the name,
 * code naming their large title) and picture rows (tn1 kPictureRow, code naming their small
 * title). Reads go through readRegister, which prefers the connection kept by keepRegisterOpen and
 * otherwise opens a read-only one. Additions go through Class_Capture records, deletions run as
 * SQL in their own transactions, and filing pictures also records TitleChange actions in the
 * picture history. Names are checked against the register's column widths before anything is
 * written.
 */
#include "viewer/TitleLibrary.h"

#include "history/PictureHistory.h"

#include "workstation/RegisterColumns.h"
#include "platform/db/DbErrorMessage.h"
#include "platform/ask/Asker.h"
#include "platform/db/DbEngine.h"
#include "platform/db/DbHeldConnection.h"
#include "workstation/Class_Capture.h"
#include "workstation/TextWidth.h"

#include <QDate>
#include <QSqlQuery>

namespace ortivue {

namespace {

constexpr qint16 kPictureRow = 0;
constexpr qint16 kLargeTitleRow = 1;
constexpr qint16 kSmallTitleRow = 2;
constexpr qint16 kFiledPicture = 9;

QString columnText(const QSqlQuery& query, int column)
{
    const QVariant value = query.value(column);
    // A NULL column reads as an empty text; other values are trimmed.
    return value.isNull() ? QString() : value.toString().trimmed();
}

QString today()
{
    // Eight digits: year, month and day.
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

QString largeKey(const QString& name)
{
    // The marker tells large and small titles apart in the same key column: " Teeth " gives
    // "+Teeth".
    return u'+' + name.trimmed();
}
QString smallKey(const QString& name)
{
    return u'-' + name.trimmed();
}

} // namespace

TitleLibrary::TitleLibrary(DbEngine& engine, Asker& asker, QString registerLocation)
    : engine_(engine)
    , asker_(asker)
    , location_(std::move(registerLocation))
{
}

TitleLibrary::~TitleLibrary() = default;

void TitleLibrary::keepRegisterOpen()
{
    // Made once; later calls keep the connection already held.
    if (!held_)
        held_ = std::make_unique<DbHeldConnection>(engine_, location_, DbAccess::ReadOnly, DbTables::Register);
}

bool TitleLibrary::readRegister(const std::function<bool(DbConnection&, DbError&)>& read, DbError& error) const
{
    if (held_) {
        // The held connection is tried first; when it or the read fails, it is dropped.
        DbConnection* connection = held_->get(error);
        if (connection && read(*connection, error))
            return true;
        const bool wasHeld = held_->wasHeld();
        held_->drop();
        // A connection that had been held before is retried below with a fresh open.
        if (!wasHeld)
            return false; // opened for this read: a fresh one would fail the same way
    }
    // Without a held connection, or after a held one failed, each read opens its own read-only
    // connection.
    auto connection = engine_.open(location_, DbAccess::ReadOnly, DbTables::Register, error);
    return connection && read(*connection, error);
}

bool TitleLibrary::readTree(QList<TitleNode>& nodes, DbError& error) const
{
    return readRegister(
        [&nodes](DbConnection& connection, DbError& error) {
            // Cleared inside the read, so a retry through readRegister starts empty rather than
            // adding rows twice.
            nodes.clear();
            QSqlQuery query;
            if (!connection.exec(query,
                                 QStringLiteral("select \"key\", tn1, code from capture where tn1 = ? or tn1 = ? "
                                                "order by tn1 asc, \"key\" asc"),
                                 {int(kLargeTitleRow), int(kSmallTitleRow)}, error))
                return false;
            QHash<QString, QString> largeByCapitals;
            while (query.next()) {
                // The key's first character is the marker and is dropped.
                const QString name = columnText(query, 0).mid(1).trimmed();
                // Sorting by tn1 puts every large row before any small row, so all large titles
                // are in largeByCapitals before a small title looks up its parent.
                if (query.value(1).toInt() == kLargeTitleRow) {
                    nodes.append(TitleNode{name, name, {}});
                    largeByCapitals.insert(name.toUpper(), name); // the first of a name wins, as in a keyed tree
                    continue;
                }
                // The parent is matched without regard to case; a small title whose code names no
                // large title gets an empty parent.
                const QString parent = largeByCapitals.value(columnText(query, 2).toUpper());
                // Small nodes are keyed with "^", so they cannot collide with a large title of the
                // same name.
                const QString key = u'^' + name;
                nodes.append(TitleNode{key, key, parent});
            }
            return true;
        },
        error);
}

bool TitleLibrary::listPictures(const QString& smallTitle, QStringList& entries, DbError& error) const
{
    return readRegister(
        [&](DbConnection& connection, DbError& error) {
            entries.clear();
            QSqlQuery query;
            if (!connection.exec(query,
                                 QStringLiteral("select \"key\", picnm, tn3 from capture where code = ? and tn1 = ? "
                                                "order by \"key\" asc"),
                                 {smallTitle.trimmed(), int(kPictureRow)}, error))
                return false;
            while (query.next()) {
                QString entry;
                // Rows marked kFiledPicture are listed by their key; others by picnm, with ".bmp"
                // added to names starting with "B" and ".jpg" to the rest, e.g. "B0012" gives
                // "B0012.bmp".
                if (query.value(2).toInt() == kFiledPicture) {
                    entry = columnText(query, 0);
                } else {
                    const QString name = columnText(query, 1);
                    if (!name.isEmpty())
                        entry = name + (name.startsWith(u'B') ? QStringLiteral(".bmp") : QStringLiteral(".jpg"));
                }
                if (!entry.isEmpty())
                    entries.append(entry);
            }
            return true;
        },
        error);
}

bool TitleLibrary::readNames(const QString& sql, QStringList& names, DbError& error) const
{
    return readRegister(
        [&](DbConnection& connection, DbError& error) {
            names.clear();
            QSqlQuery query;
            if (!connection.exec(query, sql, {}, error))
                return false;
            while (query.next()) {
                const QString key = columnText(query, 0);
                if (!key.isEmpty())
                    names.append(key.mid(1).trimmed());
            }
            return true;
        },
        error);
}

bool TitleLibrary::smallTitleNames(QStringList& names, DbError& error) const
{
    // The literal 2 here matches kSmallTitleRow, and the 1 below matches kLargeTitleRow.
    return readNames(QStringLiteral("select \"key\" from capture where tn1 = 2 order by \"key\" asc"), names, error);
}

bool TitleLibrary::largeTitleNamesInCapitals(QStringList& names, DbError& error) const
{
    if (!readNames(QStringLiteral("select \"key\" from capture where tn1 = 1 order by \"key\" asc"), names, error))
        return false;
    for (QString& name : names)
        name = name.toUpper();
    return true;
}

bool TitleLibrary::acceptTitleName(const QString& name)
{
    const QString trimmed = name.trimmed();
    // Stored after a one-byte marker in key and as the code of the rows under it: the
    // name must fit the narrower of the two.
    if (Str_ByteLen(trimmed) <= kRegisterCodeWidth && Str_ByteLen(trimmed) + 1 <= kRegisterKeyWidth)
        return true;
    asker_.tell(QStringLiteral("타이틀 명칭이 너무 깁니다. 영문 %1자(한글 %2자) 이내로 입력 하세요.")
                    .arg(kRegisterCodeWidth)
                    .arg(kRegisterCodeWidth / 2),
                QStringLiteral("타이틀 명칭"), AskIcon::Warning);
    return false;
}

bool TitleLibrary::acceptFilingNames(const QStringList& entries)
{
    QStringList tooLong;
    for (const QString& entry : entries)
        if (Str_ByteLen(entry.trimmed()) > kRegisterKeyWidth)
            tooLong << entry.trimmed();
    if (tooLong.isEmpty())
        return true;
    asker_.tell(QStringLiteral("화일명이 너무 길어 타이틀에 저장할 수 없습니다. 영문 %1자(한글 %2자) 이내의 화일명만 "
                               "저장됩니다.\n목록에서 두 번 눌러 빼고 다시 저장 하세요.\n\n%3")
                    .arg(kRegisterKeyWidth)
                    .arg(kRegisterKeyWidth / 2)
                    .arg(tooLong.join(u'\n')),
                QStringLiteral("타이틀 저장"), AskIcon::Warning);
    return false;
}

bool TitleLibrary::writeTitle(const QString& key, qint16 kind, const QString& code)
{
    // Each write uses a new record on location_, with the find item set equal to the key.
    Class_Capture record(engine_, asker_);
    record.setDbPath(location_);
    record.Clear();
    record.setRec_Key(key);
    record.setFindItem(key);
    record.setRec_Ymd(today());
    record.setRec_Tn(1, kind);
    if (!code.isEmpty())
        record.setRec_Code(code);
    return record.Insert();
}

bool TitleLibrary::MenuLargeIn()
{
    const auto answer = asker_.input(InputRequest{
        QStringLiteral("추가 할 대분류 명칭을 50자 이내로 입력 하세요."), QStringLiteral("대분류 추가"), {}});
    // A cancelled, blank or too long name writes nothing.
    if (!answer || answer->trimmed().isEmpty() || !acceptTitleName(*answer))
        return false;
    return writeTitle(largeKey(*answer), kLargeTitleRow, {});
}

bool TitleLibrary::MenuSmallin()
{
    const auto answer = asker_.input(InputRequest{
        QStringLiteral("추가 할 소분류 명칭을 50자 이내로 입력 하세요."), QStringLiteral("소분류 추가"), {}});
    if (!answer || answer->trimmed().isEmpty() || !acceptTitleName(*answer))
        return false;
    Class_Capture record(engine_, asker_);
    record.setDbPath(location_);
    record.Clear();
    record.setFindItem(smallKey(*answer));
    record.Find();
    // A small title whose key already exists, or whose lookup failed, is not added; MenuLargeIn
    // inserts without such a lookup.
    if (record.Finded() || record.ErrCode() != 0)
        return false;
    return writeTitle(smallKey(*answer), kSmallTitleRow, {});
}

bool TitleLibrary::deleteInTransaction(const QString& sql, const QVariantList& values)
{
    DbError error;
    auto connection = engine_.open(location_, DbAccess::ReadWrite, DbTables::Register, error);
    // done follows each step: a failed exec rolls back, commit runs only after every earlier step
    // succeeded, and any failure is told with dbErrorMessage.
    bool done = connection && connection->begin(error);
    if (done && !connection->exec(sql, values, error)) {
        connection->rollback();
        done = false;
    }
    if (done)
        done = connection->commit(error);
    if (!done)
        asker_.tell(dbErrorMessage(error), QStringLiteral("삭제에러"), AskIcon::Critical);
    return done;
}

bool TitleLibrary::MenuLargeDel(const QString& name)
{
    const QString title = name.trimmed();
    if (title.isEmpty())
        return false;
    const bool yes = asker_.askYesNo(QStringLiteral("대분류 '") + title + QStringLiteral("'를(을) 삭제 합니다.\r\n") +
                                         QStringLiteral("대분류에 속해 있는 소분류도 같이 삭제가 됩니다."),
                                     QStringLiteral("대분류 삭제"), AskIcon::Question, AskAnswer::No);
    if (!yes)
        return false;
    // Two transactions: the large title goes even when its small titles cannot.
    const bool large = deleteInTransaction(QStringLiteral("delete from capture where \"key\" = ? and tn1 = ?"),
                                           {largeKey(title), int(kLargeTitleRow)});
    const bool small = deleteInTransaction(
        QStringLiteral("delete from capture where upper(code) = upper(?) and tn1 = ?"), {title, int(kSmallTitleRow)});
    // True when either deletion succeeded.
    return large || small;
}

bool TitleLibrary::MenuSmallDel(const QString& name)
{
    const QString title = name.trimmed();
    if (title.isEmpty())
        return false;
    if (!asker_.askYesNo(QStringLiteral("소분류 '") + title + QStringLiteral("'를(을) 삭제 합니다."),
                         QStringLiteral("소분류 삭제"), AskIcon::None, AskAnswer::No))
        return false;
    return deleteSmallTitle(title);
}

bool TitleLibrary::deleteSmallTitle(const QString& smallTitle)
{
    Class_Capture record(engine_, asker_);
    record.setDbPath(location_);
    record.Clear();
    record.setFindItem(smallKey(smallTitle));
    return record.Delete();
}

bool TitleLibrary::attachSmallTitle(const QString& smallTitle, const QString& largeTitle)
{
    if (largeTitle.trimmed().isEmpty() || !acceptTitleName(smallTitle) || !acceptTitleName(largeTitle))
        return false;
    // The trimmed large title becomes the small title's code, which readTree matches to its parent
    // without regard to case.
    return writeTitle(smallKey(smallTitle), kSmallTitleRow, largeTitle.trimmed());
}

bool TitleLibrary::fileUnderSmallTitle(const QString& smallTitle, const QStringList& entries)
{
    const QString title = smallTitle.trimmed();
    if (title.isEmpty() || !acceptTitleName(title) || !acceptFilingNames(entries))
        return false;
    Class_Capture record(engine_, asker_);
    record.setDbPath(location_);
    record.Clear();
    record.setFindItem(smallKey(title));
    record.Find(); // keeps the code of an existing title
    // Only a failed lookup stops here; a title not found is still inserted below.
    if (record.ErrCode() != 0)
        return false;
    record.setRec_Key(smallKey(title));
    record.setRec_Ymd(today());
    record.setRec_Tn(1, kSmallTitleRow);
    if (!record.Insert())
        return false;
    QList<AuditEntry> filed;
    for (const QString& entry : entries) {
        const QString name = entry.trimmed();
        record.Clear();
        record.setRec_Key(name);
        record.setFindItem(name);
        record.setRec_Code(title);
        // The key keeps the whole name and picnm the part after the first ".": "A123.0001.jpg"
        // gives "0001.jpg", and the history entry's chart is "A123".
        record.setRec_PicNm(name.section(u'.', 1));
        record.setRec_Ymd(today());
        record.setRec_Tn(3, kFiledPicture);
        if (!record.Insert())
            return false;
        filed.append({AuditAction::TitleChange, name.section(u'.', 0, 0), name, {}, {}, title});
    }
    QString problem;
    if (!PictureHistory(engine_, location_, {}, HistoryIdentity::ofThisProcess()).recordActions(filed, problem))
        asker_.tell(problem, QStringLiteral("타이틀 저장"), AskIcon::Warning);
    return true;
}

} // namespace ortivue
