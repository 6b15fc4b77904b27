#pragma once

#include "platform/dicom/DicomAnswerWatch.h"
#include "platform/dicom/DicomArchive.h"

#include <QString>

#include <dcmtk/dcmnet/scu.h>

namespace ortivue {

// DCMTK's SCU on one association with an archive, every wait bounded by the answer watch.
// The presentation contexts are added before `connect`. A query's answers each get the
// archive's deadline anew, so a long list is not cut short while a silent archive still is.
class WatchedScu : public DcmSCU {
public:
    WatchedScu(const DicomArchive& archive, DicomAnswerWatch& watch);
    ~WatchedScu() override;

    // Negotiates the association: false with a message in Korean; `silent()` then tells an
    // archive that let the deadline pass from one that refused.
    bool connect(QString& error);
    bool silent() const { return silent_; }
    // The message for an archive that let its deadline pass.
    QString noAnswer() const;
    // Ends the association: released when it was whole, aborted otherwise.
    void end(bool release);

    const DicomArchive& archive() const { return archive_; }
    DicomAnswerWatch& watch() { return watch_; }

    // Runs one request under the watch. True when the watch or DCMTK's own timeout ended
    // it: the association is then gone and `silent()` holds.
    template <typename Request>
    bool timedOut(int milliseconds, OFCondition& result, Request&& request)
    {
        watch_.arm(milliseconds);
        result = request();
        if (watch_.disarm() || (result.bad() && isTimeout(result))) {
            silent_ = true;
            end(false);
            return true;
        }
        return false;
    }

    static QString conditionText(const OFCondition& condition);
    static bool isTimeout(const OFCondition& condition);

protected:
    OFCondition handleFINDResponse(const T_ASC_PresentationContextID presID, QRResponse* response,
                                   OFBool& waitForNextResponse) override;
    OFCondition handleCGETResponse(const T_ASC_PresentationContextID presID, RetrieveResponse* response,
                                   OFBool& continueCGETSession) override;
    OFCondition handleMOVEResponse(const T_ASC_PresentationContextID presID, RetrieveResponse* response,
                                   OFBool& waitForNextResponse) override;

private:
    DicomArchive archive_;
    DicomAnswerWatch& watch_;
    bool silent_ = false;
};

} // namespace ortivue
