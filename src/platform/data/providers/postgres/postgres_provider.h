// PostgreSQL databases through libpq: as the host's database, and as a source.
//
//   postgresql://user:password@host:port/database?...
//   Provider=PostgreSQL;host=..;port=..;dbname=..;user=..;password=..     (any key of libpq)
//
// Texts travel as UTF-8 and dates in ISO form, whatever the server's settings. Without connect_timeout a server
// that does not answer is given up after 15 seconds. Names without quotes are in lower case, as ever with
// this database, also as column names of a record set.
#pragma once

#include "platform/data/connection.h"
#include "platform/data/connection_string.h"

namespace kestrel::postgres {

bool Serves(const ConnectionKeys& keys);
// Error 3000 with the server's reason, which never holds the password.
ConnectionPtr Open(const ConnectionKeys& keys, std::string_view whole);

}  // namespace kestrel::postgres
