#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QPixmap>
#include <functional>

class QAction;
class QMdiArea;
class QMdiSubWindow;

namespace ortivue {

class Workstation;

// The settings frame: user registration, camera device and image settings, and the
// way back to the work windows. Windows it switches to are reached through links,
// so an entry whose window is not built into the program stays disabled.
class MDI_Main : public QMainWindow {
    Q_OBJECT
public:
    struct Links {
        std::function<void()> showBoard;                // the comparison board
        std::function<void()> showCapture;              // the capture window; reads Open_Mode
        std::function<QWidget*(QWidget*)> makeLivePreview; // the live preview window, parented to the frame
        std::function<void(QWidget*)> runDeviceSettings;   // on the live preview window
        std::function<void(QWidget*)> runImageSettings;
        std::function<void(QWidget*, bool)> liveImage;
    };

    MDI_Main(Workstation& workstation, Links links, QWidget* parent = nullptr);
    ~MDI_Main() override;

    QMdiArea* mdiArea() const { return area_; }
    QWidget* livePreview() const { return livePreview_; }

    void Menu_W_User_Click();
    void Menu_W_Device_Click();
    void Menu_W_Image_Click();
    void Menu_W_End_Click();
    void Menu_W_P_Ortivue_Click();
    void Menu_W_P_Capture_Click();
    void Menu_W_P_Scan_Click();
    void Menu_W_P_Ardenta_Click();

    // Shows the live preview window once; a second call finds it open.
    void showLivePreview();
    void closeLivePreview();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    QAction* addEntry(QMenu* menu, const char* name, const QString& caption, void (MDI_Main::*handler)());

    Workstation& workstation_;
    Links links_;
    QMdiArea* area_;
    QWidget* livePreview_ = nullptr;
    QMdiSubWindow* livePreviewFrame_ = nullptr;
    QPointer<QMdiSubWindow> userSettingsFrame_;
    QPixmap background_;
};

} // namespace ortivue
