#pragma once

#include "workstation/ProgramRecords.h"

#include <QSet>
#include <QString>
#include <array>
#include <memory>

namespace ortivue {

class Asker;
class Class_Setup;
class DbEngine;
class RegisterChanges;

// Everything the program shares between its windows, in one object: main() makes
// one, a test makes its own. Nothing else in the program is global.
class Workstation {
public:
    static constexpr int kMaxStores = 10;

    // `dataDir` plays the application folder: setup databases, TitlePath.ini, ini/,
    // background/, camera profiles and report forms live there.
    Workstation(const QString& dataDir, Asker& asker);
    ~Workstation();
    Workstation(const Workstation&) = delete;
    Workstation& operator=(const Workstation&) = delete;

    const QString& dataDir() const { return dataDir_; }
    // A file or folder under the data folder.
    QString dataFile(const QString& relative) const;
    Asker& asker() { return asker_; }

    // How much memory one decoded picture may take: the key "Pictures/MemoryLimitMB" of
    // ini/capture.ini, else room for a 50-megapixel picture. Larger pictures are refused
    // before they are read.
    qint64 pictureMemoryLimit() const;
    DbEngine& db() { return *db_; }
    // The notices of changed pictures for this workstation's register, picture folder and
    // title folder; the watch begins at the first call, after start-up.
    RegisterChanges& registerChanges();

    ProgramState program;
    CaptureState capture;
    CaptureOptions captureOptions;
    GlobalModule globals;
    // Picture files the user was told had changed since they were filed: told once a session.
    QSet<QString> picturesToldChanged;
    // Picture files whose damaged recipe the user was told was shown clamped: told once a session.
    QSet<QString> recipesToldDamaged;
    // Preview folders the user was told cannot be written: told once a session.
    QSet<QString> previewFoldersToldUnwritable;
    std::array<std::unique_ptr<Class_Setup>, kMaxStores + 1> SetupStores; // 1..10

    // Creates and loads the setup stores: setup.mdb, and setup2 to setupN when the
    // first store switches the multi-store mode on.
    void Setup_Init();
    void Pgm_Clear();

    // The current store (always store 1); an empty store before Setup_Init.
    Class_Setup& currentSetup();
    QString Setup(int code);

    // The waiting-list database of `year` for department number `department`.
    QString List_Db_Path(int year, int department);

    // Start-up after the single-instance check: stores, title folder, register
    // object. Answers whether the capture window (code 498 "YES") opens first.
    bool startUp();

private:
    QString setupPath(int store) const;

    QString dataDir_;
    Asker& asker_;
    std::unique_ptr<DbEngine> db_;
    std::unique_ptr<RegisterChanges> registerChanges_;
};

} // namespace ortivue
