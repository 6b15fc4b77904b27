#pragma once

#include <QPointer>
#include <QWidget>

namespace ortivue {

class VideoControl;

// The live camera picture: shows the video control's newest frame, fitted into the
// widget with its proportions kept, each time the control says a frame has arrived.
class LiveVideoView : public QWidget {
    Q_OBJECT
public:
    explicit LiveVideoView(VideoControl& control, QWidget* parent = nullptr);

    // Frames painted so far; how a test sees the video run.
    int framesShown() const { return framesShown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VideoControl& control_;
    int framesShown_ = 0;
};

} // namespace ortivue
