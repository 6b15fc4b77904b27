/*
 * A dialog that lists a patient's studies from the DICOM archive and fetches the chosen ones into
 * the local prior-study cache, both off the GUI thread. The constructor builds the grid and calls
 * listStudies at once. Each job runs through QtConcurrent::run and returns a plain answer struct,
 * which a QFutureWatcher brings back to the dialog's thread. showStudies keeps the listed studies
 * in studies_, which fetchSelected indexes by the selected rows, and busy_ stops a second fetch
 * from starting while one runs. The files of every study that came whole go to the deliver
 * callback, and the failures are told together in one warning.
 */
#include "records/frmPriorStudies.h"

#include "platform/ask/Asker.h"
#include "records/DicomSettings.h"
#include "records/PriorStudyCache.h"
#include "workstation/Workstation.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace ortivue {

namespace {

const QString kTitle = QStringLiteral("이전 검사 불러오기");

// Carries the list job's result to the GUI thread. showStudies treats an empty error as success.
struct StudyListAnswer {
    QList<ArchiveStudy> studies;
    QString error;
};

// files holds the objects of every study fetched whole, in the order the studies were chosen.
struct FetchAnswer {
    QStringList files;
    QStringList failures; // one line per study that did not come whole
};

QString shownDate(const QString& ymd)
{
    // Eight characters become YYYY-MM-DD; a date of any other length is shown as it is.
    return ymd.size() == 8 ? ymd.left(4) + u'-' + ymd.mid(4, 2) + u'-' + ymd.mid(6, 2) : ymd;
}

} // namespace

