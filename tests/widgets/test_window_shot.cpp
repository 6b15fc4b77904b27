#include "support/TempFolder.h"
#include "widgets/WindowShot.h"

#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace ortivue;

namespace {

// A window with text, a button and a painted area, so that a picture of it is not one colour.
class Painted : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::darkCyan);
        painter.setPen(Qt::yellow);
        painter.drawEllipse(rect().adjusted(10, 10, -10, -10));
    }
};

QImage asRgb32(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class WindowShotTest : public QObject {
    Q_OBJECT
private slots:
    // The pixels read back from the shown window are those a fresh paint of it gives.
    void theShotIsWhatTheWindowPainted()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("촬영 창")));
        layout->addWidget(new QPushButton(QStringLiteral("저장")));
        auto* area = new Painted;
        area->setMinimumSize(200, 120);
        layout->addWidget(area);
        window.resize(320, 240);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();

        const QImage shot = asRgb32(windowShot(&window));
        QCOMPARE(shot.size(), window.size());
        QCOMPARE(shot, asRgb32(window.grab().toImage()));
        QCOMPARE(shot.pixelColor(area->geometry().topLeft() + QPoint(2, 2)), QColor(Qt::darkCyan));
    }

    // The file's format follows its name; both read back as the same picture.
    void theFileIsBmpWhenItsNameSaysSo()
    {
        test::TempFolder folder;
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter(&picture).fillRect(8, 8, 20, 20, Qt::red);
        const struct {
            const char* name;
            QByteArray format;
        } cases[] = {{"shot.png", "png"}, {"shot.bmp", "bmp"}, {"SHOT.BMP", "bmp"}, {"shot", "png"}};
        for (const auto& each : cases) {
            const QString path = folder.file(QString::fromLatin1(each.name));
            QVERIFY2(saveWindowShot(picture, path), each.name);
            QImageReader reader(path);
            reader.setDecideFormatFromContent(true);
            QCOMPARE(reader.format(), each.format);
            QCOMPARE(asRgb32(reader.read()), picture);
        }
        QVERIFY(!saveWindowShot(picture, folder.file("missing/shot.bmp")));
    }
};

QTEST_MAIN(WindowShotTest)
#include "test_window_shot.moc"
