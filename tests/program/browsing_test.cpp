// Record browsing: the navigator and its follow-ups, the status line, the
// grid, the sort order and the Columns menu.
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "app/profile_file.h"
#include "data_controls/db_grid.h"
#include "data_controls/db_navigator.h"
#include "engine/core/date_time.h"
#include "engine/dataset/field.h"
#include "engine/files/field_types.h"
#include "tests/program/program_fixture.h"
#include "tools/templates/shipped_tables.h"
#include "ui/engine_text.h"
#include "users/run_values.h"

namespace ombrel::testing {
namespace {

// Each test starts as the new admin "alice" with the 40-record log "Ideas" open. Tests that
// restart call Stop, which writes the settings, then Start and OpenLog again.
class BrowsingTest : public TProgramTest {
 protected:
  // The file list box is updated between making the log and opening it, so the new Ideas.dat is
  // listed when OpenLog picks it. The ASSERT ends the test early if the table did not open.
  void SetUp() override {
    StartAsNewAdmin(QStringLiteral("alice"));
    MakeLog(QStringLiteral("Ideas"), Ideas(40));
    Main().FileListBox1()->Update();
    OpenLog(QStringLiteral("Ideas.dat"));
    ASSERT_TRUE(Main().table1().Active());
  }
  // Clicks the navigator's own button rather than calling the table, so the button's enabled state
  // and its follow-ups (the delete question, the editor) run as they would for a user.
  void Press(TNavigateBtn button) { Click(Main().DBNavPlus1()->Button(button)); }
  QString Title() { return FromEngine(Main().table1().FieldByName("Title").AsString()); }
  // Joins the four status panels, e.g. "User: alice | DB: <data>/Ideas.dat | Record Count: 40 |
  // Current Record: 1".
  QString Status() {
    return QStringList{StatusText(0), StatusText(1), StatusText(2), StatusText(3)}.join(
        QStringLiteral(" | "));
  }
  // The texts the grid shows in a row, for its visible columns in order.
  QStringList GridRow(int row) {
    // Walks visual positions and maps each to its logical column, so a moved column is reported
    // where it is shown. Hidden columns are skipped: with Remind date hidden a row gives five
    // texts, not six.
    TDBGrid& grid = *Main().DBGrid1();
    QStringList texts;
    for (int i = 0; i < grid.ColumnCount(); ++i) {
      int logical = grid.horizontalHeader()->logicalIndex(i);
      if (!grid.isColumnHidden(logical))
        texts << grid.model()->index(row, logical).data().toString();
    }
    return texts;
  }
  // Month/day/year without leading zeros, the form the grid shows for stored dates such as
  // "1/1/2026".
  static QString Today() {
    int year, month, day;
    cairn::DecodeDayNumber(cairn::LocalNow().day_number, &year, &month, &day);
    return QStringLiteral("%1/%2/%3").arg(month).arg(day).arg(year);
  }
};

TEST_F(BrowsingTest, TheNavigatorMovesAndTheStatusLineFollows) {
  QString db = QStringLiteral("DB: ") + data_ + QStringLiteral("/Ideas.dat");
  EXPECT_EQ(Status(), QStringLiteral("User: alice | ") + db +
                          QStringLiteral(" | Record Count: 40 | Current Record: 1"));
  SaveScreenshot(Main(), QStringLiteral("main-window-log-open"));
  // On record 1, First and Prior are disabled; after Last, Next and Last are.
  EXPECT_FALSE(Main().DBNavPlus1()->Button(nbFirst)->isEnabled());
  EXPECT_FALSE(Main().DBNavPlus1()->Button(nbPrior)->isEnabled());
  // Two Nexts from record 1 land on record 3, "Idea 3".
  Press(nbNext);
  Press(nbNext);
  EXPECT_EQ(Title(), QStringLiteral("Idea 3"));
  EXPECT_EQ(StatusText(3), QStringLiteral("Current Record: 3"));
  Press(nbLast);
  EXPECT_EQ(StatusText(3), QStringLiteral("Current Record: 40"));
  EXPECT_FALSE(Main().DBNavPlus1()->Button(nbNext)->isEnabled());
  EXPECT_FALSE(Main().DBNavPlus1()->Button(nbLast)->isEnabled());
  Press(nbPrior);
  EXPECT_EQ(Title(), QStringLiteral("Idea 39"));
  Press(nbFirst);
  EXPECT_EQ(Title(), QStringLiteral("Idea 1"));
  // Only the seven buttons of the log are shown.
  for (TNavigateBtn hidden : {nbPost, nbCancel, nbRefresh})
    EXPECT_FALSE(Main().DBNavPlus1()->Button(hidden)->isVisible());
}

// How much of a button (its caption and picture) is drawn green.
int GreenPixels(QToolButton& button) {
  // Counts pixels whose green exceeds both red and blue by more than 40. For example, (40, 200,
  // 60) counts, while grey (128, 128, 128) or white does not.
  QImage image = button.grab().toImage();
  int green = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      QColor colour = image.pixelColor(x, y);
      if (colour.green() - std::max(colour.red(), colour.blue()) > 40) ++green;
    }
  }
  return green;
}

