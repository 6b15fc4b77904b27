#pragma once

#include <QMap>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace ortivue {

class Workstation;
struct StationSettings;

// The user settings form: the clinic's identity, the database locations, the picture
// folder and the start-up switch of the current setup store.
class frmCaptureSetup : public QWidget {
    Q_OBJECT
public:
    explicit frmCaptureSetup(Workstation& workstation, QWidget* parent = nullptr);

    QLineEdit* textBox(int code) const { return textBoxes_.value(code); }
    QComboBox* list(int code) const { return lists_.value(code); }
    QCheckBox* startUpCheck() const { return startUpCheck_; }
    // This computer's own settings ("이 컴퓨터").
    QLineEdit* importFolderBox() const { return importFolderBox_; }
    QComboBox* waitingSourceList() const { return waitingSourceList_; }
    QLineEdit* ownPortBox() const { return ownPortBox_; }

    void okClicked();
    void cancelClicked();

Q_SIGNALS:
    void finished();

private:
    QWidget* groupHeader(const QString& caption);
    void fillFromStore();
    void addStationFields(QVBoxLayout* layout);
    bool readStationFields(StationSettings& settings);

    Workstation& workstation_;
    QMap<int, QLineEdit*> textBoxes_;
    QMap<int, QComboBox*> lists_;
    QList<int> textOrder_;
    QCheckBox* startUpCheck_ = nullptr;
    QLineEdit* importFolderBox_ = nullptr;
    QComboBox* waitingSourceList_ = nullptr;
    QLineEdit* ownPortBox_ = nullptr;
};

} // namespace ortivue
