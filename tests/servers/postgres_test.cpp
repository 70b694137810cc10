// PostgreSQL through libpq and through ODBC, against a server of the tests' own.
#include <gmock/gmock.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "kestrel/open_connection.h"
#include "platform/data/connection_contract.h"
#include "platform/data/providers/postgres/parameter_text.h"
#include "servers/postgres_fixture.h"
#include "support/expect_error.h"
#include "support/postgres_server.h"

namespace kestrel {

using ::testing::AllOf;
using ::testing::AnyOf;
using testing::ConnectionContract;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::PostgresServer;
using testing::RecordsetContract;
using testing::TempFolder;
using testing::WritingContract;

namespace {

std::string LowerCase(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return name;
}

// Connection string of the same database through ODBC.
std::string OdbcString(const std::string& database, const std::string& extra = "") {
  const PostgresServer& server = PostgresServer::Shared();
  return "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + server.port() + ";Database=" + database +
         ";Uid=kestrel;Pwd=" + server.password() + ";" + extra;
}

bool HasOdbcDriver() {
  std::string reason;
  Trap([] { OpenConnection("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database=x;Uid=x;Pwd=x"); },
       [&](const RuntimeError& error) { reason = error.Description(); });
  return reason.find("open lib") == std::string::npos && reason.find("no default driver") == std::string::npos;
}

testing::ContractSource LibpqContract() {
  testing::ContractSource source;
  source.name = "PostgreSQL";
  source.told_name = LowerCase;
  source.open = [](const TempFolder&, const testing::ContractTable& table) -> ConnectionPtr {
    if (!PostgresServer::WhyNot().empty()) return nullptr;
    PostgresServer& server = PostgresServer::Shared();
    ConnectionPtr connection = OpenConnection(server.ConnectionString(server.NewDatabase()));
    testing::CreateTable(*connection, table);
    return connection;
  };
  return source;
}

testing::ContractSource OdbcContract() {
  testing::ContractSource source;
  source.name = "PostgreSQLThroughOdbc";
  source.told_name = LowerCase;
  source.open = [](const TempFolder&, const testing::ContractTable& table) -> ConnectionPtr {
    if (!PostgresServer::WhyNot().empty() || !HasOdbcDriver()) return nullptr;
    PostgresServer& server = PostgresServer::Shared();
    const std::string database = server.NewDatabase();
    testing::CreateTable(*OpenConnection(server.ConnectionString(database)), table);
    return OpenConnection(OdbcString(database));
  };
  return source;
}

using Postgres = testing::PostgresTest;

using PostgresOdbc = Postgres;

constexpr const char* kManyRows = "SELECT i, 'Müller ' || i AS name FROM generate_series(1, 50000) AS i";

}  // namespace

INSTANTIATE_TEST_SUITE_P(PostgreSQL, RecordsetContract, ::testing::Values(LibpqContract(), OdbcContract()),
                         testing::ContractName);
INSTANTIATE_TEST_SUITE_P(PostgreSQL, ConnectionContract, ::testing::Values(LibpqContract(), OdbcContract()),
                         testing::ContractName);
INSTANTIATE_TEST_SUITE_P(PostgreSQL, WritingContract, ::testing::Values(LibpqContract()),
                         testing::ContractName);

// --- Connecting --------------------------------------------------------------------------------------

TEST_F(Postgres, AUrlConnects) {
  const PostgresServer& server = PostgresServer::Shared();
  const ConnectionPtr other = OpenConnection("postgresql://kestrel:" + server.password() +
                                             "@127.0.0.1:" + server.port() + "/" + database);
  EXPECT_EQ(other->OpenRecordset("SELECT current_database()")->TextAt(0), database);
}

TEST_F(Postgres, ARefusedLoginTellsWhyButNeverThePassword) {
  const std::string server = "127.0.0.1:" + PostgresServer::Shared().port();
  EXPECT_ERROR_TEXT(OpenConnection("postgresql://kestrel:verkehrt@" + server + "/postgres"),
                    ErrorNumber::kDatabase,
                    AllOf(HasSubstr("password authentication failed"), Not(HasSubstr("verkehrt"))));
  EXPECT_ERROR_TEXT(OpenConnection("postgresql://kestrel:geheim@127.0.0.1:port/x"), ErrorNumber::kDatabase,
                    Not(HasSubstr("geheim")));
  EXPECT_ERROR_TEXT(OpenConnection("Provider=PostgreSQL;host=127.0.0.1;port=1;user=x;password=geheim"),
                    ErrorNumber::kDatabase, Not(HasSubstr("geheim")));
}

TEST_F(Postgres, AConnectionThatCannotBeOpenedSaysWhyInGermanWithAWayOut) {
  const PostgresServer& server = PostgresServer::Shared();
  const auto open = [&](const std::string& password, const std::string& place, const std::string& of) {
    OpenConnection("postgresql://kestrel:" + password + "@" + place + "/" + of);
  };
  const std::string place = "127.0.0.1:" + server.port();
  EXPECT_ERROR_TEXT(open("x", "127.0.0.1:1", database), ErrorNumber::kDatabase,
                    AllOf(HasSubstr("Prüfen Sie Server und Port"),
                          HasSubstr("port 1 failed: Connection refused)"), Not(HasSubstr("\t"))));
  EXPECT_ERROR_TEXT(open("falsch", place, database), ErrorNumber::kDatabase,
                    AllOf(HasSubstr("Benutzer oder Kennwort stimmen nicht"), HasSubstr("failed for user")));
  EXPECT_ERROR_TEXT(
      open(server.password(), place, "fehlt"), ErrorNumber::kDatabase,
      AllOf(HasSubstr("Die Datenbank gibt es auf dem Server nicht"), HasSubstr("\"fehlt\" does not exist")));
  EXPECT_ERROR_TEXT(open("x", "gibtes.invalid", database), ErrorNumber::kDatabase,
                    HasSubstr("Der Name des Servers ist nicht bekannt"));
}

TEST_F(Postgres, ASessionThatTheServerEndsSaysSoInGerman) {
  connection->Begin();
  Connect()->OpenRecordset("SELECT pg_terminate_backend(" + Text("SELECT pg_backend_pid()") + ", 10000)");
  EXPECT_ERROR_TEXT(
      connection->Execute("CREATE TABLE t (a int)"), ErrorNumber::kDatabase,
      AllOf(HasSubstr("abgebrochen: Der Server hat die Sitzung beendet"), Not(HasSubstr("terminating"))));
}

TEST_F(Postgres, ASessionThatCannotBeRestoredIsToldWithOneFrontAndNoAdviceOfTheLibrary) {
  connection = OpenConnection(PostgresServer::Shared().ConnectionString(database) + ";LockWait=0,3");
  const ConnectionPtr elsewhere = OpenConnection(PostgresServer::Shared().ConnectionString("postgres"));
  elsewhere->Execute("ALTER DATABASE " + database + " ALLOW_CONNECTIONS false");
  elsewhere->OpenRecordset("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = '" +
                           database + "'");
  std::string text;
  Trap([&] { connection->OpenRecordset("SELECT 1"); },
       [&](const RuntimeError& error) { text = error.Description(); });
  elsewhere->Execute("ALTER DATABASE " + database + " ALLOW_CONNECTIONS true");
  EXPECT_THAT(text, AllOf(HasSubstr("Die Verbindung zum Server ist abgebrochen: Der Server hat die Sitzung"),
                          HasSubstr("ließ sich nicht wiederherstellen. connection to server at "),
                          HasSubstr("not currently accepting connections"), Not(HasSubstr("\t"))));
  EXPECT_EQ(text.find("Fehler beim Zugriff"), text.rfind("Fehler beim Zugriff"));
  EXPECT_EQ(text.find("Fehler beim Zugriff"), 0U);
}

TEST_F(Postgres, APasswordMayHoldSemicolonBraceAndUmlaut) {
  connection->Execute("DROP ROLE IF EXISTS besonders");
  connection->Execute("CREATE ROLE besonders LOGIN PASSWORD 'a;b}ü'");
  const std::string front = "Provider=PostgreSQL;host=127.0.0.1;port=" + PostgresServer::Shared().port() +
                            ";dbname=" + database + ";user=besonders;password=";
  EXPECT_EQ(OpenConnection(front + "{a;b}}ü}")->OpenRecordset("SELECT 1")->TextAt(0), "1");
  EXPECT_ERROR(OpenConnection(front + "a;b}ü"), ErrorNumber::kDatabase);
}

// --- Values ------------------------------------------------------------------------------------------

TEST_F(Postgres, EveryTypeBecomesTextByTheOneRule) {
  connection->Execute("SET datestyle TO SQL");
  connection = Connect();
  const RecordsetPtr rows = connection->OpenRecordset(
      "SELECT true, false, 32767::int2, -5::int4, 9007199254740993::int8, 0.15::float8, 0.1::float4, "
      "1e20::float8,"
      " 12.3400::numeric, '2024-03-07'::date, '2024-03-07 14:05:09.5'::timestamp, '2024-03-07'::timestamp,"
      " '2024-03-07 14:05:09+01'::timestamptz AT TIME ZONE 'UTC', '14:05:09.5'::time, '\\x00ff'::bytea,"
      " 'Köln €'::text, 'abc'::char(5), 'NaN'::float8");
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < rows->ColumnCount(); ++i) texts.emplace_back(rows->TextAt(i));
  EXPECT_THAT(texts, ElementsAre("Wahr", "Falsch", "32767", "-5", "9007199254740993", "0,15", "0,1",
                                 AnyOf("1E+20", "1e+20", "100000000000000000000"), "12,34", "07.03.2024",
                                 "07.03.2024 14:05:09", "07.03.2024", "07.03.2024 13:05:09", "14:05:09", "00FF",
                                 "Köln €", "abc  ", "NaN"));
  EXPECT_EQ(rows->ValueAt(0), Value(true));
  EXPECT_EQ(rows->ValueAt(3), Value(-5));
  EXPECT_EQ(rows->ValueAt(5), Value(0.15));
}

