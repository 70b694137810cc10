// The command that goes on where an import ended, as it is shown: whole but for a password, and it works.
#include "cli/typed_host.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <fstream>
#include <utility>

#include "kestrel/open_connection.h"
#include "platform/base/text.h"
#include "support/postgres_server.h"
#include "support/program.h"
#include "support/project_paths.h"
#include "support/temp_folder.h"

namespace kestrel::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(TypedHost, IsWholeWhereThereIsNoPassword) {
  for (const char* text : {"postgresql://server:5433/kunden", "postgresql://anna@server/kunden",
                           "Provider=PostgreSQL;host=server;passfile=/home/anna/.pgpass"}) {
    EXPECT_FALSE(ShowHost(text).lacks_password) << text;
    EXPECT_THAT(ReplaceAll(ShowHost(text).text, "'", ""), text);
  }
  EXPECT_EQ(ShowHost("/srv/kunden 1.db").text, "'/srv/kunden 1.db'");
}

TEST(TypedHost, LeavesAPasswordOut) {
  for (const auto& [given, shown] : std::initializer_list<std::pair<const char*, const char*>>{
           {"postgresql://anna:geheim@server/kunden", "postgresql://anna@server/kunden"},
           {"postgresql://server/kunden?user=anna&password=geheim", "postgresql://server/kunden?user=anna"},
           {"postgresql://server/kunden?password=geheim", "postgresql://server/kunden"},
           {"Provider=PostgreSQL;host=server; Password=geheim;dbname=kunden;LockWait=3",
            "Provider=PostgreSQL;host=server;dbname=kunden;LockWait=3"},
           {"Provider=PostgreSQL;host=server;password=geheim", "Provider=PostgreSQL;host=server"}}) {
    EXPECT_TRUE(ShowHost(given).lacks_password) << given;
    EXPECT_EQ(ReplaceAll(ShowHost(given).text, "'", ""), shown);
  }
}

// Who is not sure shows nothing of it.
TEST(TypedHost, IsAPlaceholderWhereAPasswordMayStandSomewhereElse) {
  for (const char* text :
       {"Provider=PostgreSQL;host=server;password={ge;heim}", "postgresql://anna:ge@heim@server/kunden",
        "postgresql://anna:ge/heim@server/kunden", "postgresql://server/kunden?%70assword=geheim",
        "Provider=PostgreSQL;dbname=postgresql://anna:geheim@server/kunden", "Driver=X;UID=anna;PWD=geheim",
        "Provider=PostgreSQL;host=server;options=-c pass=geheim"}) {
    EXPECT_EQ(ShowHost(text).text, "VERBINDUNG") << text;
  }
}

TEST(TypedHost, GoesOnWithAnImportAsItIsShown) {
  if (const std::string why = testing::PostgresServer::WhyNot(); !why.empty()) GTEST_SKIP() << why;
  testing::PostgresServer& server = testing::PostgresServer::Shared();
  const std::string host = server.ConnectionString(server.NewDatabase());
  const testing::TempFolder folder;
  const std::string home = folder.File("mein Import");
  const std::string program = testing::BuiltProgram("kestrel-import");
  ASSERT_EQ(testing::RunProgram({program, "init", home, "--host", host}).status, 0);
  std::ofstream(home + "/Import/Namen.IMP")
      << "[Common]\r\nDescription=Namen\r\nApplication=2\r\nImportClass=ksbimport.importkunden\r\n"
         "Provider=Textdatei\r\nFileName=namen.txt\r\nColumnHeadings=True\r\nFileFormat=ANSI\r\nDelimiter=;\r\n"
         "[FieldAssignments]\r\nKundenNummer=FIELD:Nr\r\nBez1=FIELD:Name\r\nPLZ=CONST:5\r\nOrt=CONST:Ulm\r\n";
  std::ofstream(home + "/Import/namen.txt") << "Nr;Name\r\n1;A\r\nkeine;B\r\n3;C\r\n";
  const testing::ProgramResult stopped =
      testing::RunProgram({program, "run", "Namen", "--folder", home, "--host", host, "--max-errors", "1"});
  EXPECT_THAT(stopped.err, Not(HasSubstr(server.password())));
  EXPECT_THAT(stopped.err, HasSubstr("Das Kennwort der Verbindung ist ausgelassen; PGPASSWORD"));
  constexpr std::string_view kFront = "Fortsetzen mit: kestrel-import ";
  const std::size_t start = stopped.err.find(kFront);
  ASSERT_NE(start, std::string::npos) << stopped.err;
  const std::string command =
      stopped.err.substr(start + kFront.size(), stopped.err.find('\n', start) - start - kFront.size());
  const testing::ProgramResult rest = testing::RunProgram({"/bin/sh", "-c", "'" + program + "' " + command},
                                                          {{"PGPASSWORD", server.password()}});
  EXPECT_EQ(rest.status, 0) << command << "\n" << rest.err;
  const RecordsetPtr names =
      OpenConnection(host)->OpenRecordset("SELECT string_agg(Bez1, ' ' ORDER BY Bez1) FROM Kunden");
  EXPECT_EQ(names->TextAt(0), "A B C");
}

}  // namespace
}  // namespace kestrel::cli
