#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class DcmFileFormat;
class DcmPixelItem;

namespace ortivue {

// What a filed picture says about itself as a DICOM object.
struct DicomPictureFields {
    QString patientId; // chart number
    QString patientName;
    QString studyDate; // YYYYMMDD, the visit's date
    QString studyTime; // HHMMSS
    QString studyUid;
    QString seriesUid;
    QString sopUid;
    int seriesNumber = 1;
    int instanceNumber = 1;
    QString title; // series description and image comments
    QString memo;  // image comments
    QString institution;
    QDateTime contentTime; // when the picture was filed
    QList<int> teeth;      // FDI numbers, carried as the primary anatomic structure
    // A rendering made from another object (an adjusted look of a filed picture): it says so
    // in its image type and names the object it was made from.
    QString sourceSopUid;
    QString derivation; // how it was made, in plain ASCII
    bool derived() const { return !sourceSopUid.isEmpty(); }
};

inline const char* const kVlPhotographicImageStorage = "1.2.840.10008.5.1.4.1.1.77.1.4";
inline const char* const kJpegBaselineTransferSyntax = "1.2.840.10008.1.2.4.50";

// One DICOM object in memory, ready to be written to a file or sent.
class DicomObject {
public:
    DicomObject();
    ~DicomObject();
    DicomObject(DicomObject&&) noexcept;
    DicomObject& operator=(DicomObject&&) noexcept;

    DcmFileFormat& file() { return *file_; }
    QString sopInstanceUid() const { return sopUid_; }

    // A VL photographic image that carries `jpeg` as it stands (JPEG Baseline transfer
    // syntax, no decoding). False and `error` when the bytes are no baseline JPEG stream.
    static bool fromJpeg(const QByteArray& jpeg, const DicomPictureFields& fields, DicomObject& object, QString& error);
    // The same for a JPEG file, read once straight into the object.
    static bool fromJpegFile(const QString& path, const DicomPictureFields& fields, DicomObject& object,
                             QString& error);

private:
    static bool assemble(const QByteArray& jpeg, std::unique_ptr<DcmPixelItem> fragment,
                         const DicomPictureFields& fields, DicomObject& object, QString& error);

    std::unique_ptr<DcmFileFormat> file_;
    QString sopUid_;
};

} // namespace ortivue