TEST_F(Postgres, ATextWithANulIsRefused) {
  connection->Execute("CREATE TABLE t (a text)");
  const auto insert = connection->Prepare("INSERT INTO t VALUES (?)");
  insert->BindText(0, std::string_view("a\0b", 3));
  EXPECT_ERROR_TEXT(insert->Execute(), ErrorNumber::kDatabase, HasSubstr("NUL"));
  EXPECT_ERROR(connection->Execute(std::string_view("SELECT 1\0; DELETE", 17)), ErrorNumber::kDatabase);
  EXPECT_ERROR(connection->Execute("-- nichts"), ErrorNumber::kDatabase);
  EXPECT_ERROR(connection->Execute("COPY t TO STDOUT"), ErrorNumber::kDatabase);
}

// --- Reading -----------------------------------------------------------------------------------------

TEST_F(Postgres, ManyRowsAreReadWhileOthersUseTheConnection) {
  const RecordsetPtr rows = connection->OpenRecordset(kManyRows);
  for (int i = 1; i < 100; ++i) rows->MoveNext();
  const std::string_view name = rows->TextAt(1);
  EXPECT_EQ(Text("SELECT 7"), "7");
  EXPECT_EQ(name, "Müller 100");
  int number = 100;
  for (rows->MoveNext(); !rows->IsEof(); rows->MoveNext()) {
    ASSERT_EQ(rows->TextAt(0), std::to_string(++number));
  }
  EXPECT_EQ(number, 50000);
  EXPECT_EQ(rows->RecordCount(), 50000);
  rows->MoveFirst();
  EXPECT_EQ(rows->TextAt(1), "Müller 1");
}

