#include "platform/data/providers/postgres/postgres_provider.h"

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <vector>

#include "kestrel/runtime_error.h"
#include "platform/base/text.h"
#include "platform/data/providers/postgres/postgres_connection.h"

namespace kestrel::postgres {

namespace {

bool IsUrl(std::string_view text) {
  return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

using Options = std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)>;

// What libpq reads from a URL: for the password, which must stay out of error texts.
std::string PasswordOfUrl(const std::string& url) {
  char* reason = nullptr;
  const Options options(PQconninfoParse(url.c_str(), &reason), &PQconninfoFree);
  if (reason != nullptr) PQfreemem(reason);
  if (options == nullptr) {
    // libpq's reason would quote the URL.
    throw RuntimeError(ErrorNumber::kDatabase, std::string(DescriptionOf(ErrorNumber::kDatabase)) +
                                                   ": Die Adresse der PostgreSQL-Datenbank ist nicht lesbar "
                                                   "(postgresql://Benutzer:Kennwort@Server:Port/Datenbank)");
  }
  for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
    if (std::string_view(option->keyword) == "password" && option->val != nullptr) return option->val;
  }
  return {};
}

}  // namespace

bool Serves(const ConnectionKeys& keys) {
  return IsUrl(keys.Text()) || EqualsIgnoringCase(keys.Get("Provider"), "PostgreSQL");
}

ConnectionPtr Open(const ConnectionKeys& keys, std::string_view whole) {
  // Of two equal keywords the later one counts: the first ones can be overridden, the last ones cannot. A
  // server that is gone without a word is noticed after a minute.
  std::vector<std::pair<std::string, std::string>> options{{"fallback_application_name", "kestrel-import"},
                                                           {"connect_timeout", "8"},
                                                           {"keepalives_idle", "30"},
                                                           {"keepalives_interval", "10"},
                                                           {"keepalives_count", "3"},
                                                           {"tcp_user_timeout", "60000"}};
  std::string password;
  if (IsUrl(whole)) {
    password = PasswordOfUrl(std::string(whole));
    options.emplace_back("dbname", whole);
  } else {
    const Options known(PQconndefaults(), &PQconninfoFree);
    if (known == nullptr) throw RuntimeError(ErrorNumber::kOutOfMemory);
    for (const PQconninfoOption* option = known.get(); option->keyword != nullptr; ++option) {
      if (const auto value = keys.Find(option->keyword)) options.emplace_back(option->keyword, *value);
    }
    password = keys.Get("password");
  }
  options.emplace_back("client_encoding", "UTF8");
  return std::make_shared<PostgresConnection>(
      Address{std::move(options), std::move(password)},
      PostgresConnection::WaitLimits{keys.Get("LockWait"), keys.Get("AnswerWait")});
}

ConnectionPtr Adopt(pg_conn* owned) { return std::make_shared<PostgresConnection>(Borrow(owned)); }

}  // namespace kestrel::postgres
