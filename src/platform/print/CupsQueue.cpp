/*
 * Talks to the CUPS scheduler about one named queue: whether it can take a job, sending a PDF as a
 * job, what became of that job, and cancelling it. Every instance method first goes through
 * connect, which makes the Connection on first use and keeps its scheduler connection for later
 * calls. The held destination record is shared state: refusal and progress fetch it afresh,
 * sendPdf fetches it only when none is held, and cancel works only once one of them has found it.
 * names uses a connection of its own, closed before it answers.
 */
#include "platform/print/CupsQueue.h"

#include <QFile>

#include <cups/cups.h>

namespace ortivue {

namespace {

http_t* connectToScheduler(int timeoutMs)
{
    // Makes a blocking connection using the server, port and encryption from the user's CUPS
    // settings. timeoutMs bounds the connect, and the same limit is set in seconds for later
    // requests, e.g. 10000 ms becomes 10.0.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, timeoutMs, nullptr);
    if (http)
        httpSetTimeout(http, timeoutMs / 1000.0, nullptr, nullptr);
    return http;
}

QString schedulerUnreachable()
{
    return QStringLiteral("인쇄 관리자(CUPS, %1)에 연결할 수 없습니다.").arg(QString::fromUtf8(cupsServer()));
}

QString lastCupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

// True only when reason is one whole item of the comma list: "none,paused" holds "paused",
// "media-paused" does not. A null list holds nothing, and the trailing comma that progress leaves
// only adds an empty item.
bool hasReason(const char* reasons, const char* reason)
{
    return reasons && QByteArray(reasons).split(',').contains(QByteArray(reason));
}

} // namespace

struct CupsQueue::Connection {
    http_t* http = nullptr;
    cups_dest_t* dest = nullptr;

    // Frees the one destination from cupsGetNamedDest and clears the pointer, so neither the next
    // lookup nor the destructor frees it twice.
    void forgetDest()
    {
        if (dest)
            cupsFreeDests(1, dest);
        dest = nullptr;
    }
    ~Connection()
    {
        forgetDest();
        if (http)
            httpClose(http);
    }
};

CupsQueue::CupsQueue(const QString& name, int timeoutMs)
    : name_(name)
    , timeoutMs_(timeoutMs)
{
}

CupsQueue::~CupsQueue() = default;

QStringList CupsQueue::names(int timeoutMs)
{
    http_t* http = connectToScheduler(timeoutMs);
    if (!http)
        return {};
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http, &dests);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // Entries with an instance name are skipped, so a queue is listed by its name alone, not
        // once per instance.
        if (!dests[i].instance)
            names.append(QString::fromUtf8(dests[i].name));
    }
    cupsFreeDests(count, dests);
    httpClose(http);
    return names;
}

bool CupsQueue::connect(QString& error)
{
    if (!connection_)
        connection_ = std::make_unique<Connection>();
    // A connection that failed before is tried again here, so a scheduler started since the last
    // call can still be reached.
    if (!connection_->http)
        connection_->http = connectToScheduler(timeoutMs_);
    if (!connection_->http) {
        error = schedulerUnreachable();
        return false;
    }
    return true;
}

