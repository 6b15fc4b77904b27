#pragma once

#include "platform/picture/Picture.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <memory>

namespace ortivue {

class Class_Capture;

// Truth values shared between windows keep the clinic programs' 16-bit form.
constexpr qint16 kTrue = -1;
constexpr qint16 kFalse = 0;
inline qint16 truth(bool value) { return value ? kTrue : kFalse; }

// What the user picked last in a picker, and who opened it.
struct ProgramState {
    QString Sel_ChtNo;
    QString Sel_Name;
    qint16 Call_Mode = 0; // 9: the capture window asked; 0: the comparison board
    QString Sel_Ymd;      // YYYYMMDD or "[전체]"
    qint16 Cur_SetupNo = 1;
};

// The capture window's patient and its slots. Cell 0 is the large working view,
// cells 1 to 20 the thumbnail slots.
struct CaptureState {
    static constexpr int kSlots = 21;

    std::array<qint16, kSlots> Pic_Sel{};
    std::array<QString, kSlots> Pic_Nm;
    std::array<QString, kSlots> Pic_Mm;
    std::array<qint16, kSlots> Pic_No{};
    std::array<QString, kSlots> Pic_Sub;
    std::array<QString, kSlots> Pic_Title;
    std::array<qint16, kSlots> Pic_In{};
    std::array<QString, kSlots> Pic_Ymd;
    qint16 Cur_Slot = 0;
    QString Cur_ChtNo;
    QString Cur_Name;
    QString Cur_Ymd;
    // The picture each slot held when its row was committed; a slot whose picture is still
    // that one is not filed again.
    std::array<Picture, kSlots> filedPicture;
    // The day a camera, the scanner or an ORBScan import gave the slot its picture; null for
    // every other picture (called back, loaded from files, dropped).
    std::array<QDate, kSlots> takenOn;
    // The teeth the slot's picture shows, as FDI numbers; filed with the picture.
    std::array<QList<int>, kSlots> teeth;
    // Millimetres per pixel the camera that took the slot's picture states for its size;
    // 0 for none. Filed as the picture's calibration when it has none of its own.
    std::array<double, kSlots> devicePixelMm{};

    // Empties a slot's data; its picture number stays, because the register row may
    // still need it (a deleted row is marked with -1 by its deleter).
    void clearSlot(int slot);
    // A new picture (frame, scan, import, drop) came into a slot: it is no register
    // picture, so it takes over nothing of the slot's earlier name, number, titles or memo.
    void newPictureIn(int slot);
    // The opinion memo and small title of a slot. A change makes a filed picture's rows
    // stale, so the next filing writes them again.
    void setOpinion(int slot, const QString& memo, const QString& smallTitle);
    // The register key of slot `slot`: Cur_Ymd "^" Cur_ChtNo "^" Pic_No.
    QString registerKey(int slot) const;
};

struct CaptureOptions {
    qint16 Live_On = kFalse;
};

// The single globals shared by the windows. Arrays keep the 1-based numbering of
// their users; cell 0 is unused where the numbering starts at 1.
struct GlobalModule {
    GlobalModule();
    ~GlobalModule();
    GlobalModule(const GlobalModule&) = delete;
    GlobalModule& operator=(const GlobalModule&) = delete;

    qint16 Setup_Count = 1;
    QString Title_Path;
    std::unique_ptr<Class_Capture> CaptureRec;
    qint16 Open_Mode = 0; // 0 capture (live camera), 1 scan
    qint16 BoardSetup_On = kFalse;
    qint16 CaptureWin_On = kFalse;
    qint16 PicShow_Count = 0;
    std::array<qint16, 5> Sel_Order{};  // 1..4, oldest first, 0 = free
    std::array<qint16, 21> Cmp_Sel{};   // 1..20
    std::array<QString, 21> Cmp_Nm;     // 1..20
    qint16 BookMark_Open = kFalse;
    std::array<qint16, 10> BookMark_Sel{}; // 0..9
    qint16 PreviewZoomIndex = 3;           // 0..13, the print preview's zoom choice
};

} // namespace ortivue
