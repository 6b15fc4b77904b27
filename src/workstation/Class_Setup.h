#pragma once

#include <QString>
#include <array>

namespace ortivue {

class Asker;
class DbEngine;

// One setup database read into memory: the clinic's settings by number (1..500) and
// the database locations copied out of their codes.
class Class_Setup {
public:
    static constexpr int kMaxCode = 500;

    Class_Setup(DbEngine& engine, Asker& asker);

    QString DbPath;

    // Reads the setup table at DbPath. A database or table that cannot be read is
    // reported once and leaves the store empty with Loaded() false.
    void Load_In();
    void Clear();

    // The value of `code`, trimmed; empty for codes without a row or out of range.
    QString Setup(int code) const;
    // Changes the value in memory only.
    void setSetup(int code, const QString& value);

    bool Loaded() const { return loaded_; }
    bool Order_Search() const { return orderSearch_; }
    qint16 Setup_TotCount() const { return totCount_; }
    qint16 SetupNo() const { return setupNo_; }

    // Database locations that this workstation and the clinic's other programs read.
    QString Path_Post() const { return Setup(20); }
    QString Path_JoHap() const { return Setup(21); }
    QString Path_Dis() const { return Setup(22); }
    QString Path_Medi() const { return Setup(23); }
    QString Path_Holiday() const { return Setup(24); }
    QString Path_Select() const { return Setup(25); }
    QString Path_Person() const { return Setup(26); }
    QString Path_Reserve() const { return Setup(27); }
    QString Path_List() const { return Setup(28); }
    QString Path_IpInf() const { return Setup(29); }
    QString Path_Chart() const { return Setup(30); }
    QString Path_History() const { return Setup(31); }
    QString Path_ChartGrp() const { return Setup(32); }
    QString Path_Mast() const { return Setup(33); }
    QString Path_Routine() const { return Setup(34); }
    QString Path_Err() const { return Setup(36); }
    QString Path_Lab() const { return Setup(37); }
    QString Path_LabEtc() const { return Setup(38); }
    QString Path_Bang() const { return Setup(39); }
    QString Path_Vac() const { return Setup(44); }
    QString Path_Pic() const { return Setup(45); }
    QString Path_Misu() const { return Setup(46); }
    QString Path_Diagnose() const { return Setup(49); }
    QString Path_XRAY() const { return Setup(73); }
    QString Path_Physic() const { return Setup(74); }
    QString Path_Cast() const { return Setup(75); }
    QString Path_Delivery() const { return Setup(271); }
    QString Path_DayAsk() const { return Setup(351); }
    QString Path_Month() const { return Setup(352); }
    // No code fills these two; they stay empty for the programs that expect them.
    QString Path_Family() const { return {}; }
    QString Path_Ask() const { return {}; }

    // The store number a setup file name carries: "setup.mdb" 1, "setup7.mdb" 7;
    // `current` when the name says nothing.
    static qint16 storeNumberFromPath(const QString& path, qint16 current);

private:
    void holdValue(int code, const QString& trimmedValue);

    DbEngine& engine_;
    Asker& asker_;
    std::array<QString, kMaxCode + 1> values_;
    bool loaded_ = false;
    bool orderSearch_ = false;
    qint16 totCount_ = 1;
    qint16 setupNo_ = 1;
};

} // namespace ortivue
