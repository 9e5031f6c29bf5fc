// The program's own small files (the last user's name, saved queries) are
// written whole: a new file takes the old one's place, and the old file is
// never changed in place, so a crash or a full disk in the middle of a write
// leaves the old file or the new one. A second name for the old file (a hard
// link) shows it: written in place, it would show the new bytes, or part of
// them.
#include "ui/whole_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <string>

#include "records/query_lines.h"
#include "tests/support/temp_dir.h"
#include "users/run_values.h"
#include "users/user_store.h"

namespace ombrel {
namespace {

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class WholeFileTest : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return QString::fromStdString(dir_.File(name)); }
  // Writes `old` at `path`, gives it a second name, runs `write`, and
  // checks that the second name still holds `old` while `path` holds what
  // `write` wrote.
  void ExpectReplacedWhole(const QString& path, const QByteArray& old,
                           const std::function<void()>& write, const QByteArray& expected) {
    ASSERT_TRUE(WriteWholeFile(path, old));
    const QString witness = path + QStringLiteral(".old");
    ASSERT_EQ(link(QFile::encodeName(path).constData(), QFile::encodeName(witness).constData()), 0);
    write();
    EXPECT_EQ(Contents(path), expected);
    EXPECT_EQ(Contents(witness), old) << "the old file was written in place";
    // Nothing is left beside it.
    EXPECT_EQ(QDir(QString::fromStdString(dir_.Path())).entryList(QDir::Files).size(), 2);
  }

  cairn::testing::TTempDir dir_;
};

TEST_F(WholeFileTest, TheLastUsersNameReplacesTheFileWhole) {
  RunValues().progpath = QString::fromStdString(dir_.Path()) + QLatin1Char('/');
  ExpectReplacedWhole(
      Path("user.txt"), "SOMEBODY WITH A LONG NAME\r\n", [] { WriteLastUser("ANN"); }, "ANN\r\n");
  EXPECT_EQ(ReadLastUser(), QStringLiteral("ANN"));
}

TEST_F(WholeFileTest, ASavedQueryReplacesTheFileWhole) {
  const QString path = Path("late.qry");
  const QStringList lines = {QStringLiteral("[Priority] > 3"), QStringLiteral("and"),
                             QStringLiteral("[User] = 'ANN'")};
  ExpectReplacedWhole(
      path, "[Title] = 'an older and much longer query than the new one'\r\n",
      [&] { SaveQueryFile(path, lines); }, QueryFilterText(lines).toLatin1());
  EXPECT_EQ(LoadQueryFile(path), lines);
}

TEST_F(WholeFileTest, AFileThatCannotBeWrittenLeavesTheOldOneAsItWas) {
  // Where no new file can be made beside it, nothing changes.
  EXPECT_FALSE(WriteWholeFile(Path("no such folder/user.txt"), "ANN\r\n"));
  const QString path = Path("kept.txt");
  ASSERT_TRUE(WriteWholeFile(path, "old\r\n"));
  EXPECT_FALSE(WriteWholeFile(path + QStringLiteral("/inside"), "new\r\n"));
  EXPECT_EQ(Contents(path), "old\r\n");
}

}  // namespace
}  // namespace ombrel
