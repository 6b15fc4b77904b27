#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace ortivue {

class CaptureSlotAccess;
class PreviewMaker;
class Workstation;

// The visit picker: the user picks a patient by chart number and one of the dates on which
// pictures were filed, previews and prunes them, and loads the visit into the capture window
// for editing or into the bookmark window for comparison. Shown without waiting, above the
// other windows.
class frmChtNoSer : public QDialog {
    Q_OBJECT
public:
    // Shows the bookmark window and runs its search over Sel_ChtNo and Sel_Ymd.
    using BookmarkSearch = std::function<void()>;

    frmChtNoSer(Workstation& workstation, CaptureSlotAccess& captureSlots, QWidget* parent = nullptr);
    // Without capture slots (opened by the board) a visit only goes to the bookmark window;
    // an unset `searchBookmarks` leaves only the edit load.
    frmChtNoSer(Workstation& workstation, CaptureSlotAccess* captureSlots, BookmarkSearch searchBookmarks,
                QWidget* parent = nullptr);

    bool hasCaptureSlots() const { return captureSlots_ != nullptr; }
    // Opened by the capture window (Call_Mode 9 when made): only then is the user asked
    // whether the visit goes to the bookmark window. Kept apart from Call_Mode, which other
    // dialogs clear while this one stays open.
    void setOpenedFromCapture(bool fromCapture) { openedFromCapture_ = fromCapture; }
    // The history window of a patient's picture file (or of the patient alone, with an empty
    // path). Unset leaves "그림 이력" off.
    using HistoryOpener = std::function<void(const QString& chartNo, const QString& picturePath)>;
    void setShowPictureHistory(HistoryOpener opener);
    // "이전 검사 불러오기": the patient's earlier studies in the clinic's archive.
    using PriorStudiesOpener = std::function<void(const QString& chartNo)>;
    void setShowPriorStudies(PriorStudiesOpener opener);
    QPushButton* priorStudiesButton() const { return priorStudiesButton_; }
    void showPriorStudies();
    QPushButton* historyButton() const { return historyButton_; }
    // The first selected picture's history, or the patient's when none is selected.
    void showHistory();

    QLineEdit* chartNoBox() const { return chartNoBox_; }
    QLabel* patientPanel() const { return patientPanel_; }
    QTableWidget* dateGrid() const { return dateGrid_; }
    QListWidget* pictureList() const { return pictureList_; }
    QLabel* preview() const { return preview_; }
    // Makes the stored previews the preview box asks for; tells of a folder that cannot take them.
    PreviewMaker& previews() const { return *previews_; }
    // The keypad key with that caption.
    QPushButton* key(const QString& caption) const;

    QString chartNo() const;
    void listDates();
    void listPictures(int row);
    void deleteVisit();
    void deletePicture();
    void handOver();
    // Sends the chosen visit, or the pictures picked in its list, to the clinic's DICOM archive.
    void sendToArchive();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keyClicked(const QString& caption);
    void showPreview();
    QString currentDateRow() const;
    // Lists the dates and pictures again after pictures of `changed` were filed, replaced or
    // deleted anywhere, keeping the chosen date and the picked pictures.
    void refreshAfterChange(const QString& changed);
    void listDatesOf(const QString& number);
    void listPicturesOf(int row, const QString& number);

    Workstation& workstation_;
    CaptureSlotAccess* captureSlots_;
    BookmarkSearch searchBookmarks_;
    bool openedFromCapture_;
    QLineEdit* chartNoBox_;
    QLabel* patientPanel_;
    QTableWidget* dateGrid_;
    QListWidget* pictureList_;
    QLabel* preview_;
    PreviewMaker* previews_;
    QList<QPushButton*> keys_;
    QPushButton* historyButton_ = nullptr;
    HistoryOpener showPictureHistory_;
    QPushButton* priorStudiesButton_ = nullptr;
    PriorStudiesOpener showPriorStudies_;
    QString listedChartNo_; // whose dates the grid shows
};

} // namespace ortivue
