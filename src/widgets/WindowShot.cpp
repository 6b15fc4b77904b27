#include "widgets/WindowShot.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace ortivue {

namespace {

// Watches a window until the platform has exposed it; its expose event paints the window
// and hands the pixels to the screen before the queued call to `then` runs.
class ExposeWatch : public QObject {
public:
    ExposeWatch(QWidget* window, std::function<void()> then)
        : QObject(window)
        , window_(window)
        , then_(std::move(then))
    {
        window->windowHandle()->installEventFilter(this);
        // A platform that never exposes the window (none should) still gets its picture,
        // painted for the purpose.
        QTimer::singleShot(2000, this, [this] { finish(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose)
            QTimer::singleShot(0, this, [this] {
                if (window_->windowHandle() && window_->windowHandle()->isExposed())
                    finish();
            });
        return false;
    }

private:
    void finish()
    {
        if (done_)
            return;
        done_ = true;
        const std::function<void()> then = then_;
        deleteLater();
        then();
    }

    QWidget* window_;
    std::function<void()> then_;
    bool done_ = false;
};

} // namespace

void whenExposed(QWidget* window, std::function<void()> then)
{
    const QWindow* handle = window->windowHandle();
    if (!handle || handle->isExposed()) {
        then();
        return;
    }
    new ExposeWatch(window, std::move(then));
}

QImage windowShot(QWidget* window)
{
    // QWidget::grab paints every widget of the window a second time; the offscreen
    // platform's screen hands back the pixels the window's paint left, for a copy.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        const QWindow* handle = window->windowHandle();
        if (handle && handle->isExposed() && handle->screen()) {
            const QPixmap painted = handle->screen()->grabWindow(handle->winId());
            if (painted.size() == window->size() * window->devicePixelRatio())
                return painted.toImage();
        }
    }
    return window->grab().toImage();
}

bool saveWindowShot(const QImage& shot, const QString& path)
{
    const bool bmp = path.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive);
    return shot.save(path, bmp ? "BMP" : "PNG");
}

} // namespace ortivue