TEST_F(BrowsingTest, DisabledNavigatorButtonsLookDisabled) {
  // On the first record First and Prior do nothing; Next and Last work.
  TDBNavigator& navigator = *Main().DBNavPlus1();
  ASSERT_FALSE(navigator.Button(nbFirst)->isEnabled());
  ASSERT_TRUE(navigator.Button(nbNext)->isEnabled());
  SaveScreenshot(navigator, QStringLiteral("navigator-on-first-record"));
  // The enabled Next draws some green, while the disabled First and Prior draw none.
  EXPECT_GT(GreenPixels(*navigator.Button(nbNext)), 0);
  EXPECT_EQ(GreenPixels(*navigator.Button(nbFirst)), 0);
  EXPECT_EQ(GreenPixels(*navigator.Button(nbPrior)), 0);
}

TEST_F(BrowsingTest, DeleteAsksFirstAndTheCountDropsByOne) {
  // Cancel keeps all 40 records and stays on Idea 2. OK deletes Idea 2, and the following record,
  // Idea 3, becomes current.
  Press(nbNext);
  Dialogs().QueueAnswer(TModalResult::Cancel);
  Press(nbDelete);
  EXPECT_EQ(Main().table1().RecordCount(), 40);
  EXPECT_EQ(Title(), QStringLiteral("Idea 2"));
  Dialogs().QueueAnswer(TModalResult::OK);
  Press(nbDelete);
  // Both presses asked the same question, so two identical messages were recorded.
  EXPECT_EQ(Dialogs().MessageTexts(), QStringList(2, QStringLiteral("Delete record?")));
  EXPECT_EQ(Dialogs().Messages()[0].buttons, mbOK | mbCancel);
  EXPECT_EQ(Dialogs().Messages()[0].title, QStringLiteral("Confirm"));
  EXPECT_EQ(StatusText(2), QStringLiteral("Record Count: 39"));
  EXPECT_EQ(Title(), QStringLiteral("Idea 3"));
  // Ctrl+Delete in the grid asks the same.
  Dialogs().QueueAnswer(TModalResult::OK);
  // Ctrl+Delete in the grid; the third recorded message shows it asked again before the count fell
  // to 38.
  QTest::keyClick(Main().DBGrid1(), Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Main().table1().RecordCount(), 38);
  EXPECT_EQ(Dialogs().Messages().size(), 3u);
}

TEST_F(BrowsingTest, InsertStampsTheNewRecordWithTheUserAndToday) {
  bool editor_shown = false;
  // The editor hook inspects the new record and cancels it, so the insert leaves the count at 40.
  Main().ShowEditor = [&] {
    editor_shown = true;
    EXPECT_EQ(Main().table1().State(), cairn::dsInsert);
    EXPECT_EQ(FromEngine(Main().table1().FieldByName("User").AsString()), QStringLiteral("alice"));
    EXPECT_EQ(FromEngine(Main().table1().FieldByName("Date").AsString()), Today());
    Main().table1().Cancel();
  };
  Press(nbInsert);
  EXPECT_TRUE(editor_shown);
  EXPECT_EQ(Main().table1().RecordCount(), 40);
}

