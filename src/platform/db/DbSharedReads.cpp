#include "platform/db/DbSharedReads.h"

#include "platform/db/DbEngine.h"

#include <QThread>

namespace ortivue {

DbSharedReads::DbSharedReads(DbEngine& engine, const QString& location)
    : engine_(engine)
    , location_(DbEngine::resolvedLocation(location))
    , thread_(QThread::currentThread())
    , outer_(engine.sharedReads_)
{
    // Within another that serves the same database on this thread, the outer one goes on lending.
    for (const DbSharedReads* shared = outer_; shared; shared = shared->outer_)
        if (shared->serves(location_))
            return;
    engine_.sharedReads_ = this;
    linked_ = true;
}

DbSharedReads::~DbSharedReads()
{
    if (!linked_)
        return;
    // Ended in the reverse order of making, as scopes are; one ended out of order is unlinked.
    for (DbSharedReads** link = &engine_.sharedReads_; *link; link = &(*link)->outer_) {
        if (*link == this) {
            *link = outer_;
            break;
        }
    }
}

bool DbSharedReads::serves(const QString& resolvedLocation) const
{
    return thread_ == QThread::currentThread() && resolvedLocation == location_;
}

} // namespace ortivue
