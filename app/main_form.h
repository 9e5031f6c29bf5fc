// Tmainform: the program's main window. It holds the list of logs and, once
// a log is open in table1, the sort-order box, the record grid, the
// description, the navigator and the status line. Its handlers are named
// after the window's controls and events; their bodies live in
// main_form*.cpp by concern: start-up, states and help here, the log files
// in main_form_logs.cpp, record browsing in main_form_browsing.cpp, printing
// in main_form_printing.cpp.
#pragma once

#include <QDateTime>
#include <QLabel>
#include <QMainWindow>
#include <functional>
#include <memory>

#include "data_controls/db_navigator.h"
#include "engine/dataset/data_source.h"
#include "engine/table/cairn_table.h"

class QAction;
class QCheckBox;
class QFileSystemWatcher;
class QTimer;
class QComboBox;
class QMenu;
class QSplitter;
class QToolButton;

namespace ombrel {

class TDBGrid;
class TDBNavigator;
class TDBRichEdit;
class TFileListBox;
class TFormStorage;
class TStatusBar;
class Tdelfileform;
class Tdelusersform;
class Tadduserform;
class Tpasswordchangeform;
class Taboutforms;
class Tfaqform;
class Tqueryform;
class Tsearchform;
class Tgetuserform2;
class Tprintform;
class Tprintallform;
class Tpform;
class Trepairlogform;

// The dialogs the main window opens, made before it by the program.
struct TMainFormDialogs {
  Tdelfileform* delfileform = nullptr;
  Taboutforms* aboutforms = nullptr;
  Tfaqform* faqform = nullptr;
  Tgetuserform2* getuserform2 = nullptr;
  Tdelusersform* delusersform = nullptr;
  Tadduserform* adduserform = nullptr;
  Tpasswordchangeform* passwordchangeform = nullptr;
  Tsearchform* searchform = nullptr;
  Tqueryform* queryform = nullptr;
  Tprintform* printform = nullptr;
  Tprintallform* printallform = nullptr;
  Tpform* pform = nullptr;
  Trepairlogform* repairlogform = nullptr;
};

class Tmainform : public QMainWindow {
  Q_OBJECT
 public:
  explicit Tmainform(QWidget* parent = nullptr);
  ~Tmainform() override;

  void SetDialogs(const TMainFormDialogs& dialogs) { dialogs_ = dialogs; }
  // Restores the settings, shows the window and runs FormShow. An error
  // passes to the caller (start-up ends the program then).
  void ShowAtStartup();

  // Opens the record editor on table1 (insert or edit already begun); the
  // editor posts or cancels. Until an editor is connected nothing opens.
  std::function<void()> ShowEditor;

  cairn::TCairnTable& table1() { return table1_; }
  cairn::TDataSource& DataSource1() { return data_source1_; }

  // Controls, for the other windows and for tests.
  TFileListBox* FileListBox1() const { return file_list_box1_; }
  QComboBox* ComboBox1() const { return combo_box1_; }
  TDBGrid* DBGrid1() const { return dbgrid1_; }
  TDBRichEdit* DBRichEdit1() const { return dbrichedit1_; }
  TDBNavigator* DBNavPlus1() const { return dbnavplus1_; }
  TStatusBar* StatusBar1() const { return status_bar1_; }
  TStatusBar* StatusBar2() const { return status_bar2_; }
  QWidget* Panel1() const { return panel1_; }
  QWidget* Panel2() const { return panel2_; }
  QWidget* dbpanel() const { return dbpanel_; }
  QToolButton* SpeedButton(int number) const;
  QLabel* Labelindex() const { return labelindex_; }
  QMenu* ColumnsMenu() const { return columns_menu_; }
  QMenu* ReminderMenu() const { return reminder_menu_; }
  QAction* Action(const QString& object_name) const;
  TFormStorage& FormStorage1() const { return *form_storage1_; }

