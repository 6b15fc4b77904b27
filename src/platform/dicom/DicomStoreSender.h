#pragma once

#include "platform/dicom/DicomArchive.h"
#include "platform/dicom/DicomDestination.h"

#include <memory>

class DcmSCU;

namespace ortivue {

// Sends objects to an archive by C-STORE over one association. A refused association fails
// `begin`; a failure status or a broken connection fails that object alone, and the next
// object opens a new association.
class DicomStoreSender : public DicomDestination {
public:
    explicit DicomStoreSender(DicomArchive archive);
    ~DicomStoreSender() override;

    QString name() const override { return archive_.text(); }
    bool begin(QString& error) override;
    bool put(DicomObject& object, QString& error) override;
    bool finish(QString& error) override;

private:
    bool associate(QString& error);
    void drop();

    DicomArchive archive_;
    std::unique_ptr<DcmSCU> scu_;
};

} // namespace ortivue
