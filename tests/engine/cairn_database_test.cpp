// Database components: the temporary databases a session makes for its
// datasets, finding databases by name, the name rules, and closing (which
// closes the datasets attached).
#include "engine/table/cairn_database.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/table/cairn_session.h"
#include "tests/engine/memory_dataset.h"
#include "tests/engine/session_test_support.h"

namespace cairn::test {
namespace {

using DatabaseTest = SessionListTest;

// With keep-connections off, the first Open creates a connected temporary database and the second
// dataset reuses it. The use count follows the open datasets (2, then 1), and the session's list
// empties only when the last one closes.
TEST_F(DatabaseTest, ATemporaryDatabaseServesItsDatasetsAndGoesWithTheLastOne) {
  TCairnSession& session = Default();
  // Turning this off is what makes the temporary database report KeepConnection false and be
  // removed when its use count reaches zero.
  session.SetKeepConnections(false);
  // Both datasets name no database, so both resolve to the same nameless temporary one.
  TSessionDataSet first(session, "");
  TSessionDataSet second(session, "");
  first.Open();
  EXPECT_TRUE(session.Active());
  TCairnDatabase* database = first.Database();
  ASSERT_NE(database, nullptr);
  EXPECT_TRUE(database->Temporary());
  EXPECT_TRUE(database->Connected());
  EXPECT_FALSE(database->KeepConnection());
  // Only the opened dataset is attached; the second one is constructed but not yet open.
  EXPECT_EQ(database->DataSets(), std::vector<TDataSet*>{&first});

  second.Open();
  EXPECT_EQ(second.Database(), database);
  EXPECT_EQ(database->UseCount(), 2);
  first.Close();
  EXPECT_EQ(session.Databases(), std::vector<TCairnDatabase*>{database});
  EXPECT_EQ(database->UseCount(), 1);
  second.Close();
  EXPECT_TRUE(session.Databases().empty());

  // Closed from outside, it closes its dataset and stays for its caller.
  first.Open();
  TCairnDatabase* closed = first.Database();
  // Closing the database itself, rather than its datasets, closes the dataset but leaves the
  // database listed and unconnected, because it was not released through the use count.
  closed->Close();
  EXPECT_FALSE(first.Active());
  EXPECT_FALSE(closed->Connected());
  EXPECT_EQ(session.Databases(), std::vector<TCairnDatabase*>{closed});
  // OpenDatabase with an empty name finds that same listed database and connects it again instead
  // of making a new one.
  EXPECT_EQ(&session.OpenDatabase("", nullptr), closed);
  EXPECT_TRUE(closed->Connected());
}

// With the session's keep-connections setting left as it is, the temporary database made for
// "Logs" keeps its connection and stays listed at use count zero.
TEST_F(DatabaseTest, AKeptTemporaryDatabaseStaysUntilTheSessionEnds) {
  TCairnSession& session = Default();
  TSessionDataSet data_set(session, "Logs");
  data_set.Open();
  TCairnDatabase* database = data_set.Database();
  EXPECT_TRUE(database->KeepConnection());
  data_set.Close();
  ASSERT_EQ(session.Databases(), std::vector<TCairnDatabase*>{database});
  EXPECT_TRUE(database->Connected());
  EXPECT_EQ(database->UseCount(), 0);

  // Found again by its name, without regard to case.
  EXPECT_EQ(&session.OpenDatabase("LOGS", nullptr), database);
  // This releases the use taken by the OpenDatabase above. The kept database leaves the list only
  // when deactivating the session ends it.
  session.CloseDatabase(*database);
  session.SetActive(false);
  EXPECT_TRUE(session.Databases().empty());
}

// A temporary database takes its name as table directory only when the name looks like a path (a
// leading slash or a drive letter with colon). A bare word such as "logs", or an empty name, gives
// an empty directory.
TEST_F(DatabaseTest, TheTableDirectoryOfATemporaryDatabaseIsAPathName) {
  TCairnSession& session = Default();
  struct Case {
    std::string name;
    std::string directory;
  };
  for (const Case& c : std::vector<Case>{{"/data/logs", "/data/logs"},
                                         {"C:\\data", "C:\\data"},
                                         {"D:", "D:"},
                                         {"logs", ""},
                                         {"", ""}}) {
    TCairnDatabase& database = session.OpenDatabase(c.name, nullptr);
    EXPECT_TRUE(database.Temporary()) << c.name;
    EXPECT_EQ(database.TableDirectory(), c.directory) << c.name;
    // Each case releases its database before the next case opens one.
    session.CloseDatabase(database);
  }
  // A named database keeps the directory set on it, and OpenDatabase matches it by name ignoring
  // case instead of creating a temporary database.
  TCairnDatabase named;
  named.SetDatabaseName("Logs");
  named.SetDirectory("/srv/logs");
  EXPECT_EQ(named.TableDirectory(), "/srv/logs");
  EXPECT_EQ(&session.OpenDatabase("logs", nullptr), &named);
}

// A dataset naming "logs" finds the database named "Logs". While KeepConnection is true, the
// database stays connected after the dataset closes. Once it is false, the last close disconnects
// it, though it stays listed.
TEST_F(DatabaseTest, ANamedDatabaseIsUsedByNameAndClosedWhenNotKept) {
  TCairnSession& session = Default();
  TCairnDatabase database;
  database.SetDatabaseName("Logs");
  // A nameless database is listed in the session but can never be matched by a name.
  TCairnDatabase nameless;
  TSessionDataSet data_set(session, "logs");
  data_set.Open();
  EXPECT_EQ(data_set.Database(), &database);
  EXPECT_TRUE(database.Connected());
  data_set.Close();
  EXPECT_TRUE(database.Connected());

  database.SetKeepConnection(false);
  data_set.Open();
  data_set.Close();
  EXPECT_FALSE(database.Connected());
  // The list keeps creation order, and both permanent databases remain even when disconnected or
  // unnamed.
  EXPECT_EQ(session.Databases(), (std::vector<TCairnDatabase*>{&database, &nameless}));

  // A database without a name never stands for a dataset without one.
  TCairnDatabase& temporary = session.OpenDatabase("", nullptr);
  EXPECT_NE(&temporary, &nameless);
  EXPECT_TRUE(temporary.Temporary());
}

// With an owner given, OpenDatabase prefers the shared-handle database created with that owner. A
// different or null owner falls back to the first database of that name.
TEST_F(DatabaseTest, SharedHandleDatabasesOfTheOwnerComeFirst) {
  int form = 0, other_form = 0;
  TCairnSession& session = Default();
  TCairnDatabase first;
  first.SetHandleShared(true);
  first.SetDatabaseName("Logs");
  // Both databases share handles, so the second "Logs" is accepted despite the name clash.
  TCairnDatabase owned(&form);
  owned.SetHandleShared(true);
  owned.SetDatabaseName("Logs");
  EXPECT_EQ(&session.OpenDatabase("Logs", &form), &owned);
  EXPECT_EQ(&session.OpenDatabase("Logs", &other_form), &first);
  EXPECT_EQ(&session.OpenDatabase("Logs", nullptr), &first);
}

// Names with a drive, a backslash or a slash are rejected. Opening without a name fails. A
// duplicate name (ignoring case) in the same session is refused unless both databases share
// handles or they belong to different sessions. Renaming, moving or changing the session is
// refused while the database is open.
TEST_F(DatabaseTest, NameRulesRaiseTheirTexts) {
  TCairnSession& session = Default();
  TCairnDatabase database;
  for (const char* name : {"C:logs", "data\\logs", "/data/logs"}) {
    EXPECT_EQ(ErrorOf([&] { database.SetDatabaseName(name); }),
              "Database name " + std::string(name) + " is not valid.");
  }
  // Every invalid name above was refused, so the name is still empty and Open fails.
  EXPECT_EQ(ErrorOf([&] { database.Open(); }), "Database name is missing.");

  database.SetDatabaseName("Logs");
  TCairnDatabase twin;
  EXPECT_EQ(ErrorOf([&] { twin.SetDatabaseName("LOGS"); }), "Database name LOGS already exists.");
  // Both sharing handles, or another session: no clash.
  database.SetHandleShared(true);
  twin.SetHandleShared(true);
  // With both sharing handles, "LOGS" is accepted; it is cleared again so twin can stop sharing
  // without a clash.
  twin.SetDatabaseName("LOGS");
  twin.SetDatabaseName("");
  twin.SetHandleShared(false);
  TCairnSession second;
  second.SetSessionName("Second");
  // Session names match ignoring case, so this binds twin to the session named "Second", where
  // "Logs" is still free.
  twin.SetSessionName("second");
  twin.SetDatabaseName("Logs");
  EXPECT_EQ(session.Databases(), std::vector<TCairnDatabase*>{&database});
  EXPECT_EQ(second.Databases(), std::vector<TCairnDatabase*>{&twin});

  database.Open();
  for (auto change : std::vector<std::function<void()>>{
           [&] { database.SetDatabaseName("Other"); }, [&] { database.SetDirectory("/x"); },
           [&] { database.SetSessionName("Second"); }}) {
    EXPECT_EQ(ErrorOf(change), "Cannot perform this operation on an open database.");
  }
  // The refused changes left both the name and the empty session name untouched.
  EXPECT_EQ(database.DatabaseName(), "Logs");
  EXPECT_EQ(database.SessionName(), "");

  TCairnDatabase stray;
  stray.SetDatabaseName("Stray");
  stray.SetSessionName("Nowhere");
  // The session name is resolved only on Open, so an unknown one fails there rather than when it
  // is set.
  EXPECT_EQ(ErrorOf([&] { stray.Open(); }), "Session name Nowhere is not valid.");
}

// A temporary database with use count zero gives way when a named database takes its name. One
// still in use, such as "Busy", blocks that name.
TEST_F(DatabaseTest, AnUnusedTemporaryDatabaseGivesWayToANamedOne) {
  TCairnSession& session = Default();
  TCairnDatabase& kept = session.OpenDatabase("Logs", nullptr);
  // Closing drops the use count of the temporary "Logs" database to zero while it stays listed.
  session.CloseDatabase(kept);
  TCairnDatabase& busy = session.OpenDatabase("Busy", nullptr);

  TCairnDatabase named;
  named.SetDatabaseName("logs");
  EXPECT_EQ(ErrorOf([&] { named.SetDatabaseName("busy"); }), "Database name busy already exists.");
  // The idle temporary "Logs" was removed, so only busy and the named database remain.
  EXPECT_EQ(session.Databases(), (std::vector<TCairnDatabase*>{&busy, &named}));
  EXPECT_EQ(&session.OpenDatabase("LOGS", nullptr), &named);
}

// Open runs BeforeConnect before activating the database's session, and the handler may still
// rename the database. Activating the second session also activates the default one.
TEST_F(DatabaseTest, ConnectingCallsBeforeConnectAndActivatesItsSession) {
  TCairnSession second;
  second.SetSessionName("Second");
  TCairnDatabase database;
  database.SetSessionName("Second");
  std::vector<bool> active_before;
  database.BeforeConnect = [&](TCairnDatabase& sender) {
    active_before.push_back(second.Active());
    sender.SetDatabaseName("Named");
  };
  database.Open();
  // The handler ran once, while the second session was still inactive.
  EXPECT_EQ(active_before, std::vector<bool>{false});
  EXPECT_TRUE(second.Active());
  EXPECT_TRUE(Default().Active());
  EXPECT_EQ(&database.Session(), &second);
  EXPECT_EQ(database.DatabaseName(), "Named");
  EXPECT_STREQ(database.EngineVersion(), "1.21");
}

// Closing a database closes every attached dataset, including a plain one that is not a session
// dataset. It then empties the attached list and zeroes the use count.
TEST_F(DatabaseTest, ClosingADatabaseClosesItsDatasets) {
  TCairnSession& session = Default();
  TCairnDatabase database;
  database.SetDatabaseName("Logs");
  TSessionDataSet first(session, "Logs");
  TSessionDataSet second(session, "Logs");
  // A dataset that never detaches itself is closed and let go all the same.
  TMemoryDataSet plain({{"ID", ftInteger}});
  first.Open();
  second.Open();
  plain.Open();
  database.AttachDataSet(&plain);
  database.AttachDataSet(&plain);
  // The repeated attach is ignored, so there are three entries. UseCount stays 2 because only the
  // two session datasets took a use when they opened.
  EXPECT_EQ(database.DataSets().size(), 3u);
  EXPECT_EQ(database.UseCount(), 2);

  database.Close();
  EXPECT_FALSE(first.Active());
  EXPECT_FALSE(second.Active());
  EXPECT_FALSE(plain.Active());
  EXPECT_FALSE(database.Connected());
  EXPECT_TRUE(database.DataSets().empty());
  EXPECT_EQ(database.UseCount(), 0);
}

// Deactivating a session closes the datasets on its named and temporary databases and disconnects
// the named one, which stays listed. The default session's datasets are untouched. Destroying the
// session also frees its temporary databases.
TEST_F(DatabaseTest, EndingASessionClosesEverythingItServes) {
  TCairnDatabase named;
  named.SetDatabaseName("Logs");
  named.SetSessionName("Second");
  auto second = std::make_unique<TCairnSession>();
  second->SetSessionName("Second");
  TSessionDataSet on_named(*second, "Logs");
  TSessionDataSet on_temporary(*second, "/data");
  TSessionDataSet on_default(Default(), "/data");
  on_named.Open();
  on_temporary.Open();
  on_default.Open();
  // Each session makes its own temporary database for the same "/data" path.
  EXPECT_NE(on_temporary.Database(), on_default.Database());

  second->SetActive(false);
  EXPECT_FALSE(on_named.Active());
  EXPECT_FALSE(on_temporary.Active());
  EXPECT_TRUE(on_default.Active());
  EXPECT_FALSE(named.Connected());
  EXPECT_EQ(second->Databases(), std::vector<TCairnDatabase*>{&named});

  // Freeing the session frees its temporary databases with their datasets.
  on_temporary.Open();
  second.reset();
  EXPECT_FALSE(on_temporary.Active());
  // What remains is named and the default session's temporary "/data" database.
  EXPECT_EQ(TCairnDatabase::All().size(), 2u);
}

}  // namespace
}  // namespace cairn::test