TEST_F(BrowsingTest, EditFillsABlankUserAndDateAndKeepsAUserName) {
  // Idea 1 keeps its user; a record without user and date gets both.
  Main().table1().Edit();
  Main().table1().FieldByName("User").Clear();
  Main().table1().FieldByName("Date").Clear();
  Main().table1().Post();
  QStringList seen;
  Main().ShowEditor = [&] {
    EXPECT_EQ(Main().table1().State(), cairn::dsEdit);
    EXPECT_TRUE(Main().table1().Modified());
    seen << FromEngine(Main().table1().FieldByName("User").AsString()) + QLatin1Char('/') +
                FromEngine(Main().table1().FieldByName("Date").AsString());
    Main().table1().Post();
  };
  // bob becomes the current user only now. A filled-in user therefore reads bob, while a record
  // that already had a user still shows alice.
  RunValues().currentuser = QStringLiteral("bob");
  Press(nbEdit);
  Press(nbNext);
  // A double click on the grid does what Edit does.
  QTest::mouseDClick(Main().DBGrid1()->viewport(), Qt::LeftButton, {},
                     Main().DBGrid1()->visualRect(Main().DBGrid1()->model()->index(1, 1)).center());
  // Record 1 was blank and gets bob and today. Record 2, opened by double-clicking grid row 1,
  // keeps alice and its stored date 1/2/2026.
  EXPECT_EQ(seen,
            (QStringList{QStringLiteral("bob/") + Today(), QStringLiteral("alice/1/2/2026")}));
}

TEST_F(BrowsingTest, EditOnAnEmptyLogStartsANewRecord) {
  MakeLog(QStringLiteral("Empty"), {});
  Main().FileListBox1()->Update();
  OpenLog(QStringLiteral("Empty.dat"));
  // On an empty log the current record is 0 and Delete is disabled.
  EXPECT_EQ(StatusText(2), QStringLiteral("Record Count: 0"));
  EXPECT_EQ(StatusText(3), QStringLiteral("Current Record: 0"));
  EXPECT_FALSE(Main().DBNavPlus1()->Button(nbDelete)->isEnabled());
  cairn::TDataSetState state = cairn::dsInactive;
  QString user;
  Main().ShowEditor = [&] {
    state = Main().table1().State();
    user = FromEngine(Main().table1().FieldByName("User").AsString());
    Main().table1().Post();
  };
  // With no record to edit, Edit runs as an insert, stamped with the user. Posting it makes the
  // count 1.
  Press(nbEdit);
  EXPECT_EQ(state, cairn::dsInsert);
  EXPECT_EQ(user, QStringLiteral("alice"));
  EXPECT_EQ(StatusText(2), QStringLiteral("Record Count: 1"));
}

TEST_F(BrowsingTest, AFailingNavigatorActionIsShownAndItsFollowUpDoesNotRun) {
  bool editor_shown = false;
  Main().ShowEditor = [&] { editor_shown = true; };
  // Another cursor holds the record: the edit fails with the engine's lock
  // message after its retries.
  cairn::TCairnTable other;
  // A second cursor on the same table file, left in edit so that it holds the record.
  other.SetTableName(Main().table1().TableName());
  other.Open();
  other.Edit();
  Main().table1().SetLockRetryCount(0);
  Press(nbEdit);
  // The other cursor leaves edit only after the press, so its hold lasts through the whole
  // attempt.
  other.Cancel();
  EXPECT_FALSE(editor_shown);
  ASSERT_EQ(Dialogs().Messages().size(), 1u);
  EXPECT_TRUE(
      Dialogs().Messages()[0].text.startsWith(QStringLiteral("Cairn Engine Error # 10258 ")))
      << Dialogs().Messages()[0].text.toStdString();
  // The failed edit leaves the table browsing, not in edit.
  EXPECT_EQ(Main().table1().State(), cairn::dsBrowse);
}

