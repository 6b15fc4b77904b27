#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace ortivue {

class Workstation;
struct PersonRow;

// The patient index "신상색인": finds patients by name or chart number and hands the one the
// user picks back through Sel_ChtNo and Sel_Name. Opened modally.
class frmPersonSearch : public QDialog {
    Q_OBJECT
public:
    explicit frmPersonSearch(Workstation& workstation, QWidget* parent = nullptr);

    QLineEdit* nameBox() const { return nameBox_; }
    QLineEdit* chartNoBox() const { return chartNoBox_; }
    QCheckBox* similarCheck() const { return similarCheck_; }
    QTableWidget* resultGrid() const { return grid_; }
    QProgressBar* gauge() const { return gauge_; }

    // The chart number typed into the masked box.
    QString typedChartNo() const;

    void nameSearch();
    void chartNoSearch();
    void pick(int row);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearGrid();
    void showRows(const QList<PersonRow>& rows);
    QString settingsPath() const;

    Workstation& workstation_;
    QLineEdit* nameBox_;
    QLineEdit* chartNoBox_;
    QCheckBox* similarCheck_;
    QPushButton* closeButton_;
    QProgressBar* gauge_;
    QTableWidget* grid_;
};

// The chart number typed into a box masked as six characters, a hyphen and seven characters.
QString chartNoFromMaskedBox(const QLineEdit* box);

} // namespace ortivue
