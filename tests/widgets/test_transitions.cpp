/*
 * Checks paintTransition, which paints a numbered effect from an outgoing image to an incoming one
 * at a progress from 0 to 1. Each number from 1 to kTransitionCount must start exactly on the old
 * image, end exactly on the new one and show something else halfway. No two numbers may look
 * alike, and numbers outside that range must paint the new image at once.
 */
#include "widgets/Transitions.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTest>

using namespace ortivue;

namespace {

const QRect kArea(0, 0, 96, 64);

// Two patterned views, so that a moving view looks different from a still one.
QImage patterned(QRgb base, int stripe)
{
    // Different stripe widths and a blue ramp across x make the two images differ everywhere, so
    // shifted content differs from unshifted content.
    QImage image(kArea.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int shade = ((x / stripe + y / (stripe + 1)) % 2) * 60 + x + y;
            image.setPixel(x, y, qRgb(qRed(base) ^ shade, qGreen(base), qBlue(base) ^ (x * 2)));
        }
    return image;
}

QImage frame(int number, qreal progress)
{
    // Both images are static, so they are built once and shared by every frame call.
    static const QImage from = patterned(qRgb(20, 40, 200), 5);
    static const QImage to = patterned(qRgb(230, 180, 10), 7);
    QImage out(kArea.size(), QImage::Format_RGB32);
    // The magenta underneath shows up in the comparisons wherever the transition leaves a pixel
    // unpainted.
    out.fill(Qt::magenta);
    QPainter painter(&out);
    paintTransition(painter, kArea, from, to, number, progress);
    return out;
}

} // namespace

class TransitionsTest : public QObject {
    Q_OBJECT
private slots:
    void everyNumber_startsOnOldEndsOnNewAndMovesBetween_data()
    {
        QTest::addColumn<int>("number");
        for (int n = 1; n <= kTransitionCount; ++n)
            QTest::addRow("%d %s", n, qPrintable(transitionName(n))) << n;
    }
    void everyNumber_startsOnOldEndsOnNewAndMovesBetween()
    {
        QFETCH(int, number);
        QVERIFY(isAnimatedTransition(number));
        const QImage first = frame(number, 0.0);
        const QImage middle = frame(number, 0.5);
        const QImage last = frame(number, 1.0);
        QCOMPARE(first, patterned(qRgb(20, 40, 200), 5));
        QCOMPARE(last, patterned(qRgb(230, 180, 10), 7));
        QVERIFY(middle != first);
        QVERIFY(middle != last);
    }

    void numbersGiveDistinctEffects()
    {
        QHash<QByteArray, int> seen;
        for (int n = 1; n <= kTransitionCount; ++n) {
            QImage a = frame(n, 0.3);
            QImage b = frame(n, 0.7);
            const QByteArray signature = QByteArray(reinterpret_cast<const char*>(a.constBits()), a.sizeInBytes()) +
                                         QByteArray(reinterpret_cast<const char*>(b.constBits()), b.sizeInBytes());
            // Numbers start at 1, so the default 0 means that no earlier effect gave the same
            // pixels at 0.3 and 0.7.
            const int earlier = seen.value(signature, 0);
            QVERIFY2(earlier == 0, qPrintable(QStringLiteral("%1 looks like %2").arg(n).arg(earlier)));
            seen.insert(signature, n);
        }
    }

    void plainAndUnknownNumbersAreNotAnimated_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -3;
        QTest::newRow("past the last") << kTransitionCount + 1;
    }
    void plainAndUnknownNumbersAreNotAnimated()
    {
        QFETCH(int, number);
        QVERIFY(!isAnimatedTransition(number));
        // Even at progress 0, these numbers already show the new image.
        QCOMPARE(frame(number, 0.0), patterned(qRgb(230, 180, 10), 7));
    }
};

QTEST_MAIN(TransitionsTest)
#include "test_transitions.moc"