frmPriorStudies::frmPriorStudies(Workstation& workstation, const QString& chartNo, Deliver deliver, QWidget* parent)
    : QDialog(parent)
    , workstation_(workstation)
    , chartNo_(chartNo.trimmed())
    , deliver_(std::move(deliver))
{
    setWindowTitle(QStringLiteral("%1 - %2").arg(kTitle, chartNo_));
    // Five columns, matching the five cells showStudies fills for each study.
    grid_ = new QTableWidget(0, 5, this);
    grid_->setObjectName(QStringLiteral("studyGrid"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("날짜"), QStringLiteral("시각"), QStringLiteral("종류"),
                                      QStringLiteral("설명"), QStringLiteral("그림 수")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended selection lets several studies be fetched in one go.
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("statusLabel"));
    fetchButton_ = new QPushButton(QStringLiteral("불러오기"), this);
    fetchButton_->setObjectName(QStringLiteral("fetchButton"));
    // The button stays disabled until a list with at least one study arrives.
    fetchButton_->setEnabled(false);
    auto* closeButton = new QPushButton(QStringLiteral("닫기"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(status_, 1);
    buttons->addWidget(fetchButton_);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    resize(560, 320);
    connect(fetchButton_, &QPushButton::clicked, this, &frmPriorStudies::fetchSelected);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    // The double-click's row and column are dropped, and fetchSelected fetches whatever rows are
    // selected.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &frmPriorStudies::fetchSelected);
    // Listing starts in the constructor, so the archive is asked before the dialog is shown.
    listStudies();
}

void frmPriorStudies::listStudies()
{
    status_->setText(QStringLiteral("아카이브에 묻는 중..."));
    // The archive settings are copied here on the GUI thread, so the worker gets plain values and
    // never the workstation.
    const DicomArchive archive = dicomArchiveFromSetup(workstation_);
    auto* watcher = new QFutureWatcher<StudyListAnswer>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        // deleteLater is only queued, so result can still be read after it within this handler.
        watcher->deleteLater();
        const StudyListAnswer answer = watcher->result();
        showStudies(answer.studies, answer.error);
    });
    // chartNo_ is captured by value, so the worker never touches the dialog's members.
    watcher->setFuture(QtConcurrent::run([archive, chartNo = chartNo_] {
        StudyListAnswer answer;
        queryStudies(archive, chartNo, answer.studies, answer.error);
        return answer;
    }));
}

void frmPriorStudies::showStudies(const QList<ArchiveStudy>& studies, const QString& error)
{
    studies_ = studies;
    grid_->setRowCount(int(studies.size()));
    for (int row = 0; row < studies.size(); ++row) {
        const ArchiveStudy& study = studies[row];
        const QStringList cells{shownDate(study.date), study.time, study.modalities, study.description,
                                study.instanceCount < 0 ? QString() : QString::number(study.instanceCount)};
        for (int column = 0; column < cells.size(); ++column)
            grid_->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    grid_->resizeColumnsToContents();
    fetchButton_->setEnabled(!studies.isEmpty());
    // Rows in studies are shown even when error is set; in that case the status reads as a failure
    // and the error is told as a warning.
    status_->setText(error.isEmpty() ? QStringLiteral("검사 %1건").arg(studies.size()) : QStringLiteral("조회하지 못했습니다"));
    if (!error.isEmpty())
        workstation_.asker().tell(error, kTitle, AskIcon::Warning);
    // Emitted after every listing, whether it failed or not.
    emit studiesListed();
}

void frmPriorStudies::fetchSelected()
{
    // A click or double-click while a fetch is running is ignored.
    if (busy_)
        return;
    QList<int> rows;
    for (const QModelIndex& index : grid_->selectionModel()->selectedRows())
        rows << index.row();
    // Sorting puts the chosen studies in grid order, whatever order they were selected in, and
    // that is the order in which files are delivered.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty()) {
        workstation_.asker().tell(QStringLiteral("불러올 검사를 고르세요."), kTitle, AskIcon::Information);
        return;
    }
    QList<ArchiveStudy> chosen;
    for (int row : rows)
        chosen << studies_.value(row);
    busy_ = true;
    fetchButton_->setEnabled(false);
    status_->setText(QStringLiteral("검사 %1건을 불러오는 중...").arg(chosen.size()));
    const DicomArchive archive = dicomArchiveFromSetup(workstation_);
    // The cache root and the retrieval settings are also resolved on the GUI thread and copied
    // into the worker.
    const PriorStudyCache cache(PriorStudyCache::rootOf(workstation_));
    const StudyRetrieval how = studyRetrievalFromSetup(workstation_);
    auto* watcher = new QFutureWatcher<FetchAnswer>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        const FetchAnswer answer = watcher->result();
        busy_ = false;
        // The button is enabled again even when every study failed, so the user can retry.
        fetchButton_->setEnabled(true);
        status_->setText(answer.failures.isEmpty() ? QStringLiteral("불러왔습니다")
                                                   : QStringLiteral("%1건을 불러오지 못했습니다").arg(answer.failures.size()));
        // Files are handed on even when some studies failed; only the studies that came whole
        // contribute files.
        if (!answer.files.isEmpty() && deliver_)
            deliver_(answer.files);
        if (!answer.failures.isEmpty())
            workstation_.asker().tell(QStringLiteral("불러오지 못한 검사가 있습니다.\n%1").arg(answer.failures.join(u'\n')),
                                      kTitle, AskIcon::Warning);
        emit fetchEnded();
    });
    watcher->setFuture(QtConcurrent::run([archive, cache, how, chosen, chartNo = chartNo_] {
        FetchAnswer answer;
        // The studies are fetched one at a time. A failed study adds a line with its date,
        // description and error, and the rest still run.
        for (const ArchiveStudy& study : chosen) {
            QStringList files;
            QString error;
            // A study's files are appended only when fetch reports success, so a study fetched in
            // part adds no files.
            if (cache.fetch(archive, chartNo, study.studyUid, files, error, how))
                answer.files << files;
            else
                answer.failures << QStringLiteral("%1 %2: %3").arg(shownDate(study.date), study.description, error);
        }
        return answer;
    }));
}

} // namespace ortivue
