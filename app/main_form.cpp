// Tmainform: creation and layout, start-up, the two states, the table's
// events, the status line and hint bar, closing, and the Help menu.
#include "app/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/form_storage.h"
#include "app/program_folder.h"
#include "data_controls/db_grid.h"
#include "data_controls/db_navigator.h"
#include "data_controls/db_rich_edit.h"
#include "ui/application.h"
#include "ui/dialog_service.h"
#include "ui/engine_text.h"
#include "ui/error_display.h"
#include "ui/file_list_box.h"
#include "ui/program_look.h"
#include "ui/status_bar.h"
#include "users/get_user_form2.h"
#include "users/run_values.h"

namespace ombrel {
namespace {

// Runs a handler from a control: errors go to the general error display.
template <typename THandler>
auto Command(THandler handler) {
  // The handler is copied into a slot with no parameters, so signal arguments such as clicked's
  // checked flag are dropped; RunCommand runs it and passes errors to the general error display.
  return [handler] { RunCommand(handler); };
}

// A flat tool button of fixed 129 by 33 size, with a standard style icon beside its caption; the
// status tip is its hint text.
QToolButton* SpeedButton(const QString& name, const QString& caption, const QString& hint,
                         QStyle::StandardPixmap picture, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(caption);
  button->setStatusTip(hint);
  button->setIcon(parent->style()->standardIcon(picture));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setAutoRaise(true);
  button->setFixedSize(129, 33);
  return button;
}

// A grid column in the program's box and text colours, Arial at height -13 and size 10, with the
// title using the same font; the width may be left unset, as for Priority, User and Remind date
// below.
TDBGridColumn DesignColumn(const char* field, std::optional<int> width) {
  TDBGridColumn column;
  column.field_name = QString::fromLatin1(field);
  column.width = width;
  column.color = ColorToTColor(kProgramBoxes);
  column.font.name = QStringLiteral("Arial");
  column.font.height = -13;
  column.font.size = 10;
  column.font.color = ColorToTColor(kProgramText);
  column.title_font = column.font;
  return column;
}

}  // namespace

Tmainform::Tmainform(QWidget* parent) : QMainWindow(parent) {
  FormCreate();
}

Tmainform::~Tmainform() {
  // A run that ends without closing the window (a cancelled login) saves
  // the settings now.
  if (form_storage1_->Restored() && !form_storage1_->SavedSinceRestore()) {
    RunCommand([this] { form_storage1_->Save(true); });
  }
  // The hint handler captures this window, so it is cleared here; the log is closed while the
  // child widgets still exist, since Qt deletes them only after this body.
  Application().OnHint = nullptr;
  table1_.Close();
}

// Numbers are 1-based as in the button names: SpeedButton(5) is speed_buttons_[4], "Close Query".
// There is no range check, so only 1 to 5 are valid.
QToolButton* Tmainform::SpeedButton(int number) const {
  return speed_buttons_[number - 1];
}

// Finds a menu item by the object name CreateMenus gives it, for example "Refresh1"; findChild
// searches recursively and returns nullptr when no child has that name.
QAction* Tmainform::Action(const QString& object_name) const {
  return findChild<QAction*>(object_name);
}

// Order matters: the central widget is set before the panels are built because they use
// centralWidget() as parent; the grid, description and navigator exist before they are bound to
// data_source1_; CreateStorage captures the splitters and controls, so it runs after all of them.
void Tmainform::FormCreate() {
  setObjectName(QStringLiteral("mainform"));
  setWindowTitle(QStringLiteral("Ombrel"));
  // The default size; showEvent centres the window on its first show unless restored settings
  // placed it.
  resize(742, 494);

  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("client"));
  ApplyProgramLook(*central);
  // Parts of the window without a hint of their own show this one.
  central->setStatusTip(QStringLiteral("Ombrel hint area"));
  setCentralWidget(central);

