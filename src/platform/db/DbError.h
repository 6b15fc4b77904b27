#pragma once

#include <QString>

class QSqlError;

namespace ortivue {

// The failure of one database step: a number and a text the user can read.
// The number is the driver's own code when it is numeric (SQLite result codes, numeric
// PostgreSQL SQLSTATEs); otherwise it is one of the fixed numbers of DbErrorNumber.
struct DbError {
    int number = 0;
    QString text;
    bool failed() const { return number != 0; }
    void clear() { number = 0; text.clear(); }
};

// Fixed error numbers for failures that carry no numeric code of their own. They lie
// above every SQLite result code and every five-digit SQLSTATE, so they never collide.
namespace DbErrorNumber {
// The SQLite file or the PostgreSQL database does not exist.
inline constexpr int NotFound = 100001;
// The location cannot be used: empty, malformed, or carrying a password.
inline constexpr int BadLocation = 100002;
// The Qt SQL driver for the backend is not installed.
inline constexpr int DriverMissing = 100003;
// The connection could not be made and the driver gave no numeric code.
inline constexpr int ConnectFailed = 100004;
// A statement failed and the driver gave no numeric code (most PostgreSQL SQLSTATEs).
inline constexpr int StatementFailed = 100005;
// The database holds a newer schema than this program knows.
inline constexpr int SchemaTooNew = 100006;
// A table or column the program needs is missing from a database it does not create on opening.
inline constexpr int SchemaMissing = 100007;
} // namespace DbErrorNumber

// Fills an error from a driver error; `fallbackNumber` is used when the driver's code is not numeric.
DbError dbErrorFrom(const QSqlError& sqlError, int fallbackNumber);

} // namespace ortivue