TEST_F(BrowsingTest, AFollowUpThatCannotFillInTheDefaultsIsShownAndOpensNoEditor) {
  // A log whose "User" holds numbers: the user's name cannot be filled in.
  cairn::TTableDef definition = LogTemplateDefinition();
  for (cairn::TTableFieldDef& field : definition.fields) {
    // Only the User field is replaced, by an integer field of the same name. The other template
    // fields stay as they are.
    if (field.name == "User") field = cairn::MakeFieldDef("User", cairn::TypeInteger);
  }
  std::vector<TLogRecord> records = Ideas(3);
  for (TLogRecord& record : records)
    record.user.clear();
  MakeLog(QStringLiteral("Numbered"), definition, records);
  Main().FileListBox1()->Update();
  OpenLog(QStringLiteral("Numbered.dat"));
  ASSERT_TRUE(Main().table1().Active());
  bool editor_shown = false;
  Main().ShowEditor = [&] { editor_shown = true; };
  // Three ways into the editor. Each must show one message naming alice, titled "Ombrel", and
  // never call ShowEditor.
  struct TCase {
    const char* name;
    std::function<void()> act;
  } cases[] = {
      {"Edit", [&] { Press(nbEdit); }},
      {"Insert", [&] { Press(nbInsert); }},
      {"double click",
       [&] {
         TDBGrid& grid = *Main().DBGrid1();
         QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {},
                            grid.visualRect(grid.model()->index(0, 1)).center());
       }},
  };
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.name);
    // Clearing the records first makes the count of 1 apply to this case alone.
    Dialogs().ClearRecords();
    each.act();
    EXPECT_FALSE(editor_shown);
    ASSERT_EQ(Dialogs().Messages().size(), 1u);
    EXPECT_TRUE(Dialogs().Messages()[0].text.contains(QStringLiteral("alice")))
        << Dialogs().Messages()[0].text.toStdString();
    EXPECT_EQ(Dialogs().Messages()[0].title, QStringLiteral("Ombrel"));
    // Cancel ends whatever edit or insert the failed follow-up left, so the next case starts from
    // browse.
    Main().table1().Cancel();
  }
}

TEST_F(BrowsingTest, TheSortOrderReordersTheGridAndIsRemembered) {
  QComboBox* sorting = Main().ComboBox1();
  QStringList names;
  for (int i = 0; i < sorting->count(); ++i)
    names << sorting->itemText(i);
  // The sort choices are the same six names as the grid's columns.
  EXPECT_EQ(names, (QStringList{QStringLiteral("ID"), QStringLiteral("Title"),
                                QStringLiteral("Date"), QStringLiteral("Priority"),
                                QStringLiteral("User"), QStringLiteral("Remind date")}));
  Press(nbNext);
  Press(nbNext);  // "Idea 3"
  // setCurrentIndex alone does not emit activated in Qt. The signal is emitted by hand so the
  // handler runs as for a user's choice.
  sorting->setCurrentIndex(1);
  emit sorting->activated(1);
  EXPECT_EQ(Main().Labelindex()->text(), QStringLiteral("Title"));
  // The record stays current; the status line shows where it is now:
  // after "Idea 1", "Idea 10" to "Idea 19", "Idea 2", "Idea 20" to "Idea 29".
  EXPECT_EQ(Title(), QStringLiteral("Idea 3"));
  // In Title order: Idea 1 is 1, Idea 10 to Idea 19 are 2 to 11, Idea 2 is 12, Idea 20 to Idea 29
  // are 13 to 22, so Idea 3 is 23.
  EXPECT_EQ(StatusText(3), QStringLiteral("Current Record: 23"));
  // Title order: "Idea 1", "Idea 10", "Idea 11" ...
  EXPECT_EQ(GridRow(1).value(1), QStringLiteral("Idea 10"));
  // Stop writes the chosen order's name under Tmainform, key Labelindex_Caption.
  Stop();
  EXPECT_EQ(Setting(QStringLiteral("Tmainform"), QStringLiteral("Labelindex_Caption")),
            QStringLiteral("Title"));
  // After the restart the remembered name selects both the combo item and the table's index.
  ASSERT_TRUE(Start(LogIn(QString())));
  OpenLog(QStringLiteral("Ideas.dat"));
  EXPECT_EQ(Main().ComboBox1()->currentText(), QStringLiteral("Title"));
  EXPECT_EQ(Main().table1().IndexName(), "Title");
  // A log without an index of that name opens in primary order with
  // nothing selected.
  for (const char* extension : {".dat", ".idx", ".blb"}) {
    // The copy has the same three files, index file included, under a new name.
    QFile::copy(data_ + QStringLiteral("/Ideas") + QLatin1String(extension),
                data_ + QStringLiteral("/Plain") + QLatin1String(extension));
  }
  // A remembered order that names no index, so opening the copy must fall back.
  Main().Labelindex()->setText(QStringLiteral("Nowhere"));
  Main().FileListBox1()->Update();
  OpenLog(QStringLiteral("Plain.dat"));
  // Nothing selected, the empty index name means primary order, and the first record is Idea 1.
  EXPECT_EQ(Main().ComboBox1()->currentIndex(), -1);
  EXPECT_EQ(Main().table1().IndexName(), "");
  EXPECT_EQ(Title(), QStringLiteral("Idea 1"));
}