  splitter1_ = new QSplitter(Qt::Horizontal, central);
  splitter1_->addWidget(CreateLeftPanel());
  splitter1_->addWidget(CreateRecordArea());
  splitter1_->setHandleWidth(3);
  // Stretch factors 0 and 1 give extra width to the record area when the window grows, leaving the
  // list of logs at its width.
  splitter1_->setStretchFactor(0, 0);
  splitter1_->setStretchFactor(1, 1);
  splitter1_->setChildrenCollapsible(false);
  // handle(1) is the handle between the two panes; it takes the name the stored "Splitter1.*" keys
  // use.
  splitter1_->handle(1)->setObjectName(QStringLiteral("Splitter1"));
  // The new handle position is taken as the left pane's width and kept for saving and for
  // ApplyPanelSizes.
  connect(splitter1_, &QSplitter::splitterMoved, this,
          [this](int position, int) { panel2_width_ = position; });

  // Four panels, which showstatus fills with the user, the log, the record count and the current
  // record; StatusBar2 has one panel, for the hint.
  status_bar1_ = new TStatusBar({100, 300, 150, 50}, central);
  status_bar1_->setObjectName(QStringLiteral("StatusBar1"));
  status_bar2_ = new TStatusBar({100}, central);
  status_bar2_->setObjectName(QStringLiteral("StatusBar2"));

  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(CreateTopBar());
  layout->addWidget(splitter1_, 1);
  layout->addWidget(status_bar1_);
  layout->addWidget(status_bar2_);

  // Invisible state holders the settings file keeps.
  labelindex_ = new QLabel(QStringLiteral("ID"), central);
  labelindex_->setObjectName(QStringLiteral("Labelindex"));
  labelindex_->hide();
  labeluser_ = new QLabel(QStringLiteral("New User"), central);
  labeluser_->setObjectName(QStringLiteral("Labeluser"));
  labeluser_->hide();
  oktogetname_ = new QCheckBox(central);
  oktogetname_->setObjectName(QStringLiteral("oktogetname"));
  oktogetname_->setChecked(true);
  oktogetname_->hide();

  CreateMenus();

  // A shared, writable opening: not exclusive, so several users can have the same log open, with
  // 15 lock retries and a lock wait time of 100.
  table1_.SetLockRetryCount(15);
  table1_.SetLockWaitTime(100);
  table1_.SetForceBufferFlush(false);
  table1_.SetExclusive(false);
  table1_.SetReadOnly(false);
  cairn::TFilterOptions options;
  // Filters on table1 then match text regardless of letter case.
  options.Include(cairn::foCaseInsensitive);
  table1_.SetFilterOptions(options);
  // AfterOpen and AfterClose switch the window between its two states; AfterScroll keeps the
  // current record number in the status line.
  table1_.AfterOpen = [this](cairn::TDataSet&) { table1AfterOpen(); };
  table1_.BeforeClose = [this](cairn::TDataSet&) { table1BeforeClose(); };
  table1_.AfterClose = [this](cairn::TDataSet&) { table1AfterClose(); };
  table1_.AfterScroll = [this](cairn::TDataSet&) { showstatus(); };
  table1_.OnEditError = [this](cairn::TDataSet&, cairn::EDatabaseError& error,
                               cairn::TDataAction&) { table1RecordGone(error); };
  // Edit and delete errors share one handler, so a record another user deleted is handled the same
  // way in both.
  table1_.OnDeleteError = table1_.OnEditError;
  data_source1_.SetDataSet(&table1_);
  data_source1_.OnStateChange = [this](cairn::TDataSource&) { DataSource1StateChange(); };
  // The grid, the description and the navigator all follow table1 through the one data source; the
  // description shows the field "description".
  dbgrid1_->SetDataSource(&data_source1_);
  dbnavplus1_->SetDataSource(&data_source1_);
  dbrichedit1_->SetDataSource(&data_source1_);
  dbrichedit1_->SetDataField(QStringLiteral("description"));

  CreateStorage();
  Application().OnHint = [this] { displayhint(); };

