/*
 * Construction fails with std::runtime_error when the temporary directory cannot be made.
 */
#include "support/TempFolder.h"

#include <stdexcept>

namespace ortivue::test {

TempFolder::TempFolder()
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

} // namespace ortivue::test
