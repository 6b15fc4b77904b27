/*
 * Builds the modal device dialog and wires its four combo boxes as a cascade. Each exec fills the
 * source list. Choosing a source applies it and fills the norm and channel lists, and choosing a
 * norm applies it and fills the format list. Lists are filled by FillCombo through a
 * ComboChoiceList adapter: whenever FillCombo selects an entry, the same handler as a user's pick
 * runs, so the next level refills in turn. A failed setter shows the control's last error as a
 * critical message and stops the cascade at that level.
 */
#include "camera/frmDeviceSettings.h"

#include "camera/FillCombo.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ortivue {

namespace {

// A combo box as FillCombo sees it. Filling is silent; selecting an entry runs the list's
// choice handler once, as a click on the entry would.
class ComboChoiceList : public ChoiceList {
public:
    // chosen_ is the dialog handler for this list, bound to the dialog instance.
    ComboChoiceList(QComboBox* box, std::function<void()> chosen) : box_(box), chosen_(std::move(chosen)) {}
    void clear() override
    {
        // Signals are blocked so no connected slot runs while the list is filled or cleared.
        const QSignalBlocker quiet(box_);
        box_->clear();
    }
    void addItem(const QString& text) override
    {
        const QSignalBlocker quiet(box_);
        box_->addItem(text);
    }
    void setEnabled(bool enabled) override { box_->setEnabled(enabled); }
    void setCurrentIndex(int index) override
    {
        {
            const QSignalBlocker quiet(box_);
            box_->setCurrentIndex(index);
        }
        // The handler runs after the blocker is released, once per call, even when the index did
        // not change.
        chosen_();
    }

private:
    QComboBox* box_;
    std::function<void()> chosen_;
};

} // namespace

frmDeviceSettings::frmDeviceSettings(Asker& asker, QWidget* parent)
    : QDialog(parent)
    , asker_(asker)
{
    setObjectName(QStringLiteral("frmDeviceSettings"));
    setWindowTitle(QStringLiteral("Device Settings"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Each list gets a labelled row in the form and a fixed object name, and is parented to the
    // dialog.
    const auto combo = [&](const QString& label, const QString& name) {
        auto* box = new QComboBox(this);
        box->setObjectName(name);
        box->setMinimumWidth(260);
        form->addRow(label, box);
        return box;
    };
    cboVideoSource = combo(QStringLiteral("Video Source"), QStringLiteral("cboVideoSource"));
    cboVideoNorm = combo(QStringLiteral("Video Norm"), QStringLiteral("cboVideoNorm"));
    cboVideoFormat = combo(QStringLiteral("Video Format"), QStringLiteral("cboVideoFormat"));
    cboInputChannel = combo(QStringLiteral("Input Channel"), QStringLiteral("cboInputChannel"));
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    auto* cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setDefault(true); // Enter cancels; Esc does too, through reject()
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Every rejection (the button, Esc or the close box) marks the dialog cancelled. Accepting
    // leaves the false value set by Form_Load.
    connect(this, &QDialog::rejected, this, [this] { canceled_ = true; });
    // activated fires only on a user choice, never on a programmatic index change, so filling
    // reaches these handlers only through the adapter.
    connect(cboVideoSource, &QComboBox::activated, this, &frmDeviceSettings::sourceChosen);
    connect(cboVideoNorm, &QComboBox::activated, this, &frmDeviceSettings::normChosen);
    connect(cboVideoFormat, &QComboBox::activated, this, &frmDeviceSettings::formatChosen);
    connect(cboInputChannel, &QComboBox::activated, this, &frmDeviceSettings::channelChosen);
}

frmDeviceSettings::~frmDeviceSettings() = default;

int frmDeviceSettings::exec()
{
    // Form_Load runs before every modal run, so the lists and canceled_ are fresh each time.
    Form_Load();
    return QDialog::exec();
}

void frmDeviceSettings::Form_Load()
{
    canceled_ = false;
    // Without a control, canceled_ is still reset, but the lists keep whatever they held before.
    if (!control_)
        return;
    // The current name is empty when no device is valid, so no entry matches it.
    fill(cboVideoSource, control_->devices(), control_->deviceValid() ? control_->deviceName() : QString(),
         &frmDeviceSettings::sourceChosen);
}

void frmDeviceSettings::fill(QComboBox* list, const NamedCollection& collection, const QString& current,
                             void (frmDeviceSettings::*chosen)())
{
    // The adapter lives only for this FillCombo call; it captures the member pointer and this so
    // the matching handler can run.
    ComboChoiceList adapter(list, [this, chosen] { (this->*chosen)(); });
    FillCombo(adapter, collection, current);
}

bool frmDeviceSettings::report(bool ok)
{
    // Uses the control's lastError. Callers reach this only after checking control_.
    if (!ok)
        asker_.tell(control_->lastError(), windowTitle(), AskIcon::Critical);
    return ok;
}

void frmDeviceSettings::sourceChosen()
{
    if (!control_)
        return;
    VideoControl& c = *control_;
    const QString chosen = cboVideoSource->currentText();
    // The device is set only when the list is enabled and the name differs or no device is valid.
    // Re-picking the current device skips setDeviceName but still refills norms and channels.
    if (cboVideoSource->isEnabled() && (!c.deviceValid() || chosen != c.deviceName()))
        if (!report(c.setDeviceName(chosen)))
            return;
    // Norms fill before channels; the norm fill cascades on into the format list through
    // normChosen.
    fill(cboVideoNorm, c.videoNorms(), c.videoNormAvailable() ? c.videoNorm() : QString(),
         &frmDeviceSettings::normChosen);
    fill(cboInputChannel, c.inputChannels(), c.inputChannelAvailable() ? c.inputChannel() : QString(),
         &frmDeviceSettings::channelChosen);
}

void frmDeviceSettings::normChosen()
{
    if (!control_)
        return;
    VideoControl& c = *control_;
    // A failed norm leaves the format list untouched. A disabled norm list skips the setter but
    // still refills formats.
    if (cboVideoNorm->isEnabled() && !report(c.setVideoNorm(cboVideoNorm->currentText())))
        return;
    fill(cboVideoFormat, c.videoFormats(), c.videoFormat(), &frmDeviceSettings::formatChosen);
}

void frmDeviceSettings::formatChosen()
{
    // Formats and channels end the cascade, so nothing refills after them.
    if (control_ && cboVideoFormat->isEnabled())
        report(control_->setVideoFormat(cboVideoFormat->currentText()));
}

void frmDeviceSettings::channelChosen()
{
    if (control_ && cboInputChannel->isEnabled())
        report(control_->setInputChannel(cboInputChannel->currentText()));
}

} // namespace ortivue