  // Timer1Timer runs every 1000 ms from now on, so it also runs while no log is open.
  timer1_ = new QTimer(this);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  timer1_->setInterval(1000);
  connect(timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });
  timer1_->start();

  // No log is open yet.
  panel1_->hide();
  dbpanel_->hide();
  status_bar1_->hide();
  // speed_buttons_[4] is "Close Query": hidden here and in table1AfterClose.
  speed_buttons_[4]->hide();
  columns_menu_->setEnabled(false);
  reminder_menu_->setEnabled(false);
}

QWidget* Tmainform::CreateTopBar() {
  panel1_ = new QWidget(centralWidget());
  panel1_->setObjectName(QStringLiteral("Panel1"));
  panel1_->setFixedHeight(41);
  auto* layout = new QHBoxLayout(panel1_);
  layout->setContentsMargins(6, 0, 6, 2);
  auto* sorting = new QVBoxLayout();
  sorting->setSpacing(0);
  sorting->addWidget(new QLabel(QStringLiteral("Sorting"), panel1_));
  combo_box1_ = new QComboBox(panel1_);
  combo_box1_->setObjectName(QStringLiteral("ComboBox1"));
  // Not editable, so only the open log's index names can be chosen.
  combo_box1_->setEditable(false);
  combo_box1_->setStatusTip(QStringLiteral("Select logical sort order"));
  combo_box1_->setMinimumWidth(140);
  sorting->addWidget(combo_box1_);
  layout->addLayout(sorting);
  layout->addSpacing(12);
  speed_buttons_[0] = ombrel::SpeedButton(
      QStringLiteral("SpeedButton1"), QStringLiteral("Print &All"),
      QStringLiteral("Print all records, detail or summary"), QStyle::SP_DialogSaveButton, panel1_);
  speed_buttons_[1] =
      ombrel::SpeedButton(QStringLiteral("SpeedButton2"), QStringLiteral("&Print Selected"),
                          QStringLiteral("Print the current record"), QStyle::SP_FileIcon, panel1_);
  speed_buttons_[2] =
      ombrel::SpeedButton(QStringLiteral("SpeedButton3"), QStringLiteral("&Search"),
                          QStringLiteral("Perform a text search on title and description "),
                          QStyle::SP_FileDialogContentsView, panel1_);
  speed_buttons_[3] =
      ombrel::SpeedButton(QStringLiteral("SpeedButton4"), QStringLiteral("&Query"),
                          QStringLiteral("Build/open a query on the current open log"),
                          QStyle::SP_FileDialogDetailedView, panel1_);
  for (int i = 0; i < 4; ++i)
    layout->addWidget(speed_buttons_[i]);
  connect(speed_buttons_[0], &QToolButton::clicked, this, Command([this] { SpeedButton1Click(); }));
  connect(speed_buttons_[1], &QToolButton::clicked, this, Command([this] { SpeedButton2Click(); }));
  connect(speed_buttons_[2], &QToolButton::clicked, this, Command([this] { SpeedButton3Click(); }));
  connect(speed_buttons_[3], &QToolButton::clicked, this, Command([this] { SpeedButton4Click(); }));
  layout->addStretch();
  // activated fires only on a user's choice, not on the setCurrentIndex in table1AfterOpen, so
  // filling the box does not run ComboBox1Click.
  connect(combo_box1_, &QComboBox::activated, this, [this] { ComboBox1Click(); });
  return panel1_;
}

QWidget* Tmainform::CreateLeftPanel() {
  panel2_ = new QWidget(centralWidget());
  panel2_->setObjectName(QStringLiteral("Panel2"));
  auto* layout = new QVBoxLayout(panel2_);
  layout->setContentsMargins(4, 4, 2, 4);
  auto* label = new QLabel(QStringLiteral("Double click on a log to open it"), panel2_);
  label->setWordWrap(true);
  layout->addWidget(label);
  // The list of logs in the data folder FormShow sets; it takes all the spare height of the left
  // panel.
  file_list_box1_ = new TFileListBox(panel2_);
  file_list_box1_->setObjectName(QStringLiteral("FileListBox1"));
  file_list_box1_->setStatusTip(QStringLiteral("Double click on the desired log to open"));
  layout->addWidget(file_list_box1_, 1);
  connect(file_list_box1_, &QListWidget::itemDoubleClicked, this,
          Command([this] { FileListBox1DblClick(); }));
  return panel2_;
}

