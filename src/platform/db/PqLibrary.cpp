// The few libpq functions our code calls itself (the notices and the answer deadline on a
// PostgreSQL connection), loaded from libpq the first time they are needed: a SQLite
// clinic never loads libpq and the libraries behind it. Qt's PostgreSQL driver loads the
// same library when it opens a connection, so these find it already there.
#include "platform/ondemand/OnDemandLibrary.h"

#include <libpq-fe.h>

namespace {

template <typename Function> Function pq(const char* name)
{
    return ortivue::onDemandFunction<Function>("pq", 5, name);
}

} // namespace

extern "C" {

int PQsocket(const PGconn* connection)
{
    static const auto real = pq<decltype(&PQsocket)>("PQsocket");
    return real ? real(connection) : -1;
}

int PQconsumeInput(PGconn* connection)
{
    static const auto real = pq<decltype(&PQconsumeInput)>("PQconsumeInput");
    return real ? real(connection) : 0;
}

PGnotify* PQnotifies(PGconn* connection)
{
    static const auto real = pq<decltype(&PQnotifies)>("PQnotifies");
    return real ? real(connection) : nullptr;
}

void PQfreemem(void* memory)
{
    static const auto real = pq<decltype(&PQfreemem)>("PQfreemem");
    if (real)
        real(memory);
}

} // extern "C"
