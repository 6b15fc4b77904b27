#pragma once

#include "viewer/TitleLibrary.h"

#include <QSet>
#include <QWidget>
#include <functional>

class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace ortivue {

class PictureBox;
class PreviewMaker;
class TitleListIcons;
class Workstation;

// The title window: the title tree, the pictures filed under the clicked small title, a
// preview, the title menu, and loading every listed picture onto the board or into the
// capture window. The rules are TitleLibrary; this window shows them.
class frmDentalTitle : public QWidget {
    Q_OBJECT
public:
    struct Links {
        std::function<void(const QStringList& entries)> loadOntoBoard;   // Call_Mode 0
        std::function<void(const QStringList& entries)> loadIntoCapture; // Call_Mode 9
        // Opens the attach window modally for Sel_Name, then the title window again, which
        // delivers where this one did (`fromCapture`: into the capture window).
        std::function<void(bool fromCapture)> attachSmallTitle;
    };

    frmDentalTitle(Workstation& workstation, Links links, QWidget* parent = nullptr);
    ~frmDentalTitle() override;

    QTreeWidget* SelectTree() const { return SelectTree_; }
    QListWidget* List1() const { return List1_; }
    PictureBox* Capture_Lead() const { return Capture_Lead_; }
    // Makes the stored previews the preview box and the list's icons ask for.
    PreviewMaker& previews() const { return *previews_; }
    // The pictures shown beside List1's entries.
    TitleListIcons& listIcons() const { return *listIcons_; }
    QMenu* TitleMenu() const { return TitleMenu_; }
    QAction* MenuLargeIn() const { return MenuLargeIn_; }
    QAction* MenuSmallin() const { return MenuSmallin_; }
    QAction* MenuLargeDel() const { return MenuLargeDel_; }
    QAction* MenuSmallDel() const { return MenuSmallDel_; }
    QAction* MenuSmallGo() const { return MenuSmallGo_; }
    QPushButton* loadAllButton() const { return loadAll_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* loadSelectedButton() const { return loadSelected_; }
    QString selectedTitle() const { return selectedTitle_; }

    void fillTree();
    // A node clicked with `button`: lists its pictures; the right button also opens the menu.
    void nodeClicked(QTreeWidgetItem* item, Qt::MouseButton button);
    void loadAll();
    // Where "모두 불러 오기" delivers: the capture window or the board. Taken from Call_Mode
    // when the window is shown for a caller, since other dialogs clear Call_Mode meanwhile.
    void setOpenedFromCapture(bool fromCapture) { openedFromCapture_ = fromCapture; }
    bool openedFromCapture() const { return openedFromCapture_; }
    // Opens the window at a small title: the tree unfolded, its pictures listed and the
    // first one previewed. An unknown name changes nothing.
    void openSmallTitle(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenu();
    void popUpMenu(bool onNode, bool smallTitle);
    void previewEntry(QListWidgetItem* item);
    void runMenu(bool changed);
    void attach();
    // Lists the open small title's pictures again after pictures were filed, replaced or
    // deleted anywhere; the entry in view and the entries the user took off stay as they were.
    void refreshAfterChange();

    Workstation& workstation_;
    Links links_;
    TitleLibrary library_;
    Qt::MouseButton pressedButton_ = Qt::NoButton;
    QString selectedTitle_;
    QSet<QString> takenOff_; // entries of the open small title that the user removed from the list
    bool openedFromCapture_ = false;

    QTreeWidget* SelectTree_ = nullptr;
    QListWidget* List1_ = nullptr;
    PictureBox* Capture_Lead_ = nullptr;
    PreviewMaker* previews_ = nullptr; // of the files the preview box and the list's icons show
    TitleListIcons* listIcons_ = nullptr;
    QMenu* TitleMenu_ = nullptr;
    QAction* MenuLargeIn_ = nullptr;
    QAction* MenuSmallin_ = nullptr;
    QAction* MenuLargeDel_ = nullptr;
    QAction* MenuSmallDel_ = nullptr;
    QAction* MenuSmallGo_ = nullptr;
    QPushButton* loadAll_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* loadSelected_ = nullptr;
};

} // namespace ortivue
