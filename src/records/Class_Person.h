#pragma once

#include "workstation/RecordStore.h"

#include <QString>

#include <array>

namespace ortivue {

// One row of the clinic's patient table (table person, one row per chart number). The
// practice-management system owns the table; this object finds a patient by chart number,
// adds a minimal row for a new patient, and keeps every other column as it reads it.
class Class_Person : public RecordStore {
public:
    Class_Person(DbEngine& engine, Asker& asker);

    QString Rec_ChtNo() const { return text(Code); }
    void setRec_ChtNo(const QString& value) { setText(Code, value); }
    QString Rec_Ymd() const { return text(Ymd); }
    void setRec_Ymd(const QString& value) { setText(Ymd, value); }
    QString Rec_Name() const { return text(Name); }
    void setRec_Name(const QString& value) { setText(Name, value); }
    QString Rec_Id() const { return text(Id); }
    void setRec_Id(const QString& value) { setText(Id, value); }
    QString Rec_Tel() const { return text(Tel); }
    void setRec_Tel(const QString& value) { setText(Tel, value); }
    QString Rec_Post() const { return text(Post); }
    void setRec_Post(const QString& value) { setText(Post, value); }
    QString Rec_Addr1() const { return text(Addr1); }
    void setRec_Addr1(const QString& value) { setText(Addr1, value); }
    QString Rec_Addr2() const { return text(Addr2); }
    void setRec_Addr2(const QString& value) { setText(Addr2, value); }
    QString Rec_Mv() const { return text(Mv); }
    void setRec_Mv(const QString& value) { setText(Mv, value); }
    QString Rec_Mm() const { return text(Mm); }
    void setRec_Mm(const QString& value) { setText(Mm, value); }
    QString Rec_Pid() const { return text(Pid); }
    void setRec_Pid(const QString& value) { setText(Pid, value); }

    // The five health-insurance entries and the chart system's numbers, n = 1 to 5;
    // other entry numbers read empty or 0 and are not stored.
    qint16 Rec_Gb(int n) const { return number(gb_, n); }
    void setRec_Gb(int n, qint16 value) { setNumber(gb_, n, value); }
    QString Rec_JoHap_Ymd(int n) const { return entryText(JoHapYmd, n); }
    void setRec_JoHap_Ymd(int n, const QString& value) { setEntryText(JoHapYmd, n, value); }
    QString Rec_JoHap_Code(int n) const { return entryText(JoHapCode, n); }
    void setRec_JoHap_Code(int n, const QString& value) { setEntryText(JoHapCode, n, value); }
    QString Rec_JoHap_Name(int n) const { return entryText(JoHapName, n); }
    void setRec_JoHap_Name(int n, const QString& value) { setEntryText(JoHapName, n, value); }
    QString Rec_JoHap_Id(int n) const { return entryText(JoHapId, n); }
    void setRec_JoHap_Id(int n, const QString& value) { setEntryText(JoHapId, n, value); }
    QString Rec_JoHap_PNm(int n) const { return entryText(JoHapPNm, n); }
    void setRec_JoHap_PNm(int n, const QString& value) { setEntryText(JoHapPNm, n, value); }
    qint16 Rec_JoHap_Fm(int n) const { return number(fm_, n); }
    void setRec_JoHap_Fm(int n, qint16 value) { setNumber(fm_, n, value); }
    qint16 Rec_JoHap_Br(int n) const { return number(jhbr_, n); }
    void setRec_JoHap_Br(int n, qint16 value) { setNumber(jhbr_, n, value); }
    qint16 Rec_Tn(int n) const { return number(tn_, n); }
    void setRec_Tn(int n, qint16 value) { setNumber(tn_, n, value); }
    // tt1 to tt4 are cut to 10 bytes; tt5 is kept right-aligned in 10 characters.
    QString Rec_Tt(int n) const { return entryText(Tt, n); }
    void setRec_Tt(int n, const QString& value);

    void Clear();
    void Find();
    // Adds or replaces the row of chart number FindItem; asks whether to try again after each failure.
    bool Insert();
    // Adds the row of chart number FindItem unless another workstation added it first; the
    // look-up and the insert are one step per chart number. Asks whether to try again after
    // each failure. Finded tells whether the row was there already.
    bool InsertWhenMissing();
    bool Delete();

private:
    enum TextField { Code, Ymd, Name, Id, Tel, Post, Addr1, Addr2, Mv, Mm, Pid, TextFieldCount };
    enum EntryField { JoHapYmd, JoHapCode, JoHapName, JoHapId, JoHapPNm, Tt, EntryFieldCount };
    using Numbers = std::array<qint16, 5>;

    QString text(TextField field) const { return texts_[field].trimmed(); }
    void setText(TextField field, const QString& value);
    QString entryText(EntryField field, int n) const;
    void setEntryText(EntryField field, int n, const QString& value);
    static qint16 number(const Numbers& numbers, int n);
    static void setNumber(Numbers& numbers, int n, qint16 value);

    static QStringList columns();
    QVariantList values() const;
    bool Rec_Save();

    std::array<QString, TextFieldCount> texts_;
    std::array<std::array<QString, 5>, EntryFieldCount> entries_;
    Numbers gb_{};
    Numbers fm_{};
    Numbers jhbr_{};
    Numbers tn_{};
};

} // namespace ortivue