TEST_F(BrowsingTest, ColumnsCanBeHiddenAndShownAndStaySoAcrossRestarts) {
  QMenu* columns = Main().ColumnsMenu();
  QStringList captions;
  for (QAction* item : columns->actions()) {
    captions << item->text();
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(item->statusTip(), QStringLiteral("Check to show column, uncheck to hide"));
  }
  // Every field but the description.
  EXPECT_EQ(captions, (QStringList{QStringLiteral("ID"), QStringLiteral("Title"),
                                   QStringLiteral("Date"), QStringLiteral("Priority"),
                                   QStringLiteral("User"), QStringLiteral("Remind date")}));
  EXPECT_TRUE(columns->isEnabled());
  // Action 5 is Remind date. Unchecking it hides that column, so row 0 shows five texts.
  columns->actions()[5]->trigger();  // Remind date
  EXPECT_EQ(GridRow(0),
            (QStringList{QStringLiteral("1"), QStringLiteral("Idea 1"), QStringLiteral("1/1/2026"),
                         QStringLiteral("1"), QStringLiteral("alice")}));
  // Hiding and showing Title again leaves five visible columns, Remind date still hidden.
  columns->actions()[1]->trigger();  // Title off
  columns->actions()[1]->trigger();  // and on again
  EXPECT_EQ(GridRow(0).size(), 5);
  Stop();
  // Visibility is saved per column index as the strings "False" and "True".
  EXPECT_EQ(Setting(QStringLiteral("Tmainform.DBGrid1_Columns"), QStringLiteral("Item5_Visible")),
            QStringLiteral("False"));
  EXPECT_EQ(Setting(QStringLiteral("Tmainform.DBGrid1_Columns"), QStringLiteral("Item1_Visible")),
            QStringLiteral("True"));
  ASSERT_TRUE(Start(LogIn(QString())));
  OpenLog(QStringLiteral("Ideas.dat"));
  // After the restart the menu item reflects the saved state, and the column stays hidden.
  EXPECT_FALSE(Main().ColumnsMenu()->actions()[5]->isChecked());
  EXPECT_EQ(GridRow(0).size(), 5);
  // Closing the log disables the menu.
  Main().Action(QStringLiteral("Print1"))->trigger();
  EXPECT_FALSE(Main().ColumnsMenu()->isEnabled());
}

TEST_F(BrowsingTest, AHiddenColumnKeepsItsWidthThroughFiltersAndRestarts) {
  TDBGrid& grid = *Main().DBGrid1();
  QAction* title = Main().ColumnsMenu()->actions()[1];
  auto shown_width = [&] { return grid.horizontalHeader()->sectionSize(1); };
  // The width is set while Title is shown; the column is then hidden before the filter runs.
  grid.horizontalHeader()->resizeSection(1, 300);
  title->trigger();  // hidden
  // A reminder filter and its end read the records anew while it is hidden.
  Main().Action(QStringLiteral("ShowRemindDatesforTodayOnly1"))->trigger();
  // SpeedButton 5 ends the filter, which reads the records again while Title is still hidden.
  Click(Main().SpeedButton(5));
  title->trigger();  // shown
  EXPECT_EQ(shown_width(), 300);
  // Title is hidden again before Stop, so the saved Item1_Width is that of a hidden column.
  title->trigger();
  Stop();
  EXPECT_EQ(Setting(QStringLiteral("Tmainform.DBGrid1_Columns"), QStringLiteral("Item1_Width")),
            QStringLiteral("300"));
  ASSERT_TRUE(Start(LogIn(QString())));
  OpenLog(QStringLiteral("Ideas.dat"));
  // Showing Title after the restart gives the saved 300, with its data intact.
  Main().ColumnsMenu()->actions()[1]->trigger();
  EXPECT_EQ(Main().DBGrid1()->horizontalHeader()->sectionSize(1), 300);
  EXPECT_EQ(GridRow(0).value(1), QStringLiteral("Idea 1"));
}

