#pragma once

#include <QWidget>

namespace ortivue {

// The about window: one panel with the product and maker; a click closes it.
class frmMainPic : public QWidget {
    Q_OBJECT
public:
    explicit frmMainPic(const QString& dataDir, QWidget* parent = nullptr);

    static QString captionText();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

} // namespace ortivue