QWidget* Tmainform::CreateRecordArea() {
  // The record area sits in a holder that keeps its place beside the list
  // of logs while no log is open.
  auto* holder = new QWidget(centralWidget());
  auto* holder_layout = new QVBoxLayout(holder);
  holder_layout->setContentsMargins(0, 0, 0, 0);
  dbpanel_ = new QWidget(holder);
  holder_layout->addWidget(dbpanel_);
  dbpanel_->setObjectName(QStringLiteral("dbpanel"));
  splitter2_ = new QSplitter(Qt::Vertical, dbpanel_);
  dbgrid1_ = new TDBGrid(splitter2_);
  dbgrid1_->setObjectName(QStringLiteral("DBGrid1"));
  dbgrid1_->setStatusTip(QStringLiteral(
      "Click and drag column headers to move or resize.  Double click highlighted record to "
      "edit."));
  // Six columns, in display order; only ID, Title and Date get a design width.
  dbgrid1_->SetDisplayColumns({DesignColumn("ID", 55), DesignColumn("Title", 267),
                               DesignColumn("Date", 81), DesignColumn("Priority", std::nullopt),
                               DesignColumn("User", std::nullopt),
                               DesignColumn("Remind date", std::nullopt)});
  dbgrid1_->OnDblClick = [this] { DBGrid1DblClick(); };
  // Before the grid deletes a record, checkshownrecord brings the view up to date and checks that
  // the record is still there.
  dbgrid1_->BeforeDelete = [this] { checkshownrecord(); };
  dbrichedit1_ = new TDBRichEdit(splitter2_);
  dbrichedit1_->setObjectName(QStringLiteral("DBRichEdit1"));
  // The description is only shown here; changes go through the record editor.
  dbrichedit1_->setReadOnly(true);
  dbrichedit1_->setStatusTip(QStringLiteral("Click edit button to edit this text"));
  splitter2_->addWidget(dbgrid1_);
  splitter2_->addWidget(dbrichedit1_);
  splitter2_->setHandleWidth(8);
  // The grid keeps its height and the description takes any height the window gains; grid_height_
  // follows each drag of the handle.
  splitter2_->setStretchFactor(0, 0);
  splitter2_->setStretchFactor(1, 1);
  splitter2_->setChildrenCollapsible(false);
  splitter2_->handle(1)->setObjectName(QStringLiteral("Splitter2"));
  connect(splitter2_, &QSplitter::splitterMoved, this,
          [this](int position, int) { grid_height_ = position; });

  auto* panel4 = new QWidget(dbpanel_);
  panel4->setObjectName(QStringLiteral("Panel4"));
  panel4->setFixedHeight(41);
  auto* bottom = new QHBoxLayout(panel4);
  bottom->setContentsMargins(0, 0, 0, 0);
  dbnavplus1_ = new TDBNavigator(panel4);
  dbnavplus1_->setObjectName(QStringLiteral("DBNavPlus1"));
  dbnavplus1_->setFixedSize(280, 41);
  QFont small(QStringLiteral("Arial"));
  small.setPixelSize(11);
  dbnavplus1_->setFont(small);
  // Its captions take the green of the window's text (ApplyProgramLook).
  dbnavplus1_->SetVisibleButtons((1u << nbFirst) | (1u << nbPrior) | (1u << nbNext) |
                                 (1u << nbLast) | (1u << nbInsert) | (1u << nbDelete) |
                                 (1u << nbEdit));
  dbnavplus1_->OnClick = [this](TNavigateBtn button) { DBNavPlus1Click(button); };
  // Moves start from the log as it now is; edits and deletes act on the
  // record the user sees, or on none.
  dbnavplus1_->BeforeAction = [this](TNavigateBtn button) {
    if (button == nbEdit || button == nbDelete) {
      checkshownrecord();
    } else if (button != nbInsert) {
      followothers();
    }
  };
  bottom->addWidget(dbnavplus1_);
  bottom->addSpacing(8);
  // No icon and no hint of its own; it stays hidden until ShowCloseQuery shows it.
  speed_buttons_[4] = new QToolButton(panel4);
  speed_buttons_[4]->setObjectName(QStringLiteral("SpeedButton5"));
  speed_buttons_[4]->setText(QStringLiteral("Close Query"));
  speed_buttons_[4]->setFixedHeight(33);
  connect(speed_buttons_[4], &QToolButton::clicked, this, Command([this] { SpeedButton5Click(); }));
  bottom->addWidget(speed_buttons_[4]);
  bottom->addStretch();

  // dbpanel stacks the grid and description splitter, which stretches, over the navigator bar of
  // fixed 41 pixel height.
  auto* layout = new QVBoxLayout(dbpanel_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(splitter2_, 1);
  layout->addWidget(panel4);
  return holder;
}

void Tmainform::CreateMenus() {
  // Adds a captioned item, names it so Action() can find it, gives it its hint, and connects the
  // handler through Command unless the handler is nullptr.
  auto action = [this](QMenu* menu, const char* name, const QString& caption, const QString& hint,
                       void (Tmainform::*handler)()) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    item->setStatusTip(hint);
    if (handler != nullptr) {
      connect(item, &QAction::triggered, this, Command([this, handler] { (this->*handler)(); }));
    }
    return item;
  };
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  action(file, "CreateNewLog1", QStringLiteral("Create New Log"),
         QStringLiteral("Create a new log"), &Tmainform::CreateNewLog1Click);
  action(file, "DeleteLog1", QStringLiteral("Delete Log"),
         QStringLiteral("Delete existing log files"), &Tmainform::DeleteLog1Click);
  action(file, "CheckandRepairLog1", QStringLiteral("Check and Repair Log\u2026"),
         QStringLiteral("Check the selected log's files and repair them, keeping a copy first "
                        "(administrator)"),
         &Tmainform::CheckandRepairLog1Click);
  file->addSeparator();
  action(file, "Print1", QStringLiteral("Close Current"), QStringLiteral("Close open log file"),
         &Tmainform::Print1Click);
  QAction* refresh =
      action(file, "Refresh1", QStringLiteral("Refresh"),
             QStringLiteral("Show the open log and the list of logs as they are now"),
             &Tmainform::Refresh1Click);
  // F5 runs Refresh from anywhere in the window.
  refresh->setShortcut(Qt::Key_F5);
  file->addSeparator();
  action(file, "Exit1", QStringLiteral("Exit"), QStringLiteral("Quit this application"),
         &Tmainform::Exit1Click);

  QMenu* users = menuBar()->addMenu(QStringLiteral("Users"));
  users->setObjectName(QStringLiteral("Users1"));
  action(users, "EnterUserName1", QStringLiteral("Change/Set Password"),
         QStringLiteral("Change the current user or add/delete stored users"),
         &Tmainform::EnterUserName1Click);
  // Add Users and Delete Users have no hint; the hint bar then shows the hint of the widget under
  // the pointer.
  action(users, "AddUsers1", QStringLiteral("Add Users"), QString(), &Tmainform::AddUsers1Click);
  action(users, "DeleteUsers1", QStringLiteral("Delete Users"), QString(),
         &Tmainform::DeleteUsers1Click);

  columns_menu_ = menuBar()->addMenu(QStringLiteral("Columns"));
  columns_menu_->setObjectName(QStringLiteral("Columns1"));
  // buildcolumsmenu fills this menu for each log; one handler on the menu serves every item and
  // passes the chosen action to setcol1Click.
  connect(columns_menu_, &QMenu::triggered, this,
          [this](QAction* item) { RunCommand([this, item] { setcol1Click(item); }); });

  reminder_menu_ = menuBar()->addMenu(QStringLiteral("Reminder"));
  reminder_menu_->setObjectName(QStringLiteral("Reminder1"));
  // Both Reminder items are made without a handler and connected by hand, since they run the same
  // method with a tag: 1 for today only, 2 for today or earlier.
  QAction* today =
      action(reminder_menu_, "ShowRemindDatesforTodayOnly1",
             QStringLiteral("Show Records with a Remind Date of Today Only"), QString(), nullptr);
  QAction* earlier = action(reminder_menu_, "ShowRemindDatesforTodayorEarlier1",
                            QStringLiteral("Show Records with a Remind Date of Today or Earlier"),
                            QString(), nullptr);
  connect(today, &QAction::triggered, this,
          Command([this] { ShowRemindDatesforTodayOnly1Click(1); }));
  connect(earlier, &QAction::triggered, this,
          Command([this] { ShowRemindDatesforTodayOnly1Click(2); }));

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  QAction* contents =
      action(help, "Contents1", QStringLiteral("Contents"),
             QStringLiteral("Access the application help file"), &Tmainform::Contents1Click);
  // F1 opens the help contents.
  contents->setShortcut(Qt::Key_F1);
  action(help, "FAQ1", QStringLiteral("FAQ"), QStringLiteral("Frequently asked questions"),
         &Tmainform::FAQ1Click);
  action(help, "Support1", QStringLiteral("Support"), QStringLiteral("How to get support"),
         &Tmainform::Support1Click);
  action(help, "OmbrelHomeontheWeb1", QStringLiteral("Ombrel Home on the Web"),
         QStringLiteral("Takes you to our web site"), &Tmainform::OmbrelHomeontheWeb1Click);
  help->addSeparator();
  action(help, "About1", QStringLiteral("About"), QString(), &Tmainform::About1Click);
}

