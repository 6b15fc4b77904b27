// The yardstick of the start-up benchmark: the least a Qt Widgets program does to show a
// window of the workstation's size and save what it painted. It starts the same way the
// workstation does (QApplication on the same platform), shows an empty window, grabs it
// once it is on screen, writes the file as the workstation writes its screenshot (PNG, or
// BMP when FILE ends in .bmp) and ends.
//   startup_empty_window WIDTH HEIGHT FILE
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <utility>

// The window's picture is taken as the workstation takes its screenshot: once the platform
// has exposed (and so painted) the window; on the offscreen platform the backing store as
// that paint left it, elsewhere the window painted once more.
class ExposeWatch : public QObject {
public:
    ExposeWatch(QWindow* handle, std::function<void()> then)
        : QObject(handle)
        , then_(std::move(then))
    {
        handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose)
            QTimer::singleShot(0, this, [this, watched] {
                if (then_ && static_cast<QWindow*>(watched)->isExposed())
                    std::exchange(then_, nullptr)();
            });
        return false;
    }

private:
    std::function<void()> then_;
};

static QImage shot(QWidget& window)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        const QWindow* handle = window.windowHandle();
        if (handle && handle->isExposed() && handle->screen()) {
            const QPixmap painted = handle->screen()->grabWindow(handle->winId());
            if (painted.size() == window.size() * window.devicePixelRatio())
                return painted.toImage();
        }
    }
    return window.grab().toImage();
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: startup_empty_window WIDTH HEIGHT FILE\n");
        return 2;
    }
    QWidget window;
    window.resize(arguments.at(1).toInt(), arguments.at(2).toInt());
    window.show();
    const QString path = arguments.at(3);
    const char* format = path.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive) ? "BMP" : "PNG";
    const auto save = [&window, path, format] {
        QCoreApplication::exit(shot(window).save(path, format) ? 0 : 1);
    };
    QTimer::singleShot(0, &window, [&window, save] {
        if (window.windowHandle()->isExposed())
            save();
        else
            new ExposeWatch(window.windowHandle(), save);
    });
    return app.exec();
}
