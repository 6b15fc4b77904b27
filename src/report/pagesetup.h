#pragma once

#include <QDialog>
#include <array>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace ortivue {

class Asker;
class Sheet;
class SheetPreviewView;

// "Setup": the sheet's margins (inches) and orientation, and the preview's zoom.
class pagesetup : public QDialog {
    Q_OBJECT

public:
    // `preview` is the preview whose zoom "OK" applies; none when no preview is open.
    pagesetup(Sheet* SourceSpread, qint16& zoomIndex, SheetPreviewView* preview, Asker& asker,
              QWidget* parent = nullptr);
    ~pagesetup() override;

    std::array<QRadioButton*, 2> porientation{};
    std::array<QLineEdit*, 4> pagemargin{}; // left, right, top, bottom
    QComboBox* Combo1 = nullptr;

public slots:
    void accept() override;

private:
    Sheet* SourceSpread;
    qint16& zoomIndex_;
    SheetPreviewView* preview_;
    Asker& asker_;
};

} // namespace ortivue