TEST_F(Postgres, TheCountIsExactAndTheRowsAreWalkedAfterIt) {
  const RecordsetPtr rows = connection->OpenRecordset(
      "SELECT i, repeat('x', 400) FROM generate_series(1, 30000) AS i");  // more than is kept in memory
  EXPECT_EQ(rows->RecordCount(), 30000);
  EXPECT_EQ(rows->TextAt(0), "1");
  for (int round = 0; round < 2; ++round) {
    int number = 0;
    for (; !rows->IsEof(); rows->MoveNext()) {
      ASSERT_EQ(rows->TextAt(0), std::to_string(++number));
      ASSERT_EQ(rows->TextAt(1).size(), 400U);
    }
    EXPECT_EQ(number, 30000);
    rows->MoveFirst();
  }
  rows->GoTo(29999);
  EXPECT_EQ(rows->TextAt(0), "30000");
}

TEST_F(Postgres, AnAbandonedQueryLeavesTheConnectionFree) {
  {
    const RecordsetPtr rows = connection->OpenRecordset("SELECT i FROM generate_series(1, 100000000) AS i");
    EXPECT_EQ(rows->TextAt(0), "1");
  }
  EXPECT_EQ(Text("SELECT 7"), "7");
}

TEST_F(Postgres, AnErrorAmongTheRowsIsRaisedAndTheConnectionGoesOn) {
  const RecordsetPtr rows =
      connection->OpenRecordset("SELECT 1 / (1000 - i) FROM generate_series(1, 2000) AS i");
  const auto walk = [&] {
    while (!rows->IsEof()) rows->MoveNext();
  };
  EXPECT_ERROR_TEXT(walk(), ErrorNumber::kDatabase, HasSubstr("division by zero"));
  EXPECT_TRUE(rows->IsEof());
  EXPECT_EQ(Text("SELECT 7"), "7");
}

