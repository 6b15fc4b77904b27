/*
 * Builds a demo clinic's files from fixed tables: a setup database, a picture register with title
 * rows, patients, a yearly waiting list, gradient panel pictures, toolbar pictures and drawn
 * patient pictures filed under titles. makeIn runs these writers in a fixed order and stops at the
 * first that fails, leaving its message in `error`. create calls makeIn straight on the data
 * folder. createWhole serialises first starts with a lock file beside the data folder, builds in a
 * temporary sibling folder and renames it into place.
 */
#include "workstation/DemoClinic.h"
#include "workstation/DemoToolbarPictures.h"

#include "platform/db/DbEngine.h"
#include "workstation/DemoPictures.h"
#include "workstation/RunningCopyLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QLockFile>
#include <QPainter>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <unistd.h>

namespace ortivue {

namespace {

// A first start that builds the clinic takes seconds; another one waits for it that long.
constexpr int kBuildLockWaitMs = 120000;

// Patient fields are UTF-8 literals, converted with QString::fromUtf8 where they are written.
// `chart` serves as the patient code in the person table, the waiting list and the picture file
// names.
struct DemoPatient {
    const char* chart;
    const char* name;
    const char* id;
    const char* tel;
};

// Twelve patients. The waiting list indexes into this table, and the first three also get drawn
// pictures.
constexpr DemoPatient kPatients[] = {
    {"1001", "김민준", "8503151234567", "010-2345-1001"}, {"1002", "이서연", "9207222345678", "010-2345-1002"},
    {"1003", "박지훈", "7811033456789", "010-2345-1003"}, {"1004", "최수빈", "0104154567890", "010-2345-1004"},
    {"1005", "정예준", "6609305678901", "010-2345-1005"}, {"1006", "강하은", "9512126789012", "010-2345-1006"},
    {"1007", "조도윤", "8808087890123", "010-2345-1007"}, {"1008", "윤지우", "0306308901234", "010-2345-1008"},
    {"1009", "장서준", "7302019012345", "010-2345-1009"}, {"1010", "임채원", "9910100123456", "010-2345-1010"},
    {"1011", "한시우", "8401181234560", "010-2345-1011"}, {"1012", "오유나", "1205052345601", "010-2345-1012"},
};

struct Waiting {
    int patient;    // index into kPatients
    int state;      // 1 registered, 2 on hold, 3 examination ordered, 4 examination done, 9 treated
    int room;
    const char* time;
    bool newPatient;
};

// Seven patients wait today, and between them every state listed in Waiting appears at least once.
constexpr Waiting kWaitingToday[] = {
    {0, 1, 1, "09:05", false}, {1, 1, 2, "09:20", true},  {2, 2, 1, "09:40", false},
    {3, 3, 2, "10:10", false}, {4, 4, 1, "10:35", false}, {5, 9, 3, "11:00", false},
    {6, 1, 3, "11:15", true},
};

struct Title {
    const char* large;
    const char* small;
};
// Five small titles under three large ones. writeRegister writes each large title once, and
// fileTitlePictures files up to three pictures under each small title.
constexpr Title kTitles[] = {
    {"교정", "교정전"}, {"교정", "교정후"}, {"임플란트", "수술전"}, {"임플란트", "수술후"}, {"보철", "크라운"},
};

// Wraps exec so callers need only a QString. On failure the database's message text is copied into
// it.
bool run(DbConnection& connection, const QString& sql, const QVariantList& values, QString& error)
{
    DbError dbError;
    if (!connection.exec(sql, values, dbError)) {
        error = dbError.text;
        return false;
    }
    return true;
}

// Runs `write` on the register in one transaction, committed when it succeeded.
bool inRegisterTransaction(DbEngine& engine, const QString& location, QString& error,
                           const std::function<bool(DbConnection&)>& write)
{
    DbError dbError;
    // A failed open or begin leaves its reason in dbError, which becomes `error`.
    auto connection = engine.open(location, DbAccess::ReadWrite, DbTables::Register, dbError);
    if (!connection || !connection->begin(dbError)) {
        error = dbError.text;
        return false;
    }
    // A failed write returns without committing; the writer has already set `error` through run.
    if (!write(*connection))
        return false;
    // The comma expression copies the commit error and yields false, so a failed commit also fails
    // the call.
    return connection->commit(dbError) || (error = dbError.text, false);
}

// The setup is written into `buildDir`; its locations name the folder the clinic ends up in.
bool writeSetup(DbEngine& engine, const QString& buildDir, const QString& dataDir, QString& error)
{
    // `dir` is the final data folder, not buildDir. So the paths stored under codes 26, 28, 32, 40
    // and 445 stay right after createWhole renames the build folder into place.
    const QDir dir(dataDir);
    const QString setupPath = QDir(buildDir).filePath(QStringLiteral("setup.mdb"));
    DbError dbError;
    if (!engine.create(setupPath, DbTables::Setup, dbError)) {
        error = dbError.text;
        return false;
    }
    auto connection = engine.open(setupPath, DbAccess::ReadWrite, DbTables::Setup, dbError);
    if (!connection) {
        error = dbError.text;
        return false;
    }
    // Code 497's value 20 lies inside the 2 to 255 range that Class_Setup::holdValue enforces, so
    // it is read back unchanged.
    const QList<QPair<int, QString>> values = {
        {2, QStringLiteral("12345678")},
        {3, QStringLiteral("제 12345 호")},
        {6, QStringLiteral("오르티뷰 치과의원")},
        {7, QStringLiteral("06236")},
        {8, QStringLiteral("서울특별시 강남구 테헤란로 123")},
        {9, QStringLiteral("오르티뷰빌딩 3층")},
        {10, QStringLiteral("02-555-2828")},
        {11, QStringLiteral("김오르")},
        {12, QStringLiteral("55.치  과")},
        {13, QStringLiteral("04.의원(보호1차진료기관)")},
        {14, QStringLiteral("01.제1진료실")},
        {26, dir.filePath(QStringLiteral("person"))},
        {28, dir.filePath(QStringLiteral("list"))},
        {32, dir.filePath(QStringLiteral("capture"))},
        {40, dir.filePath(QStringLiteral("pictures"))},
        {445, dir.filePath(QStringLiteral("orbscan"))},
        {497, QStringLiteral("20")},
        {498, QStringLiteral("YES")},
    };
    if (!connection->begin(dbError)) {
        error = dbError.text;
        return false;
    }
    // The first failing insert returns without a commit, with its message in `error`.
    for (const auto& [code, value] : values)
        if (!run(*connection, QStringLiteral("insert into setup (code, nm) values (?, ?)"), {code, value}, error))
            return false;
    if (!connection->commit(dbError)) {
        error = dbError.text;
        return false;
    }
    return true;
}

bool writeRegister(DbEngine& engine, const QString& location, const QDate& today, QString& error)
{
    DbError dbError;
    // The table is created first. The rows below go through a second connection that
    // inRegisterTransaction opens read-write.
    if (!engine.create(location, DbTables::Register, dbError)) {
        error = dbError.text;
        return false;
    }
    const QString ymd = today.toString(QStringLiteral("yyyyMMdd"));
    // Only key, code, ymd and tn1 vary. The other columns get 0 or a single space, the same blanks
    // Class_Capture::Clear leaves.
    const QString insert = QStringLiteral(
        "insert into capture (\"key\", code, ymd, picno, picnm, picmm, tn1, tn2, tn3, tt1, tt2, tt3) "
        "values (?, ?, ?, 0, ' ', ' ', ?, 0, 0, ' ', ' ', ' ')");
    return inRegisterTransaction(engine, location, error, [&](DbConnection& connection) {
        QStringList largeTitles;
        // Each large title gets one row, keyed with a '+' prefix, tn1 1 and a blank code, written
        // before its first small title. Each small title gets a '-' prefix, tn1 2 and its large
        // title as code. The five entries of kTitles give three large rows and five small rows,
        // eight in all.
        for (const Title& title : kTitles) {
            const QString large = QString::fromUtf8(title.large);
            if (!largeTitles.contains(large)) {
                largeTitles << large;
                if (!run(connection, insert, {QStringLiteral("+") + large, QStringLiteral(" "), ymd, 1}, error))
                    return false;
            }
            if (!run(connection, insert, {QStringLiteral("-") + QString::fromUtf8(title.small), large, ymd, 2}, error))
                return false;
        }
        return true;
    });
}

bool writePatients(DbEngine& engine, const QString& location, const QDate& today, QString& error)
{
    DbError dbError;
    if (!engine.create(location, DbTables::Patients, dbError)) {
        error = dbError.text;
        return false;
    }
    auto connection = engine.open(location, DbAccess::ReadWrite, DbTables::Patients, dbError);
    if (!connection || !connection->begin(dbError)) {
        error = dbError.text;
        return false;
    }
    // Every patient gets today's date. Name and id are written twice, into nm and id and again
    // into pnm5 and pid.
    const QString ymd = today.toString(QStringLiteral("yyyyMMdd"));
    for (const DemoPatient& p : kPatients) {
        if (!run(*connection,
                 QStringLiteral("insert into person (code, ymd, nm, id, tel, pnm5, pid) values (?, ?, ?, ?, ?, ?, ?)"),
                 {QString::fromUtf8(p.chart), ymd, QString::fromUtf8(p.name), QString::fromUtf8(p.id),
                  QString::fromUtf8(p.tel), QString::fromUtf8(p.name), QString::fromUtf8(p.id)},
                 error))
            return false;
    }
    return connection->commit(dbError) || (error = dbError.text, false);
}

bool writeWaitingList(DbEngine& engine, const QString& location, const QDate& today, QString& error)
{
    DbError dbError;
    if (!engine.create(location, DbTables::WaitingList, dbError)) {
        error = dbError.text;
        return false;
    }
    auto connection = engine.open(location, DbAccess::ReadWrite, DbTables::WaitingList, dbError);
    if (!connection || !connection->begin(dbError)) {
        error = dbError.text;
        return false;
    }
    // `location` already ends in the year, so each year has its own waiting-list database.
    const QString ymd = today.toString(QStringLiteral("yyyyMMdd"));
    for (const Waiting& w : kWaitingToday) {
        const DemoPatient& p = kPatients[w.patient];
        // Each row copies name, id and chart from kPatients. nw is -1 for a new patient and 0
        // otherwise, while gb2 and gb4 are fixed.
        if (!run(*connection,
                 QStringLiteral("insert into list (ymd, sw1, gb5, gb2, gb4, Tme, nw, Nm, Id, Code) "
                                "values (?, ?, ?, 55, 0, ?, ?, ?, ?, ?)"),
                 {ymd, w.state, w.room, QString::fromUtf8(w.time), w.newPatient ? -1 : 0, QString::fromUtf8(p.name),
                  QString::fromUtf8(p.id), QString::fromUtf8(p.chart)},
                 error))
            return false;
    }
    return connection->commit(dbError) || (error = dbError.text, false);
}

// Soft panel pictures, so the windows look finished before a clinic brings its own.
bool writeSkins(const QString& dataDir, QString& error)
{
    // Writes into the background folder that makeIn made beforehand; the caller passes buildDir
    // here.
    const QDir dir(QDir(dataDir).filePath(QStringLiteral("background")));
    const struct {
        const char* name;
        QSize size;
        QColor from;
        QColor to;
    } skins[] = {
        {"켑쳐", {800, 600}, QColor(0xE8, 0xEE, 0xF4), QColor(0xC9, 0xD6, 0xE3)},
        {"켑쳐_Head", {800, 40}, QColor(0x4A, 0x6F, 0x95), QColor(0x2E, 0x4C, 0x6D)},
        {"켑쳐_Main", {420, 300}, QColor(0xF4, 0xF7, 0xFA), QColor(0xB8, 0xCB, 0xDE)},
    };
    for (const auto& skin : skins) {
        // Each picture is a vertical gradient from `from` at the top to `to` at the bottom, saved
        // as a JPEG at quality 90.
        QImage image(skin.size, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 0, skin.size.height());
        gradient.setColorAt(0, skin.from);
        gradient.setColorAt(1, skin.to);
        painter.fillRect(image.rect(), gradient);
        // Painting is ended before the image is saved.
        painter.end();
        const QString path = dir.filePath(QString::fromUtf8(skin.name) + QStringLiteral(".jpg"));
        if (!image.save(path, "JPG", 90)) {
            error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
    }
    return true;
}

// A few of the filed pictures sit under each small title, so the title window has
// something to list on a first start.
bool fileTitlePictures(DbEngine& engine, const QString& pictureFolder, const QString& location, const QDate& today,
                       QString& error)
{
    constexpr int kPerTitle = 3;
    // Files are listed by name. With 24 drawn pictures and three per title, the first 15 are filed
    // and the rest are not.
    const QStringList files = QDir(pictureFolder).entryList(QDir::Files, QDir::Name);
    const QString ymd = today.toString(QStringLiteral("yyyyMMdd"));
    const QString insert = QStringLiteral(
        "insert into capture (\"key\", code, ymd, picno, picnm, picmm, tn1, tn2, tn3, tt1, tt2, tt3) "
        "values (?, ?, ?, 0, ?, ' ', 0, 0, 9, ' ', ' ', ' ')");
    return inRegisterTransaction(engine, location, error, [&](DbConnection& connection) {
        int next = 0;
        for (const Title& title : kTitles) {
            // `next` carries on across titles, so no file is filed twice. A folder with fewer
            // files leaves the later titles with fewer pictures or none.
            for (int i = 0; i < kPerTitle && next < files.size(); ++i, ++next) {
                const QString& file = files[next];
                // A file name such as 1001.<ymd>1 gives the text after its first dot as picnm, the
                // same picture name writeDemoPictures stored. The whole file name becomes the key,
                // and the small title goes in code.
                if (!run(connection, insert, {file, QString::fromUtf8(title.small), ymd, file.section(u'.', 1)},
                         error))
                    return false;
            }
        }
        return true;
    });
}

// The patients whose filed pictures the demo shows.
QList<DemoPicturePatient> patientsWithPictures()
{
    QList<DemoPicturePatient> patients;
    // The first three entries of kPatients.
    for (int k = 0; k < 3; ++k)
        patients.append({QString::fromUtf8(kPatients[k].chart), QString::fromUtf8(kPatients[k].name)});
    return patients;
}

} // namespace

bool DemoClinic::isEmptyFolder(const QString& dataDir)
{
    const QDir dir(dataDir);
    // A lock file alone is what a first start killed at once leaves behind.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // Hidden and system entries count, so any file but the lock makes the folder non-empty. A
    // folder that does not exist lists nothing and counts as empty.
    return entries.isEmpty() || entries == QStringList{QStringLiteral("ortivue.lock")};
}

bool DemoClinic::create(DbEngine& engine, const QString& dataDir, const QDate& today, QString& error)
{
    // Builds straight into dataDir, with no lock and no temporary folder.
    return makeIn(engine, dataDir, dataDir, today, error);
}

bool DemoClinic::makeIn(DbEngine& engine, const QString& buildDir, const QString& dataDir, const QDate& today,
                        QString& error)
{
    QDir dir(buildDir);
    // The folders come first because writeSkins and writeDemoToolbarPictures write into
    // background, and writeDemoPictures writes into pictures.
    for (const char* folder : {"pictures", "ini", "background", "orbscan"}) {
        if (!dir.mkpath(QLatin1String(folder))) {
            error = QStringLiteral("cannot create %1").arg(dir.filePath(QLatin1String(folder)));
            return false;
        }
    }
    // The && chain stops at the first failure, and its order matters. writeRegister creates the
    // register that writeDemoPictures and fileTitlePictures add to. fileTitlePictures lists the
    // files that writeDemoPictures has just saved.
    return writeSetup(engine, buildDir, dataDir, error) &&
           writeRegister(engine, dir.filePath(QStringLiteral("capture")), today, error) &&
           writePatients(engine, dir.filePath(QStringLiteral("person")), today, error) &&
           writeWaitingList(engine, dir.filePath(QStringLiteral("list")) + QString::number(today.year()), today,
                            error) &&
           writeSkins(buildDir, error) &&
           writeDemoToolbarPictures(dir.filePath(QStringLiteral("background")), error) &&
           writeDemoPictures(engine, dir.filePath(QStringLiteral("pictures")), dir.filePath(QStringLiteral("capture")),
                             patientsWithPictures(), today, error) &&
           fileTitlePictures(engine, dir.filePath(QStringLiteral("pictures")), dir.filePath(QStringLiteral("capture")),
                             today, error);
}

bool DemoClinic::createWhole(DbEngine& engine, const QString& dataDir, const QDate& today, QString& error,
                             const std::function<void(const QString&)>& notice)
{
    // `notice` may be empty, in which case tell does nothing.
    const auto tell = [&notice](const QString& line) {
        if (notice)
            notice(line);
    };
    const QFileInfo target(dataDir);
    // The parent is made first because the lock and the build folder both live there, beside
    // dataDir.
    const QString parent = target.absolutePath();
    if (!QDir().mkpath(parent)) {
        error = QStringLiteral("cannot create %1").arg(parent);
        return false;
    }
    // One first start at a time builds beside this folder; a build folder found then was left
    // by a start that was killed, and goes.
    const QString lockPath = QDir(parent).filePath(QStringLiteral(".%1.demo.lock").arg(target.fileName()));
    // A lock that a killed start left (empty, unreadable, or naming an ended process) would
    // make every later start wait in vain: nobody holds it, so it goes.
    if (const QString reason = removeStaleLock(lockPath); !reason.isEmpty())
        tell(QStringLiteral("took over a stale %1: %2").arg(QFileInfo(lockPath).fileName(), reason));
    QLockFile building(lockPath);
    building.setStaleLockTime(0); // stale only when its process has ended
    // tryLock(0) tries once. If that fails, the holder is reported before a wait of up to
    // kBuildLockWaitMs, 120 s.
    if (!building.tryLock(0)) {
        qint64 holder = 0;
        QString host;
        QString program;
        // getLockInfo can fail while another start has not yet finished writing the lock, hence
        // the second wording.
        const QString who = building.getLockInfo(&holder, &host, &program)
                                ? QStringLiteral("process %1 on %2").arg(holder).arg(host)
                                : QStringLiteral("a start that is just taking it");
        tell(QStringLiteral("waiting up to %1 s for another start building the demo clinic: %2 holds %3")
                 .arg(kBuildLockWaitMs / 1000)
                 .arg(who, lockPath));
        if (!building.tryLock(kBuildLockWaitMs)) {
            error = QStringLiteral("cannot lock %1: %2 still holds it").arg(lockPath, who);
            return false;
        }
    }
    // This check runs only once the lock is held, so a start that waited finds the clinic the
    // holder made and leaves it as it is.
    if (!isEmptyFolder(dataDir))
        return true; // another first start made it meanwhile
    // Leftovers match the six-character pattern that QTemporaryDir fills in below. Since the lock
    // is held now, no running start can own one.
    const QStringList leftovers = QDir(parent).entryList({QStringLiteral(".%1.demo-??????").arg(target.fileName())},
                                                         QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& leftover : leftovers)
        QDir(QDir(parent).filePath(leftover)).removeRecursively();
    // Building beside the target keeps both on one file system, which rename needs in order to
    // move the folder in one step.
    QTemporaryDir build(QDir(parent).filePath(QStringLiteral(".%1.demo-XXXXXX").arg(target.fileName())));
    if (!build.isValid()) {
        error = build.errorString();
        return false;
    }
    // On failure, the QTemporaryDir deletes the half-built folder when it goes out of scope.
    if (!makeIn(engine, build.path(), target.absoluteFilePath(), today, error))
        return false;
    // A rename replaces a missing or empty folder in one step.
    if (::rename(QFile::encodeName(build.path()).constData(), QFile::encodeName(target.absoluteFilePath()).constData())
        != 0) {
        // errno is saved before isEmptyFolder runs, because its calls may change it.
        const int cause = errno;
        if (!isEmptyFolder(dataDir))
            return true; // another first start made it meanwhile; ours goes
        error = QStringLiteral("cannot rename %1: %2").arg(build.path(), QString::fromLocal8Bit(std::strerror(cause)));
        return false;
    }
    // The folder now lives at dataDir. Turning off auto-removal keeps the destructor from trying
    // to delete build.path().
    build.setAutoRemove(false);
    // Syncing the parent folder writes the rename itself to disk. A failed open skips the sync
    // without failing the call.
    if (const int folder = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    // The build lock is released when `building` goes out of scope.
    return true;
}

} // namespace ortivue
