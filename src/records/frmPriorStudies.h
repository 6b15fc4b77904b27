#pragma once

#include "platform/dicom/DicomStudyQuery.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace ortivue {

class Workstation;

// "이전 검사 불러오기": a patient's studies in the clinic's archive (date, time, modality,
// description, picture count), and the chosen ones fetched into the local cache and handed
// on for comparison. The archive is asked beside the window, which stays free; a study
// that does not come whole is named and handed on not at all.
class frmPriorStudies : public QDialog {
    Q_OBJECT
public:
    // Receives the objects of the studies that came whole, in the order chosen.
    using Deliver = std::function<void(const QStringList& files)>;

    frmPriorStudies(Workstation& workstation, const QString& chartNo, Deliver deliver, QWidget* parent = nullptr);

    QTableWidget* studyGrid() const { return grid_; }
    QPushButton* fetchButton() const { return fetchButton_; }
    QLabel* statusLabel() const { return status_; }
    const QList<ArchiveStudy>& studies() const { return studies_; }

    // Fetches the studies of the selected rows.
    void fetchSelected();

signals:
    void studiesListed();
    void fetchEnded();

private:
    void listStudies();
    void showStudies(const QList<ArchiveStudy>& studies, const QString& error);

    Workstation& workstation_;
    QString chartNo_;
    Deliver deliver_;
    QList<ArchiveStudy> studies_;
    QTableWidget* grid_ = nullptr;
    QPushButton* fetchButton_ = nullptr;
    QLabel* status_ = nullptr;
    bool busy_ = false;
};

} // namespace ortivue