TEST_F(Postgres, AServerThatGoesAwayAmongTheRowsIsADatabaseErrorAndTheEnd) {
  const RecordsetPtr rows =
      connection->OpenRecordset("SELECT i, repeat('x', 1000) FROM generate_series(1, 200000) AS i");
  Connect()->OpenRecordset("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                           database + "' AND pid <> pg_backend_pid()");
  const auto walk = [&] {
    while (!rows->IsEof()) rows->MoveNext();
  };
  EXPECT_ERROR(walk(), ErrorNumber::kDatabase);
  EXPECT_TRUE(rows->IsEof());
  ASSERT_TRUE(rows->BrokenOff());
  EXPECT_TRUE(rows->BrokenOff()->Is(ErrorNumber::kDatabase));
  EXPECT_LT(rows->RecordCount(), 200000);
  // Whoever comes next is served by another session.
  EXPECT_EQ(Text("SELECT 8"), "8");
}

TEST_F(Postgres, RowsThatCouldNotAllBeCountedAreReadAsFarAsTheyCameAndThenBreakOff) {
  const RecordsetPtr rows =
      connection->OpenRecordset("SELECT 1 / (1000 - i) FROM generate_series(1, 2000) AS i");
  EXPECT_EQ(rows->RecordCount(), 999);
  int seen = 0;
  const auto walk = [&] {
    for (; !rows->IsEof(); rows->MoveNext()) ++seen;
  };
  EXPECT_ERROR_TEXT(walk(), ErrorNumber::kDatabase, HasSubstr("division by zero"));
  EXPECT_EQ(seen, 999);
  ASSERT_TRUE(rows->BrokenOff());
  EXPECT_THAT(rows->BrokenOff()->Description(), HasSubstr("division by zero"));
}

TEST_F(Postgres, QueriesThatDifferInLiteralsGiveTheirOwnRows) {
  connection->Execute("CREATE TABLE t (k text, v int, d date)");
  connection->Execute("INSERT INTO t VALUES ('a', 1, '2024-01-01'), ('O''Neil', 2, NULL), ('?', 3, NULL)");
  EXPECT_EQ(Text("SELECT v FROM t WHERE k = 'a'"), "1");
  EXPECT_EQ(Text("SELECT v FROM t WHERE k = 'O''Neil'"), "2");
  EXPECT_EQ(Text("SELECT v FROM t WHERE k = '?'"), "3");
  EXPECT_EQ(Text("SELECT v FROM t WHERE v = '2'"), "2");
  EXPECT_EQ(Text("SELECT v FROM t WHERE d > '2023-12-31'"), "1");
  EXPECT_EQ(Text("SELECT v FROM t WHERE k = E'a'"), "1");
  EXPECT_EQ(Text("SELECT v AS \"Wert?\" FROM t WHERE d = date '2024-01-01'"), "1");
}

TEST_F(Postgres, AKeptQuerySeesAChangedTable) {
  connection->Execute("CREATE TABLE t (a int)");
  connection->Execute("INSERT INTO t VALUES (1)");
  EXPECT_EQ(connection->OpenRecordset("SELECT * FROM t")->ColumnCount(), 1U);
  connection->Execute("ALTER TABLE t ADD COLUMN b int");
  EXPECT_EQ(connection->OpenRecordset("SELECT * FROM t")->ColumnCount(), 2U);
}

TEST_F(Postgres, MoreStatementsThanAreKeptStillWork) {
  for (int i = 0; i < 250; ++i) {
    ASSERT_EQ(Text("SELECT " + std::to_string(i % 130)), std::to_string(i % 130));
  }
}

// --- Writing -----------------------------------------------------------------------------------------

TEST_F(Postgres, AnErrorInATransactionLeavesTheRestOfItAlone) {
  connection->Execute("CREATE TABLE t (a int PRIMARY KEY)");
  connection->Begin();
  const auto insert = connection->Prepare("INSERT INTO t VALUES (?)");
  for (const std::int64_t number : {1, 2, 2, 3}) {
    insert->BindInteger(0, number);
    if (number == 2 && Text("SELECT count(*) FROM t") == "2") {
      EXPECT_ERROR_TEXT(insert->Execute(), ErrorNumber::kDatabase, HasSubstr("duplicate key"));
    } else {
      EXPECT_EQ(insert->Execute(), 1);
    }
  }
  EXPECT_ERROR(connection->OpenRecordset("SELECT * FROM gibt_es_nicht"), ErrorNumber::kDatabase);
  EXPECT_ERROR(connection->Prepare("SELECT fehlt FROM t"), ErrorNumber::kDatabase);
  EXPECT_ERROR(connection->Execute("Unsinn"), ErrorNumber::kDatabase);
  EXPECT_TRUE(connection->InTransaction());
  connection->Commit();
  EXPECT_EQ(Text("SELECT count(*) FROM t"), "3");
}

TEST_F(Postgres, SavepointsOfTheCallersOwnWork) {
  connection->Execute("CREATE TABLE t (a int)");
  connection->Begin();
  connection->Execute("SAVEPOINT satz");
  connection->Execute("INSERT INTO t VALUES (1)");
  connection->Execute("ROLLBACK TO SAVEPOINT satz");
  connection->Execute("RELEASE SAVEPOINT satz");
  connection->Execute("INSERT INTO t VALUES (2)");
  connection->Commit();
  EXPECT_EQ(Text("SELECT a FROM t"), "2");
  EXPECT_EQ(Text("SELECT count(*) FROM t"), "1");
}

TEST_F(Postgres, ACommitTheServerRefusesUndoesTheTransaction) {
  connection->Execute("CREATE TABLE a (id int PRIMARY KEY)");
  connection->Execute("CREATE TABLE b (a int REFERENCES a (id) DEFERRABLE INITIALLY DEFERRED)");
  connection->Begin();
  connection->Execute("INSERT INTO b VALUES (1)");
  EXPECT_ERROR_TEXT(connection->Commit(), ErrorNumber::kDatabase, HasSubstr("foreign key"));
  EXPECT_FALSE(connection->InTransaction());
  EXPECT_EQ(Text("SELECT count(*) FROM b"), "0");
}

TEST_F(Postgres, RowsAreWalkedAcrossAnOpenTransaction) {
  connection->Execute("CREATE TABLE t (a int)");
  const RecordsetPtr rows = connection->OpenRecordset(kManyRows);
  connection->Begin();
  const auto insert = connection->Prepare("INSERT INTO t VALUES (?)");
  for (; rows->Bookmark() < 1000; rows->MoveNext()) {
    insert->BindInteger(0, rows->Bookmark());
    insert->Execute();
  }
  connection->Rollback();
  EXPECT_EQ(Text("SELECT count(*) FROM t"), "0");
  EXPECT_EQ(rows->RecordCount(), 50000);
}

// --- Parameters --------------------------------------------------------------------------------------

TEST(ParameterText, MarksBecomeNumbersOutsideLiteralsNamesAndComments) {
  using postgres::NumberParameters;
  EXPECT_EQ(NumberParameters("a = ? AND b = ?").sql, "a = $1 AND b = $2");
  EXPECT_EQ(NumberParameters("a = ? AND b = ?").parameters, 2U);
  for (const char* sql : {"'?'", "'it''s ?'", "E'\\'?'", "\"?\"", "-- ?\n", "/* ? /* ? */ ? */", "$$ ? $$",
                          "$tag$ ? $$ ? $tag$", "'?", "/* ?"}) {
    EXPECT_EQ(NumberParameters(sql).sql, sql);
    EXPECT_EQ(NumberParameters(sql).parameters, 0U) << sql;
  }
  EXPECT_EQ(NumberParameters("'a'?'b'?").sql, "'a'$1'b'$2");
}

TEST(ParameterText, TheFirstWordStandsBehindBlanksAndComments) {
  EXPECT_EQ(postgres::FirstWord("  -- x\n /* y */ (select 1)"), "SELECT");
  EXPECT_EQ(postgres::FirstWord("/* nur */"), "");
}

// --- Through ODBC ------------------------------------------------------------------------------------

TEST_F(PostgresOdbc, EveryTypeBecomesTheSameTextAsThroughLibpq) {
  if (!HasOdbcDriver()) GTEST_SKIP() << "the ODBC driver of PostgreSQL (package odbc-postgresql) is missing";
  const std::string query =
      "SELECT true AS a, 32767::int2 AS b, -5::int4 AS c, 9007199254740993::int8 AS d, 0.15::float8 AS e,"
      " 0.1::float4 AS f, 12.3400::numeric AS g, '2024-03-07'::date AS h, '2024-03-07 14:05:09'::timestamp AS "
      "i,"
      " '14:05:09'::time AS j, 'Köln €'::text AS k, 'abc'::char(5) AS l, NULL::int AS m,"
      " '1234567890123456789012345678901234567890.5'::numeric AS n, repeat('äö😀', 5000) AS o,"
      " repeat('ü', 900)::varchar AS p";
  const RecordsetPtr expected = connection->OpenRecordset(query);
  const RecordsetPtr rows = OpenConnection(OdbcString(database))->OpenRecordset(query);
  ASSERT_EQ(rows->ColumnCount(), expected->ColumnCount());
  for (std::size_t i = 0; i < rows->ColumnCount(); ++i) {
    EXPECT_EQ(rows->TextAt(i), expected->TextAt(i)) << rows->ColumnName(i);
    EXPECT_EQ(rows->IsNull(i), expected->IsNull(i)) << rows->ColumnName(i);
  }
}

TEST_F(PostgresOdbc, ManyRowsComeInOrder) {
  if (!HasOdbcDriver()) GTEST_SKIP() << "the ODBC driver of PostgreSQL (package odbc-postgresql) is missing";
  const RecordsetPtr rows = OpenConnection(OdbcString(database, "UseDeclareFetch=1"))->OpenRecordset(kManyRows);
  int number = 0;
  for (; !rows->IsEof(); rows->MoveNext()) ASSERT_EQ(rows->TextAt(0), std::to_string(++number));
  EXPECT_EQ(number, 50000);
}

TEST_F(PostgresOdbc, NoLogOfTheDriversIsLeftForEverybody) {
  if (!HasOdbcDriver()) GTEST_SKIP() << "the ODBC driver of PostgreSQL (package odbc-postgresql) is missing";
  OpenConnection(OdbcString(database))->OpenRecordset(kManyRows);
  for (const auto& entry : std::filesystem::directory_iterator("/tmp")) {
    const std::string name = entry.path().filename();
    // Such as psqlodbc_program_user4711.log.
    EXPECT_FALSE(name.starts_with("psqlodbc_") && name.ends_with(std::to_string(getpid()) + ".log")) << name;
  }
}

TEST_F(PostgresOdbc, APasswordOfAnyCharactersLogsInThroughTheDriversFile) {
  if (!HasOdbcDriver()) GTEST_SKIP() << "the ODBC driver of PostgreSQL (package odbc-postgresql) is missing";
  const TempFolder folder;
  const std::string drivers = folder.Write("drivers.ini", "[Hausdaten]\r\nDriver=PostgreSQL Unicode\r\n");
  ASSERT_EQ(setenv("KESTREL_DRIVERS", drivers.c_str(), 1), 0);
  for (const std::string password : {"plain", "a;b", "a}b", "a};b", "{x}", "p%41 q"}) {
    connection->Execute("CREATE ROLE " + database + "_frei LOGIN PASSWORD '" + password + "'");
    const ConnectionPtr opened = OpenConnection(
        "Provider=Hausdaten;Data Source=127.0.0.1," + PostgresServer::Shared().port() +
        ";Initial Catalog=" + database + ";User ID=" + database + "_frei;Password=\"" + password + "\"");
    EXPECT_EQ(opened->OpenRecordset("SELECT 1 AS x")->TextAt(0), "1") << password;
    connection->Execute("DROP ROLE " + database + "_frei");
  }
  unsetenv("KESTREL_DRIVERS");
}

TEST_F(PostgresOdbc, ARefusedLoginNeverTellsThePassword) {
  if (!HasOdbcDriver()) GTEST_SKIP() << "the ODBC driver of PostgreSQL (package odbc-postgresql) is missing";
  EXPECT_ERROR_TEXT(OpenConnection("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" +
                                   PostgresServer::Shared().port() + ";Database=x;Uid=kestrel;Pwd=verkehrt"),
                    ErrorNumber::kDatabase, AllOf(HasSubstr("failed"), Not(HasSubstr("verkehrt"))));
}

}  // namespace kestrel
