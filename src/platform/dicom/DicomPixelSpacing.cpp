/*
 * Loads the header only as far as the pixel data, then tries Pixel Spacing and falls back to
 * Imager Pixel Spacing; each needs two values.
 */
#include "platform/dicom/DicomPixelSpacing.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <QFile>

namespace ortivue {

namespace {

bool spacingOf(DcmDataset& data, const DcmTagKey& tag, DicomSpacing& spacing)
{
    Float64 row = 0;
    Float64 column = 0;
    // A single-valued element fails at index 1; one value is never used for both directions.
    if (data.findAndGetFloat64(tag, row, 0).bad() || data.findAndGetFloat64(tag, column, 1).bad())
        return false;
    spacing.rowMm = row;
    spacing.columnMm = column;
    return true;
}

} // namespace

bool readDicomSpacing(const QString& path, DicomSpacing& spacing)
{
    DcmFileFormat file;
    // Reading stops at the pixel data tag, so the pixels themselves are never read.
    if (file.loadFileUntilTag(QFile::encodeName(path).constData(), EXS_Unknown, EGL_noChange, DCM_MaxReadLength,
                              ERM_autoDetect, DCM_PixelData)
            .bad())
        return false;
    DcmDataset& data = *file.getDataset();
    spacing = {};
    if (spacingOf(data, DCM_PixelSpacing, spacing))
        return true;
    // Set before the second try, so it stays true even when that try also fails.
    spacing.imager = true;
    return spacingOf(data, DCM_ImagerPixelSpacing, spacing);
}

} // namespace ortivue
