#pragma once

#include "platform/video/VideoControl.h"

#include <QPointer>
#include <QWidget>

namespace ortivue {

// Shows the newest frame of a video control, scaled into the widget, and a message in
// place of the picture when there is something the user must know (the camera went away).
class LiveVideoView : public QWidget {
    Q_OBJECT
public:
    explicit LiveVideoView(QWidget* parent = nullptr);

    void setControl(VideoControl* control);
    VideoControl* control() const { return control_; }
    void setMessage(const QString& message);
    QString message() const { return message_; }
    // How many frames have been painted; lets a caller see the picture is alive.
    quint64 framesShown() const { return framesShown_; }

Q_SIGNALS:
    // A frame has just been painted.
    void frameShown();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<VideoControl> control_;
    QMetaObject::Connection frameConnection_;
    QString message_;
    quint64 framesShown_ = 0;
};

} // namespace ortivue