QString CupsQueue::refusal()
{
    QString error;
    if (!connect(error))
        return error;
    // The scheduler's word of this moment: a queue stopped or removed since the last look
    // must not be taken for ready.
    connection_->forgetDest();
    connection_->dest = cupsGetNamedDest(connection_->http, name_.toUtf8().constData(), nullptr);
    const cups_dest_t* dest = connection_->dest;
    if (!dest) {
        // A null destination means a missing queue, unless the last error shows that the scheduler
        // itself did not answer.
        if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || cupsLastError() == IPP_STATUS_ERROR_INTERNAL)
            return schedulerUnreachable();
        return QStringLiteral("프린터 '%1'를 찾을 수 없습니다. 프린터 설정을 확인하세요.").arg(name_);
    }
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char* reasons = cupsGetOption("printer-state-reasons", dest->num_options, dest->options);
    // printer-state 5 is the IPP stopped state, and a paused reason counts as stopped too. A
    // missing option is null and compares unequal.
    if (qstrcmp(state, "5") == 0 || hasReason(reasons, "paused")) {
        QString text = QStringLiteral("프린터 '%1'가 멈춰 있어 인쇄하지 않았습니다.").arg(name_);
        if (const char* message = cupsGetOption("printer-state-message", dest->num_options, dest->options);
            message && *message)
            text += QStringLiteral(" (%1)").arg(QString::fromUtf8(message));
        return text;
    }
    // Only the exact value "false" refuses; a missing option lets the job go.
    if (qstrcmp(cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options), "false") == 0)
        return QStringLiteral("프린터 '%1'가 인쇄 작업을 받지 않고 있어 인쇄하지 않았습니다.").arg(name_);
    return {};
}

int CupsQueue::sendPdf(const QString& pdfPath, const QString& title, int copies, QString& error)
{
    if (!connect(error))
        return 0;
    // The destination that refusal just fetched is reused; a lookup happens only when none is
    // held.
    if (!connection_->dest)
        connection_->dest = cupsGetNamedDest(connection_->http, name_.toUtf8().constData(), nullptr);
    cups_dest_t* dest = connection_->dest;
    if (!dest) {
        error = QStringLiteral("프린터 '%1'를 찾을 수 없습니다. 프린터 설정을 확인하세요.").arg(name_);
        return 0;
    }
    QFile pdf(pdfPath);
    if (!pdf.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("인쇄할 파일을 읽을 수 없습니다: %1").arg(pdf.errorString());
        return 0;
    }
    const auto sendFailed = [this, &error] {
        error = QStringLiteral("프린터 '%1'로 인쇄 작업을 보내지 못했습니다: %2").arg(name_, lastCupsError());
    };

    // One copy needs no option, so the list stays null with count zero and is freed that way at
    // the end.
    cups_option_t* options = nullptr;
    int optionCount = 0;
    if (copies > 1)
        optionCount = cupsAddIntegerOption(CUPS_COPIES, copies, optionCount, &options);
    cups_dinfo_t* info = cupsCopyDestInfo(connection_->http, dest);
    int jobId = 0;
    const QByteArray jobTitle = title.toUtf8();
    const ipp_status_t created =
        cupsCreateDestJob(connection_->http, dest, info, &jobId, jobTitle.constData(), optionCount, options);
    bool sent = false;
    // IPP success statuses run up to IPP_STATUS_OK_EVENTS_COMPLETE, so anything above is a
    // refusal. A job number of zero or below also counts as failed.
    if (created > IPP_STATUS_OK_EVENTS_COMPLETE || jobId <= 0) {
        sendFailed();
    } else if (cupsStartDestDocument(connection_->http, dest, info, jobId, jobTitle.constData(), CUPS_FORMAT_PDF, 0,
                                     nullptr, 1) != HTTP_STATUS_CONTINUE) {
        sendFailed();
    } else {
        bool written = true;
        // The file goes in 64 KiB pieces. An empty piece before the end means a read error and
        // stops the loop as a failed write. The document is finished even then, but its status
        // counts only when every piece went.
        while (written && !pdf.atEnd()) {
            const QByteArray chunk = pdf.read(64 * 1024);
            written = !chunk.isEmpty() && cupsWriteRequestData(connection_->http, chunk.constData(),
                                                               size_t(chunk.size())) == HTTP_STATUS_CONTINUE;
        }
        const ipp_status_t finished = cupsFinishDestDocument(connection_->http, dest, info);
        sent = written && finished <= IPP_STATUS_OK_EVENTS_COMPLETE;
        if (!sent)
            sendFailed();
    }
    if (!sent && jobId > 0)
        cupsCancelDestJob(connection_->http, dest, jobId); // no half job left waiting
    cupsFreeDestInfo(info);
    cupsFreeOptions(optionCount, options);
    return sent ? jobId : 0;
}

