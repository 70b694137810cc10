// PostgreSQL databases through libpq: as the host's database, and as a source.
//
//   postgresql://user:password@host:port/database?...
//   Provider=PostgreSQL;host=..;port=..;dbname=..;user=..;password=..     (any key of libpq)
//   ...;LockWait=SECONDS;AnswerWait=SECONDS
//
// Texts travel as UTF-8 and dates in ISO form, whatever the server's settings; a commit that was answered is on
// the disk. Without connect_timeout a server that does not take the connection is given up after 8 seconds. A
// lock of somebody else's is waited for for 60 seconds (LockWait, KESTREL_LOCK_WAIT), an answer for 300
// (AnswerWait, KESTREL_ANSWER_WAIT); then the connection is given up. Names without quotes are in lower case,
// as ever with this database, also as column names of a record set.
#pragma once

#include "kestrel/connection.h"
#include "platform/data/connection_string.h"

struct pg_conn;

namespace kestrel::postgres {

bool Serves(const ConnectionKeys& keys);
// Error 3000 with the server's reason, which never holds the password.
ConnectionPtr Open(const ConnectionKeys& keys, std::string_view whole);

// A session that another program part has opened and keeps; it has its former mode again when the connection is closed.
// Error 3000 where it is lost, in a transaction or a pipeline, or does not speak UTF-8.
ConnectionPtr Adopt(pg_conn* owned);

}  // namespace kestrel::postgres