TEST_F(BrowsingTest, AWidthOfNothingFromAnOlderSettingsFileGivesTheDesignWidth) {
  // Read before any hiding, as the width to expect once the saved 0 is replaced.
  int priority_width = Main().DBGrid1()->ColumnWidth(3);
  Main().DBGrid1()->SetColumnVisible(1, false);
  Main().DBGrid1()->SetColumnVisible(3, false);
  Stop();
  // What an older version wrote for the hidden columns.
  TProfileFile settings(settings_);
  settings.WriteString(QStringLiteral("Tmainform.DBGrid1_Columns"), QStringLiteral("Item1_Width"),
                       QStringLiteral("0"));
  settings.WriteString(QStringLiteral("Tmainform.DBGrid1_Columns"), QStringLiteral("Item3_Width"),
                       QStringLiteral("0"));
  settings.Flush();
  ASSERT_TRUE(Start(LogIn(QString())));
  OpenLog(QStringLiteral("Ideas.dat"));
  // Showing both columns: a saved 0 gives Title 267 and Priority its width from before, not a
  // zero-width column.
  Main().ColumnsMenu()->actions()[1]->trigger();
  Main().ColumnsMenu()->actions()[3]->trigger();
  QHeaderView* header = Main().DBGrid1()->horizontalHeader();
  EXPECT_EQ(header->sectionSize(1), 267);
  EXPECT_EQ(header->sectionSize(3), priority_width);
  EXPECT_EQ(Main().DBGrid1()->ColumnWidth(1), 267);
}

TEST_F(BrowsingTest, AMovedColumnKeepsItsPlaceAcrossRestarts) {
  QHeaderView* header = Main().DBGrid1()->horizontalHeader();
  // What dragging the Title column's header to the front does.
  header->moveSection(1, 0);
  EXPECT_EQ(Main().DBGrid1()->DisplayColumn(0).field_name, QStringLiteral("Title"));
  Stop();
  // The saved order is by visual position: Item0_FieldName is now Title.
  EXPECT_EQ(Setting(QStringLiteral("Tmainform.DBGrid1_Columns"), QStringLiteral("Item0_FieldName")),
            QStringLiteral("Title"));
  ASSERT_TRUE(Start(LogIn(QString())));
  OpenLog(QStringLiteral("Ideas.dat"));
  // After the restart visual column 0 holds the title and column 1 the ID "1".
  EXPECT_EQ(GridRow(0).value(0), QStringLiteral("Idea 1"));
  EXPECT_EQ(GridRow(0).value(1), QStringLiteral("1"));
}

TEST_F(BrowsingTest, TheGridReadsRowsByPositionAndClicksMoveTheCurrentRecord) {
  TDBGrid& grid = *Main().DBGrid1();
  // The model has a row for each of the 40 records.
  EXPECT_EQ(grid.model()->rowCount(), 40);
  QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Title(), QStringLiteral("Idea 40"));
  EXPECT_EQ(StatusText(3), QStringLiteral("Current Record: 40"));
  EXPECT_EQ(GridRow(39).value(1), QStringLiteral("Idea 40"));
  // The indicator marks the current record's row.
  EXPECT_EQ(grid.model()->headerData(39, Qt::Vertical).toString(), QStringLiteral("\u25B6"));
  EXPECT_EQ(grid.model()->headerData(0, Qt::Vertical).toString(), QString());
  // A click on a row makes its record current.
  grid.scrollToTop();
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                    grid.visualRect(grid.model()->index(4, 1)).center());
  EXPECT_EQ(Title(), QStringLiteral("Idea 5"));
  QTest::keyClick(&grid, Qt::Key_Down);
  EXPECT_EQ(Title(), QStringLiteral("Idea 6"));
  // Moving with the navigator moves the grid's selection.
  Press(nbNext);
  // Down moved to Idea 6 (row 5); Next moves to Idea 7, and the grid's current row follows to 6.
  EXPECT_EQ(grid.currentIndex().row(), 6);
  // What the record shows in the grid follows a change made to it.
  Main().table1().Edit();
  Main().table1().FieldByName("Title").SetAsString("Renamed");
  // The grid shows the edited title before Post as well as after it.
  EXPECT_EQ(GridRow(6).value(1), QStringLiteral("Renamed"));
  Main().table1().Post();
  EXPECT_EQ(GridRow(6).value(1), QStringLiteral("Renamed"));
}

}  // namespace
}  // namespace ombrel::testing
