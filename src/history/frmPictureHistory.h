#pragma once

#include "history/HistoryQueries.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace ortivue {

class Sheet;
class Workstation;

// "그림 이력": the kept versions of one picture with small previews, the patient's pictures
// in the recycle area and the patient's audit lines in date order. "복원" brings back the
// chosen version or recycled picture; the history prints through the print preview. Every
// rule is in the history core; this window only lists and hands on.
class frmPictureHistory : public QDialog {
    Q_OBJECT
public:
    struct Links {
        // The print preview, modal, with the chart number the PDF is named after. Unset: no printing.
        std::function<void(Sheet& sheet, const QString& chartNo)> printPreview;
    };

    // `picturePath` may be empty: then only the patient's recycle area and audit lines show.
    frmPictureHistory(Workstation& workstation, QString chartNo, QString picturePath, Links links,
                      QWidget* parent = nullptr);

    QTableWidget* versionTable() const { return versionTable_; }
    QTableWidget* recycledTable() const { return recycledTable_; }
    QTableWidget* auditTable() const { return auditTable_; }
    QPushButton* restoreButton() const { return restoreButton_; }
    QPushButton* emptyButton() const { return emptyButton_; }
    QPushButton* printButton() const { return printButton_; }

    // Lists everything again from the register.
    void refresh();
    // Restores the selected version or recycled picture.
    void restoreSelected();
    // Asks how old the recycled pictures must be, then empties the recycle area of them.
    void emptyRecycleArea();
    void print();
    Sheet historySheet() const;

private:
    void fillVersions();
    void fillRecycled();
    void fillAudit();

    Workstation& workstation_;
    QString chartNo_;
    QString picturePath_;
    Links links_;
    QList<PictureVersionItem> versions_;
    QList<RecycledItem> recycled_;
    QList<AuditItem> audit_;
    QLabel* heading_ = nullptr;
    QTableWidget* versionTable_ = nullptr;
    QTableWidget* recycledTable_ = nullptr;
    QTableWidget* auditTable_ = nullptr;
    QPushButton* restoreButton_ = nullptr;
    QPushButton* emptyButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
};

} // namespace ortivue
