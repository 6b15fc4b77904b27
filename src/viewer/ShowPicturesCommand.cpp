/*
 * Loads picture files into an frmPicShow and either runs it modally or renders it once to a PNG.
 * handPicturesToViewer decodes the batch in parallel at sizes from PicShowLayout, attaches shown
 * recipes and measurements, inserts each picture into the viewer's TempLead, counts them in the
 * shared PicShow_Count, and then sets the viewer up for layout or slideshow. showPicturesCommand
 * builds the viewer and hands the pictures over; for a screenshot it runs the event loop until the
 * window is exposed and any transition has ended, then captures it.
 */
#include "viewer/ShowPicturesCommand.h"

#include "history/OpenedPictureCheck.h"
#include "history/ShownRecipes.h"
#include "measure/MeasuredPictures.h"
#include "platform/ask/Asker.h"
#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureBatchLoad.h"
#include "platform/picture/PictureFile.h"
#include "viewer/PicShowLayout.h"
#include "viewer/frmPicShow.h"
#include "viewer/frmTitlePath.h"
#include "widgets/PictureBox.h"
#include "widgets/Twips.h"
#include "widgets/WindowShot.h"
#include "workstation/Workstation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace ortivue {

namespace {

constexpr int kWaitLimitMs = 10000;

// Runs events until `ready` holds or the limit has passed.
bool waitUntil(const std::function<bool()>& ready)
{
    // Keeps events arriving every 10 ms, so the ready check runs again even when nothing else
    // happens.
    QTimer heartbeat; // wakes the event loop while nothing else happens
    heartbeat.start(10);
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        // After 10 seconds the wait gives up; showPicturesCommand ignores the result and captures
        // whatever is shown.
        if (clock.elapsed() > kWaitLimitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

QString loadFailureText(const QString& file, int error, const QString& problem)
{
    // A DICOM file's own reason names the file already.
    return problem.isEmpty() ? DecodeError(error) + QLatin1Char('\n') + QFileInfo(file).fileName() : problem;
}

} // namespace

int handPicturesToViewer(frmPicShow& viewer, Workstation& workstation, const QStringList& files, bool slideshow)
{
    qint16& handedOver = workstation.globals.PicShow_Count;
    // Reset first and counted up as each picture goes in; insertCopy's index is handedOver - 1, so
    // the pictures fill slots 0, 1, 2 in order.
    handedOver = 0;

    // Decoded in parallel, each at the size its box shows it.
    const QStringList batch = slideshow ? files : files.mid(0, PicShowLayout::kMaxPictures);
    const PicShowLayout layout(QSizeF(pixelsToTwips(viewer.width()), pixelsToTwips(viewer.height())));
    const int count = int(batch.size());
    const qreal ratio = viewer.devicePixelRatioF();
    const auto viewSizeFor = [layout, count, slideshow, ratio](int index, QSize picture) {
        const QRectF box = slideshow ? layout.singleRect(picture) : layout.boxRect(count, index, picture);
        // The box's twips are turned into pixels and scaled by the device pixel ratio, never below
        // 1x1: at ratio 2 a 300x200 box decodes at 600x400.
        return (twipsRect(box.toRect()).size() * ratio).expandedTo(QSize(1, 1));
    };
    QList<LoadedPicture> loaded = PictureBatchLoad::loadAll(batch, workstation.pictureMemoryLimit(), viewSizeFor);
    OpenedPictureCheck::check(workstation, batch);
    ShownRecipes::attach(workstation, batch, loaded);
    MeasuredPictures::attach(workstation, batch, loaded);

    QStringList failures;
    for (int index = 0; index < count; ++index) {
        const QString& file = batch[index];
        const Picture& picture = loaded[index].picture;
        const int error = loaded[index].error;
        const QString& problem = loaded[index].problem;
        // In a slideshow a failing file is told and left out; in layout it still takes a slot, and
        // its reason becomes that box's empty text.
        if (error != 0 && slideshow) {
            workstation.asker().tell(problem.isEmpty() ? file + QStringLiteral(": ") + DecodeError(error) : problem);
            continue;
        }
        ++handedOver;
        viewer.TempLead().insertCopy(handedOver - 1, picture);
        // failures stays aligned with the boxes, with an empty text for each picture that loaded.
        failures << (error != 0 ? loadFailureText(file, error, problem) : QString());
    }
    if (handedOver == 0)
        return 0;

    if (slideshow) {
        viewer.Pic_Show();
    } else {
        viewer.setPictureFiles(batch);
        viewer.Iq_Pic_In();
        for (int k = 0; k < failures.size(); ++k)
            viewer.Leadshow(k)->setEmptyText(failures[k]);
        viewer.Show_Setting();
    }
    return handedOver;
}

int showPicturesCommand(Workstation& workstation, const QStringList& files, bool slideshow,
                        const QString& screenshotPath)
{
    frmPicShow viewer(workstation);
    viewer.setFolderDialog([&workstation, &viewer] {
        // Call_Mode is set to 0 before each opening of the folder dialog.
        workstation.program.Call_Mode = 0;
        frmTitlePath dialog(workstation, &viewer);
        dialog.exec();
    });
    if (handPicturesToViewer(viewer, workstation, files, slideshow) == 0)
        return 1;

    if (screenshotPath.isEmpty()) {
        viewer.exec();
        return 0;
    }

    viewer.show();
    waitUntil([&viewer] { return viewer.windowHandle() && viewer.windowHandle()->isExposed(); });
    if (slideshow)
        waitUntil([&viewer] { return !viewer.ShowTemp()->isTransitionRunning(); });
    viewer.Timer1()->stop();
    const bool saved = saveWindowShot(windowShot(&viewer), screenshotPath);
    viewer.hide();
    // Exits 0 only when the PNG was written.
    return saved ? 0 : 1;
}

} // namespace ortivue
