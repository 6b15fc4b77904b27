#pragma once

#include "workstation/Workstation.h"
#include "platform/ask/ScriptedAsker.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QList>
#include <QPair>

#include <memory>

namespace ortivue::test {

// A clinic on one backend: a data folder with setup.mdb whose codes point at a fresh register,
// patient table and waiting-list stem of the backend, and a picture folder; the workstation
// started up over it.
class ClinicFixture {
public:
    // `extraSetup` rows are added to (or replace) the defaults.
    explicit ClinicFixture(Backend backend, const QList<QPair<int, QString>>& extraSetup = {});

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }

    Workstation& workstation() { return *workstation_; }
    ScriptedAsker& asker() { return asker_; }
    QString registerLocation() const { return register_; }
    QString personLocation() const { return person_; }
    QString listStem() const { return listStem_; }
    QString pictureFolder() const { return data_.file(QStringLiteral("pictures")); }
    QString dataDir() const { return data_.path(); }
    TestDatabase& database() { return database_; }

    // Makes the waiting-list database of `year` for a list stem and gives its location.
    QString createWaitingList(const QString& stem, int year);

    // Another program's view of the register and of the patient table.
    OtherProgram& registerTable();
    OtherProgram& personTable();

private:
    TestDatabase database_;
    TempFolder data_;
    ScriptedAsker asker_;
    std::unique_ptr<Workstation> workstation_;
    QString register_;
    QString person_;
    QString listStem_;
    QString error_;
    QStringList createdPostgres_;
    std::unique_ptr<OtherProgram> registerView_;
    std::unique_ptr<OtherProgram> personView_;

public:
    ~ClinicFixture();
};

} // namespace ortivue::test

// Declares `name`, a fresh clinic on the data row's backend; `backend` stays in scope.
#define ORTIVUE_FRESH_CLINIC(name)                                                               \
    QFETCH(ortivue::test::Backend, backend);                                                      \
    ORTIVUE_REQUIRE_BACKEND(backend);                                                             \
    ortivue::test::ClinicFixture name(backend);                                                   \
    QVERIFY2(name.ok(), qPrintable(name.error()))