  // Handlers (what a click or a key press runs).
  void showstatus();
  void displayhint();
  void Exit1Click();
  void CreateNewLog1Click();
  void DeleteLog1Click();
  // "Check and Repair Log…": the administrator checks the selected log (or
  // the open one) and repairs it when needed.
  void CheckandRepairLog1Click();
  void Print1Click();
  // "Refresh" (F5): the open log as it now is, other users' changes
  // included, and the list of logs as the data folder now holds them.
  void Refresh1Click();
  // Timer1, about once a second: while the program is idle, follows other
  // users' changes to the open log and to the data folder.
  void Timer1Timer();
  QTimer* Timer1() const { return timer1_; }
  void FileListBox1DblClick();
  void DBNavPlus1Click(TNavigateBtn button);
  void DBGrid1DblClick();
  void ComboBox1Click();
  void setcol1Click(QAction* item);
  void buildcolumsmenu();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void SpeedButton5Click();
  // Both Reminder entries: 1 today only, 2 today or earlier.
  void ShowRemindDatesforTodayOnly1Click(int tag);
  // Shows "Close Query" (a query was executed).
  void ShowCloseQuery();
  void EnterUserName1Click();
  void AddUsers1Click();
  void DeleteUsers1Click();
  void Contents1Click();
  void FAQ1Click();
  void Support1Click();
  void OmbrelHomeontheWeb1Click();
  void About1Click();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void FormClose();
  void table1AfterOpen();
  void table1BeforeClose();
  void table1AfterClose();
  void DataSource1StateChange();

  void CreateMenus();
  QWidget* CreateTopBar();
  QWidget* CreateLeftPanel();
  QWidget* CreateRecordArea();
  void CreateStorage();
  // Puts the left panel's width and the grid's height into the splitters.
  void ApplyPanelSizes();
  // The edit follow-up of the navigator and the grid's double click.
  void EditFollowUp();
  // Other users' changes (main_form_sharing.cpp). The view brought up to
  // the log as it now is, keeping the current record or going to its
  // neighbour when another user deleted it.
  void refreshview();
  // refreshview when another user changed the log since the view last
  // looked: one counter read per file, no lock.
  void followothers();
  // Before a command acts on the record the user sees: the view brought up
  // to date, and 8710 when that record is gone (the view then stands on
  // its neighbour). Nothing when no record is shown.
  void checkshownrecord();
  // An edit or delete the engine refused because another user deleted the
  // record between the check and the record's lock (8710): the view is
  // brought up to date once the command has shown the error.
  void table1RecordGone(const cairn::EDatabaseError& error);
  // Read-only logs cannot be changed: 11013, naming the data file.
  void checkwritable();
  // The list of logs re-read when the data folder's entries changed.
  void followdatafolder();
  void watchdatafolder();
  // Checks and repairs the log whose data file is `path` (closing it here
  // first when it is the open log).
  void repairlog(const QString& path);
  // The caption: "Ombrel", and "read-only" when the open log is.
  void showcaption();

  // Today's date in a date field.
  static void SetToday(cairn::TField& field);

  TMainFormDialogs dialogs_;
  cairn::TCairnTable table1_;
  cairn::TDataSource data_source1_;
  std::unique_ptr<TFormStorage> form_storage1_;

  QWidget* panel1_ = nullptr;
  QComboBox* combo_box1_ = nullptr;
  QToolButton* speed_buttons_[5] = {};
  QWidget* panel2_ = nullptr;
  TFileListBox* file_list_box1_ = nullptr;
  QSplitter* splitter1_ = nullptr;
  QWidget* dbpanel_ = nullptr;
  QSplitter* splitter2_ = nullptr;
  TDBGrid* dbgrid1_ = nullptr;
  TDBRichEdit* dbrichedit1_ = nullptr;
  TDBNavigator* dbnavplus1_ = nullptr;
  TStatusBar* status_bar1_ = nullptr;
  TStatusBar* status_bar2_ = nullptr;
  QLabel* labelindex_ = nullptr;
  QLabel* labeluser_ = nullptr;
  QCheckBox* oktogetname_ = nullptr;
  QMenu* columns_menu_ = nullptr;
  QMenu* reminder_menu_ = nullptr;
  QTimer* timer1_ = nullptr;
  QFileSystemWatcher* folder_watcher_ = nullptr;
  QDateTime folder_stamp_;
  // The sizes the layout keeps: the left panel's width and the grid's height.
  int panel2_width_ = 185;
  int grid_height_ = 232;
  bool centre_on_show_ = true;
  bool closed_ = false;
};

}  // namespace ombrel