void Tmainform::CreateStorage() {
  form_storage1_ = std::make_unique<TFormStorage>(*this, QStringLiteral("Tmainform"));
  // The settings are kept under "Tmainform". Thirteen properties are saved; the nine size
  // properties get accessors below, while oktogetname.Checked, the two label captions and
  // DBGrid1.Columns are left to the storage.
  form_storage1_->SetStoredProperties(
      {QStringLiteral("oktogetname.Checked"), QStringLiteral("Splitter1.Left"),
       QStringLiteral("Splitter1.Top"), QStringLiteral("Splitter2.Top"),
       QStringLiteral("Splitter2.Left"), QStringLiteral("Panel2.Width"),
       QStringLiteral("DBRichEdit1.Height"), QStringLiteral("DBRichEdit1.Width"),
       QStringLiteral("DBGrid1.Height"), QStringLiteral("DBGrid1.Width"),
       QStringLiteral("Labeluser.Caption"), QStringLiteral("DBGrid1.Columns"),
       QStringLiteral("Labelindex.Caption")});
  // The panels are laid out by the splitters: of what they store, the left
  // panel's width and the grid's height carry over; the rest is read back
  // as the layout makes it.
  auto shown = [](QWidget* widget, int (QWidget::*measure)() const) {
    // Reads a widget's current y, width or height as text; paired with `ignored`, such a value is
    // written out but never applied on restore.
    return [widget, measure] { return QString::number((widget->*measure)()); };
  };
  auto ignored = [](const QString&) {};
  // A size the layout keeps: read as it is, restored when it is a positive
  // number.
  auto kept = [this](int& size) -> TFormStorage::TAccessor {
    return {[&size] { return QString::number(size); },
            [this, &size](const QString& text) {
              // For example " 240 " gives 240 and is kept, while "0", "-5" or "abc" leave the size
              // as it was; the splitters are set again either way.
              bool ok = false;
              int value = text.trimmed().toInt(&ok);
              if (ok && value > 0) size = value;
              ApplyPanelSizes();
            }};
  };
  // Splitter1.Left and Panel2.Width both save panel2_width_, but only Panel2.Width restores it;
  // Splitter2.Top and DBGrid1.Height do the same for grid_height_.
  form_storage1_->SetAccessor(QStringLiteral("Splitter1.Left"), {kept(panel2_width_).get, ignored});
  form_storage1_->SetAccessor(QStringLiteral("Splitter1.Top"),
                              {shown(splitter1_, &QWidget::y), ignored});
  form_storage1_->SetAccessor(QStringLiteral("Splitter2.Top"), {kept(grid_height_).get, ignored});
  // Always saved as 0.
  form_storage1_->SetAccessor(QStringLiteral("Splitter2.Left"),
                              {[] { return QStringLiteral("0"); }, ignored});
  form_storage1_->SetAccessor(QStringLiteral("Panel2.Width"), kept(panel2_width_));
  form_storage1_->SetAccessor(QStringLiteral("DBRichEdit1.Height"),
                              {shown(dbrichedit1_, &QWidget::height), ignored});
  form_storage1_->SetAccessor(QStringLiteral("DBRichEdit1.Width"),
                              {shown(dbrichedit1_, &QWidget::width), ignored});
  form_storage1_->SetAccessor(QStringLiteral("DBGrid1.Height"), kept(grid_height_));
  form_storage1_->SetAccessor(QStringLiteral("DBGrid1.Width"),
                              {shown(dbgrid1_, &QWidget::width), ignored});
}

