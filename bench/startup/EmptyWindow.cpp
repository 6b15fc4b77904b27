// The yardstick of the start-up benchmark: the least a Qt Widgets program does to show a
// window of the workstation's size and save what it painted. It starts the same way the
// workstation does (QApplication on the same platform), shows an empty window, grabs it
// once it is on screen, writes the file as the workstation writes its screenshot (PNG, or
// BMP when FILE ends in .bmp) and ends.
//   startup_empty_window WIDTH HEIGHT FILE
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>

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
    QTimer::singleShot(0, &window, [&window, path, format] {
        QCoreApplication::exit(window.grab().toImage().save(path, format) ? 0 : 1);
    });
    return app.exec();
}
