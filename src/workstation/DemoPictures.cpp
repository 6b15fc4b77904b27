/*
 * Draws intra-oral pictures for a few demo patients and files each one in the picture register.
 * writeDemoPictures loops over patients, then the visits in kVisits, then each picture of a visit.
 * Each picture is drawn by drawMouth, saved as a JPEG file in the picture folder and added as a
 * register row. All rows share one transaction, committed at the end.
 */
#include "workstation/DemoPictures.h"

#include "platform/db/DbEngine.h"
#include "workstation/TextWidth.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace ortivue {

namespace {

constexpr QSize kPictureSize(1280, 960);

struct Visit {
    int daysAgo;
    int pictures;
    const char* large;
    const char* small;
};

// Each patient comes back a few times; the first three patients give 24 pictures.
constexpr Visit kVisits[] = {
    {180, 4, "교정", "교정전"},
    {30, 4, "교정", "교정후"},
};

// An intra-oral view drawn from scratch: gums, an arch of teeth, the view's name.
QImage drawMouth(int patient, int visit, int view, const QString& caption)
{
    QImage image(kPictureSize, QImage::Format_RGB888);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF middle(image.width() / 2.0, image.height() / 2.0);
    QRadialGradient background(middle, image.width() * 0.7);
    // The hue depends on the patient, so each patient's pictures differ in colour: patient 0 gets
    // 330, 1 gets 10 and 2 gets 50.
    background.setColorAt(0, QColor::fromHsv((patient * 40 + 330) % 360, 120, 150));
    background.setColorAt(1, QColor::fromHsv((patient * 40 + 330) % 360, 160, 40));
    painter.fillRect(image.rect(), background);

    // The upper jaw's arch opens downwards, the lower one's upwards; side views tilt it.
    const bool upper = view % 2 == 0;
    painter.translate(middle);
    // Views 0 and 1 tilt one way and 2 and 3 the other, by 8 degrees on the first visit and 12 on
    // the second.
    painter.rotate((view / 2 == 0 ? -1 : 1) * (8 + 4 * visit));
    // Mirroring vertically turns the arch of the odd views into the lower jaw.
    painter.scale(1, upper ? 1 : -1);
    painter.setPen(QPen(QColor(150, 40, 60), 40, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(-420, -300, 840, 700), 20 * 16, 140 * 16);
    const int teeth = 14;
    for (int k = 0; k < teeth; ++k) {
        // Each of the 14 teeth sits in the middle of its share of the 20 to 160 degree arc, so
        // tooth 0 is at 25 degrees.
        const double angle = (20 + 140.0 * (k + 0.5) / teeth) * M_PI / 180;
        const QPointF at(420 * std::cos(angle), -350 * std::sin(angle) + 50);
        const double size = 46 + 22 * std::sin(angle); // the front teeth are the larger ones
        painter.save();
        painter.translate(at);
        painter.rotate(90 - angle * 180 / M_PI);
        painter.setPen(QPen(QColor(120, 110, 90), 3));
        // Second-visit teeth are slightly darker: 239, 236, 225 against 245, 240, 225.
        painter.setBrush(QColor(245 - visit * 6, 240 - visit * 4, 225));
        painter.drawRoundedRect(QRectF(-size / 2, -size * 0.7, size, size * 1.4), 16, 16);
        painter.restore();
    }
    // Text needs the fonts of a running GUI application; without one the picture has none.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return image;
    // The caption is drawn without the arch's rotation and mirroring, along the bottom edge.
    painter.resetTransform();
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(44);
    painter.setFont(font);
    painter.drawText(QRectF(30, image.height() - 90, image.width() - 60, 70), Qt::AlignLeft | Qt::AlignVCenter,
                     caption);
    return image;
}

const QString insertRow =
    QStringLiteral("insert into capture (\"key\", code, ymd, picno, picnm, picmm, tn1, tn2, tn3, tt1, tt2, tt3) "
                   "values (?, ?, ?, ?, ?, ' ', 0, 0, 9, ?, ?, ?)");

} // namespace

bool writeDemoPictures(DbEngine& engine, const QString& pictureFolder, const QString& registerLocation,
                       const QList<DemoPicturePatient>& patients, const QDate& today, QString& error)
{
    DbError dbError;
    auto connection = engine.open(registerLocation, DbAccess::ReadWrite, DbTables::Register, dbError);
    if (!connection || !connection->begin(dbError)) {
        error = dbError.text;
        return false;
    }
    const QDir folder(pictureFolder);
    for (int patient = 0; patient < patients.size(); ++patient) {
        const DemoPicturePatient& who = patients[patient];
        for (int visit = 0; visit < int(std::size(kVisits)); ++visit) {
            const Visit& when = kVisits[visit];
            // Dates are shifted by the patient's index, so patient 1's visits fall 181 and 31 days
            // ago instead of 180 and 30.
            const QString ymd = today.addDays(-when.daysAgo - patient).toString(QStringLiteral("yyyyMMdd"));
            for (int number = 1; number <= when.pictures; ++number) {
                // The file is named chart, a dot and pictureName, with no extension, so save is
                // told the JPG format explicitly.
                const QString pictureName = ymd + QString::number(number);
                const QString file = folder.filePath(who.chart + u'.' + pictureName);
                const QString caption = QStringLiteral("%1  %2  %3").arg(who.chart, who.name, ymd);
                if (!drawMouth(patient, visit, number - 1, caption).save(file, "JPG", 90)) {
                    error = QStringLiteral("cannot write %1").arg(file);
                    return false;
                }
                // The key joins date, chart and picture number with '^'. tt1 and tt2 carry the
                // visit's titles, and tt3 the patient's name passed through Str_Cut with width 10.
                const QVariantList row{ymd + u'^' + who.chart + u'^' + QString::number(number),
                                       who.chart,
                                       ymd,
                                       number,
                                       pictureName,
                                       QString::fromUtf8(when.large),
                                       QString::fromUtf8(when.small),
                                       Str_Cut(who.name, 10)};
                // A failed insert returns without a commit, after the picture file for that row
                // has already been saved.
                if (!connection->exec(insertRow, row, dbError)) {
                    error = dbError.text;
                    return false;
                }
            }
        }
    }
    if (!connection->commit(dbError)) {
        error = dbError.text;
        return false;
    }
    return true;
}

} // namespace ortivue