void Tmainform::ApplyPanelSizes() {
  // The space beside the handle is split: the left pane gets panel2_width_ and the right the rest,
  // never below 0; for example width 742, handle 3 and width 185 give 185 and 554. A splitter
  // without height or width yet is left alone, and showEvent and table1AfterOpen apply the sizes
  // again.
  int total = splitter1_->width() - splitter1_->handleWidth();
  if (total > 0) splitter1_->setSizes({panel2_width_, std::max(0, total - panel2_width_)});
  int height = splitter2_->height() - splitter2_->handleWidth();
  if (height > 0) splitter2_->setSizes({grid_height_, std::max(0, height - grid_height_)});
}

void Tmainform::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Centres only on the first show; for example a 742 by 494 window on a 1920 by 1040 screen at
  // the origin goes to 589, 273.
  if (centre_on_show_) {
    centre_on_show_ = false;
    QRect screen = this->screen()->availableGeometry();
    move(screen.left() + (screen.width() - width()) / 2,
         screen.top() + (screen.height() - height()) / 2);
  }
  // Reapplied on every show, because the splitters' sizes may have changed while the window was
  // hidden.
  ApplyPanelSizes();
}

void Tmainform::ShowAtStartup() {
  // Restore runs before the first show, so a restored placement is in place for showEvent and
  // stops the centring.
  form_storage1_->Restore();
  if (form_storage1_->PlacementApplied()) centre_on_show_ = false;
  // The minimized state the settings may have set is read before show and applied again after it.
  bool minimized = isMinimized();
  show();
  if (minimized) showMinimized();
  FormShow();
}