PrintJobProgress CupsQueue::progress(int jobId)
{
    QString error;
    if (!connect(error))
        return {PrintJobProgress::Vanished, error};
    char jobUri[HTTP_MAX_URI];
    // A job keeps its address when its queue is removed, so the answer can still tell what
    // became of it.
    httpAssembleURI(HTTP_URI_CODING_ALL, jobUri, sizeof jobUri, "ipp", nullptr, "localhost", ippPort(),
                    QByteArray("/jobs/" + QByteArray::number(jobId)).constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, jobUri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = {"job-state", "job-state-reasons", "job-printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    ipp_t* response = cupsDoRequest(connection_->http, request, "/jobs/");
    const ipp_status_t status = cupsLastError();
    // For a null response or an error status: not found, not possible or gone mean the job is no
    // longer known. Service unavailable or internal error means the scheduler did not answer.
    // Anything else counts as a failed job.
    if (!response || status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        const QString reason = lastCupsError();
        ippDelete(response);
        if (status == IPP_STATUS_ERROR_NOT_FOUND || status == IPP_STATUS_ERROR_NOT_POSSIBLE ||
            status == IPP_STATUS_ERROR_GONE)
            return {PrintJobProgress::Vanished, reason};
        if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL)
            return {PrintJobProgress::Vanished, schedulerUnreachable()};
        return {PrintJobProgress::Failed, reason};
    }
    ipp_attribute_t* stateAttribute = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    // A reply without job-state is taken as pending, so it falls through to the queue checks
    // below.
    const int state = stateAttribute ? ippGetInteger(stateAttribute, 0) : IPP_JSTATE_PENDING;
    QByteArray reasons;
    if (ipp_attribute_t* attribute = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD)) {
        // The reasons are joined into one comma list for hasReason, e.g.
        // "job-printing,printer-stopped,".
        for (int i = 0; i < ippGetCount(attribute); ++i)
            reasons += QByteArray(ippGetString(attribute, i, nullptr)) + ',';
    }
    QString message;
    if (ipp_attribute_t* attribute = ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT))
        message = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
    ippDelete(response);

    // Pending, held and processing jobs fall through to the checks on the queue.
    switch (state) {
    case IPP_JSTATE_COMPLETED:
        return {PrintJobProgress::Printed, message};
    case IPP_JSTATE_CANCELED:
    case IPP_JSTATE_ABORTED:
        return {PrintJobProgress::Failed, message};
    case IPP_JSTATE_STOPPED:
        return {PrintJobProgress::Stopped, message};
    default:
        break;
    }
    if (hasReason(reasons.constData(), "printer-stopped"))
        return {PrintJobProgress::Stopped, message};
    // A job waiting on a stopped queue carries no word of it: the queue itself tells.
    connection_->forgetDest();
    connection_->dest = cupsGetNamedDest(connection_->http, name_.toUtf8().constData(), nullptr);
    const cups_dest_t* dest = connection_->dest;
    // A queue that no longer exists ends the job as vanished, with the job's own message.
    if (!dest)
        return {PrintJobProgress::Vanished, message};
    if (qstrcmp(cupsGetOption("printer-state", dest->num_options, dest->options), "5") == 0) {
        const char* queueMessage = cupsGetOption("printer-state-message", dest->num_options, dest->options);
        return {PrintJobProgress::Stopped, queueMessage ? QString::fromUtf8(queueMessage) : message};
    }
    return {PrintJobProgress::Waiting, message};
}

bool CupsQueue::cancel(int jobId)
{
    QString error;
    // Without a destination from refusal, sendPdf or progress, false is answered without asking
    // the scheduler. Only IPP_STATUS_OK counts as the cancel being taken.
    if (!connect(error) || !connection_->dest)
        return false;
    return cupsCancelDestJob(connection_->http, connection_->dest, jobId) == IPP_STATUS_OK;
}

} // namespace ortivue
