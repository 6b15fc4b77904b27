/*
 * Holds the program's shared state for one data folder. It owns the database engine, a lazily made
 * RegisterChanges, and the setup stores, held in an array indexed 1..kMaxStores and loaded by
 * Setup_Init() from setup.mdb, setup2.mdb and so on. Setting lookups go through currentSetup(),
 * which falls back to store 1. startUp() loads the stores, sets the title folder from code 40 or
 * TitlePath.ini, and makes the capture record; registerChanges() reads those results, so it
 * belongs after startUp().
 */
#include "workstation/Workstation.h"

#include "workstation/Class_Setup.h"
#include "platform/db/DbEngine.h"
#include "platform/picture/PictureSizeCheck.h"
#include "workstation/Class_Capture.h"
#include "workstation/RegisterChanges.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTextStream>

namespace ortivue {

Workstation::Workstation(const QString& dataDir, Asker& asker)
    : dataDir_(QDir::cleanPath(dataDir))
    , asker_(asker)
    , db_(std::make_unique<DbEngine>())
{
}

Workstation::~Workstation() = default;

RegisterChanges& Workstation::registerChanges()
{
    // The watch is set up only once, from the store and title folder current at the first call;
    // later changes to them do not move it through here.
    if (!registerChanges_) {
        registerChanges_ = std::make_unique<RegisterChanges>();
        registerChanges_->watch(currentSetup().Path_ChartGrp(), Setup(40));
        registerChanges_->watchFolder(globals.Title_Path);
    }
    return *registerChanges_;
}

QString Workstation::dataFile(const QString& relative) const
{
    return QDir(dataDir_).filePath(relative);
}

qint64 Workstation::pictureMemoryLimit() const
{
    const QSettings settings(dataFile(QStringLiteral("ini/capture.ini")), QSettings::IniFormat);
    bool valid = false;
    const qint64 megabytes = settings.value(QStringLiteral("Pictures/MemoryLimitMB")).toLongLong(&valid);
    // Megabytes are shifted into bytes, so 256 gives 268435456. A missing, non-numeric, zero or
    // negative value gives the default.
    return valid && megabytes > 0 ? megabytes << 20 : kDefaultPictureMemoryLimit;
}

QString Workstation::setupPath(int store) const
{
    return dataFile(store == 1 ? QStringLiteral("setup.mdb") : QStringLiteral("setup%1.mdb").arg(store));
}

void Workstation::Setup_Init()
{
    // The current store goes back to 1 and all old stores are dropped before anything is loaded.
    program.Cur_SetupNo = 1;
    for (auto& store : SetupStores)
        store.reset();

    auto first = std::make_unique<Class_Setup>(*db_, asker_);
    first->DbPath = setupPath(1);
    first->Load_In();
    // The count is capped at kMaxStores, so the loop below stays inside the array of kMaxStores +
    // 1 slots.
    globals.Setup_Count = qMin<qint16>(first->Setup_TotCount(), kMaxStores);
    // Read before first is moved into the array.
    const bool multiStore = first->Order_Search() && first->Loaded();
    SetupStores[1] = std::move(first);

    if (multiStore && globals.Setup_Count >= 2) {
        for (int i = 2; i <= globals.Setup_Count; ++i) {
            auto store = std::make_unique<Class_Setup>(*db_, asker_);
            store->DbPath = setupPath(i);
            store->Load_In();
            SetupStores[i] = std::move(store);
        }
    }
}

void Workstation::Pgm_Clear()
{
    program.Sel_ChtNo.clear();
    program.Sel_Name.clear();
    program.Call_Mode = 0;
    program.Sel_Ymd.clear();
}

Class_Setup& Workstation::currentSetup()
{
    const int number = program.Cur_SetupNo;
    // An out-of-range or unloaded store number falls back to store 1, creating an empty one when
    // needed.
    if (number < 1 || number > kMaxStores || !SetupStores[number]) {
        // Before Setup_Init every lookup reads empty, as an unloaded store does.
        if (!SetupStores[1])
            SetupStores[1] = std::make_unique<Class_Setup>(*db_, asker_);
        return *SetupStores[1];
    }
    return *SetupStores[number];
}

QString Workstation::Setup(int code)
{
    return currentSetup().Setup(code);
}

QString Workstation::List_Db_Path(int year, int department)
{
    const QString suffix = QString::number(year) + QStringLiteral(".mdb");
    // Store 1 when loaded; otherwise currentSetup() creates an empty one.
    Class_Setup& first = SetupStores[1] ? *SetupStores[1] : currentSetup();
    if (globals.Setup_Count >= 2 && department > 0) {
        for (int i = 1; i <= globals.Setup_Count && i <= kMaxStores; ++i) {
            if (!SetupStores[i])
                continue;
            bool ok = false;
            // The department is the first two characters of code 12, so "03 Ortho" matches
            // department 3. With fewer than two stores, or department 0, store 1's list folder is
            // used.
            const int storeDepartment = SetupStores[i]->Setup(12).left(2).toInt(&ok);
            if (ok && storeDepartment == department)
                return SetupStores[i]->Path_List() + suffix;
        }
    }
    return first.Path_List() + suffix;
}

bool Workstation::startUp()
{
    Setup_Init();
    globals.Title_Path = Setup(40);

    globals.CaptureRec = std::make_unique<Class_Capture>(*db_, asker_);
    globals.CaptureRec->setTableName(QStringLiteral("capture"));
    globals.CaptureRec->setIndexName(QStringLiteral("key"));

    // The first line of TitlePath.ini replaces the title folder only when it names an existing
    // folder holding at least one file; otherwise code 40 stays.
    QFile titlePathFile(dataFile(QStringLiteral("TitlePath.ini")));
    if (titlePathFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&titlePathFile);
        const QString folder = in.readLine();
        const QDir dir(folder);
        if (!folder.isEmpty() && dir.exists() && !dir.entryList(QDir::Files).isEmpty())
            globals.Title_Path = folder;
    }
    // storedSetupValue keeps code 498 as "YES" or a blank, so an exact match is enough.
    return Setup(498) == QLatin1String("YES");
}

} // namespace ortivue
