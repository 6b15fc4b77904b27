#pragma once

#include "platform/dicom/DicomArchive.h"

#include <QString>

#include <functional>

class DcmDataset;
class DcmItem;
class DcmTagKey;

namespace ortivue {

// One C-FIND on an association of its own: each matching answer, in UTF-8, goes to `take`
// as it arrives. `what` names the query in the Korean messages ("검사 조회"). False with a
// message when the archive refuses, cannot be reached, lets its deadline pass between
// answers or ends with a failure; what `take` was given must then be dropped.
bool runDicomFind(const DicomArchive& archive, const char* informationModel, DcmDataset& query,
                  const std::function<void(DcmDataset&)>& take, const QString& what, QString& error);

// An element's text in UTF-8, trimmed; empty when the element is missing.
QString dicomText(DcmItem& item, const DcmTagKey& tag);

} // namespace ortivue