void Tmainform::FormShow() {
  Application().SetTitle(QStringLiteral("Ombrel"));
  setWindowTitle(QStringLiteral("Ombrel"));
  TRunValues& run = RunValues();
  run.progpath = ProgramFolder();
  // progpath is used as a prefix, so it has to end with a path separator for "data" to be a
  // subfolder.
  file_list_box1_->SetDirectory(run.progpath + QStringLiteral("data"));
  watchdatafolder();
  Application().SetHint(QStringLiteral("Ombrel"));
  Application().SetHelpFile(run.progpath + QStringLiteral("ombrel.hlp"));
  // Each run starts without administrator rights.
  run.adminname.clear();
  run.isadmin = false;
  if (dialogs_.getuserform2 != nullptr) dialogs_.getuserform2->ShowModal();
  // No user, or only spaces, after the login dialog means the application is told to terminate,
  // and the status line is never filled.
  if (run.currentuser.trimmed().isEmpty()) {
    Application().Terminate();
    return;
  }
  showstatus();
}

void Tmainform::displayhint() {
  // The application's current hint goes into StatusBar2's only panel.
  status_bar2_->SetPanelText(0, Application().Hint());
}

void Tmainform::showstatus() {
  status_bar1_->SetPanelText(0, QStringLiteral("User: ") + RunValues().currentuser);
  // With no log open only the user is shown, and the other three panels are cleared.
  if (!table1_.Active()) {
    status_bar1_->SetPanelText(1, QStringLiteral("DB: [none open]"));
    status_bar1_->SetPanelText(2, QString());
    status_bar1_->SetPanelText(3, QString());
    return;
  }
  status_bar1_->SetPanelText(1, QStringLiteral("DB: ") + FromEnginePath(table1_.TableName()));
  // max(0, …) shows 0 for a negative count.
  status_bar1_->SetPanelText(
      2, QStringLiteral("Record Count: ") + QString::number(std::max(0, table1_.RecordCount())));
  // An empty view has no current record: it counts as 0, never -1.
  status_bar1_->SetPanelText(
      3, QStringLiteral("Current Record: ") + QString::number(std::max(0, table1_.RecNo())));
}

