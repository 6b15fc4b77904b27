/*
 * Builds a settings form whose text boxes and lists are keyed by numeric setup codes, fills it
 * from the workstation's current setup and this computer's station settings, and saves both on OK.
 * The constructor records each text box under its code and, in creation order, in textOrder_;
 * lists are recorded under their codes; fillFromStore reads values back through the same codes.
 * okClicked checks the station fields, saves the setup fields, writes the station settings and may
 * offer to create the register database, emitting finished only when each step succeeds. Cancel
 * emits finished without saving.
 */
#include "app/frmCaptureSetup.h"

#include "platform/ask/Asker.h"
#include "records/DicomSettings.h"
#include "widgets/WindowPlacement.h"
#include "workstation/Class_Setup.h"
#include "workstation/DepartmentLists.h"
#include "workstation/OwnDatabaseOffer.h"
#include "workstation/SetupSaver.h"
#include "workstation/StationSettings.h"
#include "workstation/Workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ortivue {

namespace {
// Pairs a setup code with its caption; the tables below are walked in order, so form order is
// table order.
struct FieldCaption {
    int code;
    const char* caption;
};
constexpr FieldCaption kClinicFields[] = {
    {2, "요양기관번호"}, {3, "면허번호"}, {4, "사업자등록번호"}, {5, "전문의번호"}, {6, "병원명"},
    {7, "우편번호"},     {8, "주  소 1"}, {9, "주  소 2"},       {10, "전화번호"},  {11, "원 장 명"},
};
constexpr FieldCaption kFolderFields[] = {
    {26, "전자챠트 신상정보"},
    {28, "전자챠트 대기자"},
    {32, "화상정보 데이타"},
    {40, "화상 저장 위치"},
};
// The DicomSetupCode values serve as setup codes, so these fields are read and saved like every
// other text box.
constexpr FieldCaption kDicomFields[] = {
    {DicomSetupCode::ArchiveAeTitle, "아카이브 AE 타이틀"},
    {DicomSetupCode::ArchiveHost, "아카이브 주소"},
    {DicomSetupCode::ArchivePort, "아카이브 포트"},
    {DicomSetupCode::OwnAeTitle, "이 컴퓨터 AE 타이틀"},
    {DicomSetupCode::UidRoot, "UID 루트"},
};
} // namespace

