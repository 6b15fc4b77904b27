#pragma once

#include "platform/dicom/DicomAnswerWatch.h"
#include "platform/dicom/DicomArchive.h"
#include "platform/dicom/DicomDestination.h"

#include <memory>

namespace ortivue {

class WatchedScu;

// Sends objects to an archive by C-STORE over one association. A refused association fails
// `begin`; a failure status or a broken connection fails that object alone, and the next
// object opens a new association. Every answer must come whole within the archive's
// deadline (a larger object gets time to travel too); an archive that does not answer in
// time has its association ended, and the objects after it are not tried: a silent archive
// costs one deadline, not one per object.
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
    std::unique_ptr<DicomAnswerWatch> watch_;
    std::unique_ptr<WatchedScu> scu_;
    bool silent_ = false;
};

} // namespace ortivue