void Tmainform::table1AfterOpen() {
  reminder_menu_->setEnabled(true);
  dbpanel_->show();
  panel1_->show();
  // Each opening refills the sort box with that log's index names.
  combo_box1_->clear();
  status_bar1_->show();
  std::vector<std::string> names;
  table1_.GetIndexNames(names);
  for (const std::string& name : names)
    combo_box1_->addItem(FromEngine(name));
  int selected = -1;
  // The remembered index name is matched ignoring letter case and surrounding spaces, and the last
  // match wins: " id " selects "ID". With no match the box shows nothing, and an empty index name
  // is set on the table.
  QString remembered = labelindex_->text().trimmed().toUpper();
  for (int i = 0; i < combo_box1_->count(); ++i) {
    if (combo_box1_->itemText(i).trimmed().toUpper() == remembered) selected = i;
  }
  combo_box1_->setCurrentIndex(selected);
  table1_.SetIndexName(selected >= 0 ? ToEngine(combo_box1_->itemText(selected)) : std::string());
  table1_.First();
  buildcolumsmenu();
  showstatus();
  showcaption();
  // dbpanel has just been shown, so the splitter sizes are applied again.
  ApplyPanelSizes();
}

void Tmainform::table1BeforeClose() {
  // A pending change is stored, never dropped, when a log closes.
  cairn::TDataSetState state = data_source1_.State();
  if (state == cairn::dsEdit || state == cairn::dsInsert) table1_.Post();
  // Only the Columns menu is disabled here; the Reminder menu and the panels follow in
  // table1AfterClose.
  columns_menu_->setEnabled(false);
}

// Returns to the state FormCreate ends with, and showstatus then shows "[none open]".
void Tmainform::table1AfterClose() {
  reminder_menu_->setEnabled(false);
  dbpanel_->hide();
  panel1_->hide();
  status_bar1_->hide();
  showstatus();
  showcaption();
  speed_buttons_[4]->hide();
}

void Tmainform::DataSource1StateChange() {
  // Starting or ending an edit or insert refreshes the status line.
  showstatus();
}

void Tmainform::Exit1Click() {
  // Going through close() means closeEvent saves the settings and closes the log.
  close();
}

void Tmainform::closeEvent(QCloseEvent* event) {
  // Closing is always allowed; the settings are saved first, then the log
  // closes (posting a pending record).
  if (!closed_) {
    // closed_ makes the save and the log's closing run only once, however many close events come.
    // Each runs in its own RunCommand, so a failed save still lets the log close.
    closed_ = true;
    RunCommand([this] { form_storage1_->Save(); });
    RunCommand([this] { FormClose(); });
    // The program ends with its main window: the help goes too.
    Dialogs().CloseHelp();
  }
  event->accept();
}

void Tmainform::FormClose() {
  // Closing table1 runs table1BeforeClose, which posts any pending edit, and then
  // table1AfterClose.
  table1_.Close();
}

}  // namespace ombrel