frmCaptureSetup::frmCaptureSetup(Workstation& workstation, QWidget* parent)
    : QWidget(parent)
    , workstation_(workstation)
{
    setObjectName(QStringLiteral("frmCaptureSetup"));
    setWindowTitle(QStringLiteral("사용자 기본 설정"));
    Skin_Load(this, workstation_.dataDir(), QStringLiteral("켑쳐"));

    auto* layout = new QVBoxLayout(this);
    // The object name comes from the code; code 6, for example, gives Text_6. textOrder_ keeps
    // creation order, and okClicked saves in that order.
    auto addText = [this](QFormLayout* form, int code, const QString& caption) {
        auto* box = new QLineEdit;
        box->setObjectName(QStringLiteral("Text_%1").arg(code));
        form->addRow(caption, box);
        textBoxes_.insert(code, box);
        textOrder_.append(code);
    };
    auto addList = [this](QFormLayout* form, int code, const QString& caption, const QStringList& entries) {
        auto* list = new QComboBox;
        list->setObjectName(QStringLiteral("Combo_%1").arg(code));
        list->addItems(entries);
        form->addRow(caption, list);
        lists_.insert(code, list);
    };

    layout->addWidget(groupHeader(QStringLiteral("병원 관련 정보")));
    auto* clinic = new QFormLayout;
    for (const FieldCaption& field : kClinicFields)
        addText(clinic, field.code, QString::fromUtf8(field.caption));
    // okClicked saves exactly codes 12, 13 and 14 from the lists, so a list added here must be
    // added there as well.
    addList(clinic, 12, QStringLiteral("진 료 과"), Dept_Init());
    addList(clinic, 13, QStringLiteral("병원구분"), institutionKindList());
    addList(clinic, 14, QStringLiteral("진 료 실"), treatmentRoomList());
    layout->addLayout(clinic);

    layout->addWidget(groupHeader(QStringLiteral("데이타베이스 및 디렉토리")));
    auto* folders = new QFormLayout;
    for (const FieldCaption& field : kFolderFields)
        addText(folders, field.code, QString::fromUtf8(field.caption));
    // Stored under code 498 as "YES" when checked and as an empty string otherwise.
    startUpCheck_ = new QCheckBox(QStringLiteral("켑쳐 모드로 바로 실행"));
    startUpCheck_->setObjectName(QStringLiteral("Check_498"));
    folders->addRow(QStringLiteral("시작시 조건"), startUpCheck_);
    addText(folders, 497, QStringLiteral("저장시 압축 정도"));
    addText(folders, 445, QStringLiteral("ORBScan 위치"));
    layout->addLayout(folders);

    layout->addWidget(groupHeader(QStringLiteral("DICOM 아카이브")));
    auto* dicom = new QFormLayout;
    for (const FieldCaption& field : kDicomFields)
        addText(dicom, field.code, QString::fromUtf8(field.caption));
    layout->addLayout(dicom);
    addStationFields(layout);

    layout->addWidget(groupHeader(QStringLiteral("확인 및 취소")));
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("확  인"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto* cancel = new QPushButton(QStringLiteral("취  소"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &frmCaptureSetup::okClicked);
    connect(cancel, &QPushButton::clicked, this, &frmCaptureSetup::cancelClicked);

    // Runs after every widget exists, the station fields included, because it writes to all of
    // them.
    fillFromStore();
    // At least 520 wide, with the height taken from the size hint; the size is then fixed.
    setFixedSize(sizeHint().expandedTo(QSize(520, 0)));
}

QWidget* frmCaptureSetup::groupHeader(const QString& caption)
{
    auto* header = new QLabel(caption);
    header->setFrameShape(QFrame::Panel);
    header->setFrameShadow(QFrame::Raised);
    header->setMargin(4);
    Skin_Load(header, workstation_.dataDir(), QStringLiteral("켑쳐_Head"));
    return header;
}

void frmCaptureSetup::fillFromStore()
{
    Class_Setup& store = workstation_.currentSetup();
    for (auto it = textBoxes_.cbegin(); it != textBoxes_.cend(); ++it)
        it.value()->setText(store.Setup(it.key()));
    for (auto it = lists_.cbegin(); it != lists_.cend(); ++it)
        it.value()->setCurrentIndex(listPositionOf(store.Setup(it.key()), it.value()->count()));
    startUpCheck_->setChecked(store.Setup(498) == QLatin1String("YES"));
    const StationSettings station = StationSettings::read(workstation_);
    importFolderBox_->setText(station.importFolder);
    // Index 1 means the worklist, matching how readStationFields reads it back.
    waitingSourceList_->setCurrentIndex(station.waitingFromWorklist ? 1 : 0);
    // A stored port of 0 or less shows as an empty box.
    ownPortBox_->setText(station.ownDicomPort > 0 ? QString::number(station.ownDicomPort) : QString());
}

void frmCaptureSetup::addStationFields(QVBoxLayout* layout)
{
    layout->addWidget(groupHeader(QStringLiteral("이 컴퓨터")));
    auto* station = new QFormLayout;
    importFolderBox_ = new QLineEdit;
    importFolderBox_->setObjectName(QStringLiteral("importFolderBox"));
    station->addRow(QStringLiteral("자동 가져오기 폴더"), importFolderBox_);
    waitingSourceList_ = new QComboBox;
    waitingSourceList_->setObjectName(QStringLiteral("waitingSourceList"));
    waitingSourceList_->addItems({QStringLiteral("전자챠트 대기자"), QStringLiteral("아카이브 작업 목록(Worklist)")});
    station->addRow(QStringLiteral("대기자 목록"), waitingSourceList_);
    ownPortBox_ = new QLineEdit;
    ownPortBox_->setObjectName(QStringLiteral("ownPortBox"));
    station->addRow(QStringLiteral("DICOM 받을 포트"), ownPortBox_);
    layout->addLayout(station);
}

// A port that is no number (or out of range) is said, and nothing of the form is saved.
bool frmCaptureSetup::readStationFields(StationSettings& settings)
{
    settings.importFolder = importFolderBox_->text().trimmed();
    settings.waitingFromWorklist = waitingSourceList_->currentIndex() == 1;
    const QString portText = ownPortBox_->text().trimmed();
    bool ok = true;
    // Empty text means port 0. For example, "104" gives 104; "abc" leaves ok false and is
    // rejected; "70000" is out of range and rejected.
    const int port = portText.isEmpty() ? 0 : portText.toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        workstation_.asker().tell(QStringLiteral("DICOM 받을 포트는 1에서 65535 사이의 숫자여야 합니다."),
                                  QStringLiteral("사용자 기본 설정"), AskIcon::Warning);
        ownPortBox_->setFocus();
        return false;
    }
    settings.ownDicomPort = port;
    return true;
}

void frmCaptureSetup::okClicked()
{
    StationSettings station;
    // The station fields are checked before anything is saved, so a bad port leaves both the setup
    // and the station settings as they were.
    if (!readStationFields(station))
        return;
    QList<SetupField> fields;
    for (int code : std::as_const(textOrder_))
        fields.append({code, textBoxes_.value(code)->text()});
    for (int code : {12, 13, 14})
        fields.append({code, lists_.value(code)->currentText()});
    fields.append({498, startUpCheck_->isChecked() ? QStringLiteral("YES") : QString()});
    // On failure the form stays open and finished is not emitted.
    if (!saveSetupFields(workstation_, fields))
        return;
    // When this fails the setup fields are already saved; only the station settings are left
    // unwritten.
    if (!station.write(workstation_)) {
        workstation_.asker().tell(QStringLiteral("이 컴퓨터의 설정 파일을 쓸 수 없습니다."),
                                  QStringLiteral("사용자 기본 설정"), AskIcon::Warning);
        return;
    }
    // The register is ours: a location where none exists yet is made on the user's word.
    const QString registerLocation = workstation_.currentSetup().Path_ChartGrp();
    // An empty location skips the offer. When offerOwnDatabase returns false the form stays open,
    // although the setup and station settings are already written.
    if (!registerLocation.trimmed().isEmpty() &&
        !offerOwnDatabase(workstation_.db(), workstation_.asker(), registerLocation, DbTables::Register,
                          QStringLiteral("화상정보 데이타가 없습니다.\n") + registerLocation))
        return;
    Q_EMIT finished();
}

void frmCaptureSetup::cancelClicked()
{
    // Nothing entered in the form is saved.
    Q_EMIT finished();
}

} // namespace ortivue
