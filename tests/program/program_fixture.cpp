/*
 * Sets up and drives the program on a scratch folder for TProgramTest. The constructor writes the
 * template and users tables into a private program folder, copies the FAQ and help file, and
 * points XDG_CONFIG_HOME at a private config folder; the destructor stops the program and restores
 * both. Start queues the login answer on the scripted dialogs and then builds the application, so
 * the login dialog finds its answer waiting. Logs are made by copying the datamast files or by
 * CreateTable, then filled through an engine table. The holder classes run probe processes that
 * print "ready" on standard output and hold their lock or table until their input is closed.
 */
#include "tests/program/program_fixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>
#include <QWidget>

#include "app/form_storage.h"
#include "app/profile_file.h"
#include "app/program_folder.h"
#include "engine/core/date_time.h"
#include "engine/core/format_settings.h"
#include "engine/core/text_convert.h"
#include "engine/dataset/field.h"
#include "engine/dataset/stream.h"
#include "engine/table/cairn_table.h"
#include "tools/templates/shipped_tables.h"
#include "ui/engine_text.h"
#include "ui/file_list_box.h"
#include "ui/password_edit.h"
#include "ui/printer.h"
#include "ui/status_bar.h"
#include "users/get_user_form2.h"

namespace ombrel::testing {
namespace {

// Expects exactly "YYYY-MM-DD"; the engine day number is shifted by cairn::kDateDelta into the
// value SetAsDateTime takes.
double RuntimeDate(const QString& iso) {
  QStringList parts = iso.split(QLatin1Char('-'));
  int32_t day = cairn::EncodeDayNumber(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
  return static_cast<double>(day - cairn::kDateDelta);
}

}  // namespace

// The program folder must exist before the template and users tables are written into it.
TProgramTest::TProgramTest() {
  progpath_ = QString::fromStdString(folder_.Path()) + QStringLiteral("/program/");
  data_ = progpath_ + QStringLiteral("data");
  QDir().mkpath(data_);
  WriteLogTemplate(progpath_.toStdString());
  WriteUsersTable(progpath_.toStdString());
  for (const char* shipped : {"faq.txt", "ombrel.hlp"}) {
    QFile::copy(QStringLiteral(OMBREL_SHIPPED_DIR "/") + QLatin1String(shipped),
                progpath_ + QLatin1String(shipped));
  }
  QString config = QString::fromStdString(folder_.Path()) + QStringLiteral("/config");
  QDir().mkpath(config);
  // Kept so the destructor can put the caller's config folder back.
  saved_config_home_ = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
  settings_ = config + QStringLiteral("/ombrel2.ini");
  SetProgramFolder(progpath_);
  // Printouts become PDF files, also where a printer is installed.
  SetPrintToPdfOnly(true);
  SetPdfFolder(QString());
}

TProgramTest::~TProgramTest() {
  // The program stops while its program folder is still set; only then is the folder cleared.
  if (app_) Stop();
  SetProgramFolder(QString());
  qputenv("XDG_CONFIG_HOME", saved_config_home_);
}

bool TProgramTest::Start(TScriptedDialogService::TModalAction login) {
  // Queued before the application exists, because the login dialog opens while Start runs.
  dialogs_->QueueModal(std::move(login));
  return StartProgram();
}

bool TProgramTest::StartProgram() {
  app_ = std::make_unique<TOmbrelApplication>();
  return app_->Start();
}

void TProgramTest::UseRealDialogs() {
  SetDialogService(nullptr);
}

void TProgramTest::Stop() {
  if (!app_) return;
  // The main window closes before the application is destroyed; the processEvents afterwards lets
  // deferred deletions run.
  if (Main().isVisible()) Main().close();
  app_.reset();
  QCoreApplication::processEvents();
}

bool TProgramTest::Restart(TScriptedDialogService::TModalAction login) {
  Stop();
  return Start(std::move(login));
}

// The same password goes into Edit3 and Edit4; an empty password fills both with nothing.
TScriptedDialogService::TModalAction TProgramTest::FirstUser(const QString& name,
                                                             const QString& password) {
  return [name, password](QDialog& dialog) {
    auto& login = static_cast<Tgetuserform2&>(dialog);
    TypeText(login.Edit2(), name);
    TypeText(login.Edit3(), password);
    TypeText(login.Edit4(), password);
    Click(login.BitBtn1());
  };
}

TScriptedDialogService::TModalAction TProgramTest::LogIn(const QString& password) {
  return [password](QDialog& dialog) {
    auto& login = static_cast<Tgetuserform2&>(dialog);
    // The password is typed only when Edit1 is shown inside the dialog.
    if (login.Edit1()->isVisibleTo(&login)) TypeText(login.Edit1(), password);
    Click(login.BitBtn3());
  };
}

void TProgramTest::StartAsNewAdmin(const QString& name) {
  // A failed start ends this function at once; ClearRecords then drops the startup dialogs so a
  // test sees only its own.
  ASSERT_TRUE(Start(FirstUser(name, QString())));
  Dialogs().ClearRecords();
}

std::vector<TLogRecord> TProgramTest::Ideas(int count) {
  std::vector<TLogRecord> records;
  for (int i = 1; i <= count; ++i) {
    TLogRecord record;
    record.title = QStringLiteral("Idea %1").arg(i);
    // Days cycle 1 to 28: record 30 gets (29 % 28) + 1 = 2, "2026-01-02", and priority (29 % 5) +
    // 1 = 5.
    record.date = QStringLiteral("2026-01-%1").arg((i - 1) % 28 + 1, 2, 10, QLatin1Char('0'));
    record.priority = (i - 1) % 5 + 1;
    record.user = QStringLiteral("alice");
    records.push_back(record);
  }
  return records;
}

QString TProgramTest::Today(int offset) {
  int year, month, day;
  // The offset moves the local day number, so -1 is yesterday; month and day are padded to two
  // digits.
  cairn::DecodeDayNumber(cairn::LocalNow().day_number + offset, &year, &month, &day);
  return QStringLiteral("%1-%2-%3")
      .arg(year)
      .arg(month, 2, 10, QLatin1Char('0'))
      .arg(day, 2, 10, QLatin1Char('0'));
}

QString TProgramTest::DateText(int32_t day_number) {
  return FromEngine(cairn::DateToText(day_number, cairn::TFormatSettings::Process()));
}

void TProgramTest::MakeLog(const QString& name, const std::vector<TLogRecord>& records) {
  for (const char* extension : {".dat", ".idx", ".blb"}) {
    // QFile::copy does not overwrite, so making a log whose files already exist fails the test
    // here.
    ASSERT_TRUE(QFile::copy(progpath_ + QStringLiteral("datamast") + QLatin1String(extension),
                            data_ + QLatin1Char('/') + name + QLatin1String(extension)));
  }
  FillLog(name, records);
}

void TProgramTest::MakeLog(const QString& name, const cairn::TTableDef& definition,
                           const std::vector<TLogRecord>& records) {
  QString base = data_ + QLatin1Char('/') + name;
  cairn::CreateTable(ToEnginePath(base), definition);
  // The list of logs shows ".dat" files; the engine names them in capitals.
  for (const char* extension : {"dat", "idx", "blb"}) {
    QString lower = QLatin1String(extension);
    // Fails when the engine did not write the upper-case file name.
    ASSERT_TRUE(
        QFile::rename(base + QLatin1Char('.') + lower.toUpper(), base + QLatin1Char('.') + lower));
  }
  FillLog(name, records);
}

// Each record is appended and posted in turn; an empty date, user, remind date or description
// leaves that field unset, while Priority is always written, 0 by default.
void TProgramTest::FillLog(const QString& name, const std::vector<TLogRecord>& records) {
  cairn::TCairnTable table;
  table.SetTableName(ToEnginePath(data_ + QLatin1Char('/') + name + QStringLiteral(".dat")));
  table.Open();
  for (const TLogRecord& record : records) {
    table.Append();
    table.FieldByName("Title").SetAsString(ToEngine(record.title));
    if (!record.date.isEmpty()) table.FieldByName("Date").SetAsDateTime(RuntimeDate(record.date));
    table.FieldByName("Priority").SetAsInteger(record.priority);
    if (!record.user.isEmpty()) table.FieldByName("User").SetAsString(ToEngine(record.user));
    if (!record.remind_date.isEmpty()) {
      table.FieldByName("Remind date").SetAsDateTime(RuntimeDate(record.remind_date));
    }
    if (!record.description.isEmpty()) {
      table.FieldByName("Description")
          .CreateBlobStream(cairn::bmWrite)
          ->WriteAll(ToEngine(record.description));
    }
    // Extra fields are set as strings by name, so `definition` must contain each one.
    for (const auto& [field, value] : record.more)
      table.FieldByName(ToEngine(field)).SetAsString(ToEngine(value));
    table.Post();
  }
  table.Close();
}

void TProgramTest::OpenLog(const QString& file_name) {
  TFileListBox* list = Main().FileListBox1();
  QList<QListWidgetItem*> items = list->findItems(file_name, Qt::MatchExactly);
  // Exactly one item must match, or the test fails without double-clicking.
  ASSERT_EQ(items.size(), 1) << file_name.toStdString();
  DoubleClickItem(*list, *items[0]);
}

TLockHolder::TLockHolder(const QString& file, qint64 start, qint64 length) {
  probe_.start(QStringLiteral(FILE_PROBE_PATH),
               {file, QStringLiteral("--lock"), QString::number(start), QString::number(length)});
  if (!probe_.waitForStarted()) return;
  QByteArray said;
  // Reads until "ready" appears or five seconds pass without output; a probe that never starts
  // leaves locked_ false.
  while (!said.contains("ready") && probe_.waitForReadyRead(5000))
    said += probe_.readAllStandardOutput();
  // Locked only when the probe reported "lock 1".
  locked_ = said.contains("lock 1");
}

TLockHolder::~TLockHolder() {
  Release();
}

void TLockHolder::Release() {
  // A second call, or one after the probe ended, returns at once.
  if (probe_.state() == QProcess::NotRunning) return;
  // Closing the probe's input is its signal to release and exit.
  probe_.closeWriteChannel();
  probe_.waitForFinished();
}

TTableHolder::TTableHolder(const QString& table) {
  probe_.start(QStringLiteral(TABLE_PROBE_PATH), {table});
  if (!probe_.waitForStarted()) return;
  QByteArray said;
  while (!said.contains("ready") && probe_.waitForReadyRead(10000))
    said += probe_.readAllStandardOutput();
  // Open only when "ready" arrived, each read waiting up to ten seconds.
  open_ = said.contains("ready");
}

TTableHolder::~TTableHolder() {
  Release();
}

void TTableHolder::Release() {
  if (probe_.state() == QProcess::NotRunning) return;
  probe_.closeWriteChannel();
  probe_.waitForFinished();
}

int RunCairn(const QStringList& arguments) {
  QProcess tool;
  // The tool's error output goes straight to the test's output.
  tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  tool.start(QStringLiteral(CAIRN_TOOL_PATH), arguments);
  // -1 when the tool does not start, runs longer than sixty seconds, or does not exit normally.
  if (!tool.waitForStarted() || !tool.waitForFinished(60000)) return -1;
  return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

int InsertFromOtherProcess(const QString& table, const QStringList& records) {
  QTemporaryFile lines;
  if (!lines.open()) return -1;
  // One record per line with a final newline; the flush makes the whole text visible to the tool,
  // and the file is removed when `lines` goes out of scope after the tool ends.
  lines.write(records.join(QLatin1Char('\n')).toUtf8() + '\n');
  lines.flush();
  return RunCairn({QStringLiteral("import"), table, lines.fileName()});
}

void TypeText(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    // ASCII characters go through keyClicks; any other character is sent as an unknown key
    // carrying its text.
    if (c.unicode() < 128) {
      QTest::keyClicks(widget, QString(c));
    } else {
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

void DoubleClickItem(QListWidget& list, QListWidgetItem& item) {
  QPoint centre = list.visualItemRect(&item).center();
  // The first click selects the item, then the double click opens it.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre);
}

QString TProgramTest::StatusText(int panel) const {
  return Main().StatusBar1()->PanelText(panel);
}

QString TProgramTest::SettingsText() const {
  QFile file(settings_);
  // An empty string when the file cannot be read, such as before the program has written it.
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

QString TProgramTest::Setting(const QString& section, const QString& key) const {
  return TProfileFile(settings_).ReadString(section, key, QString());
}

QStringList TProgramTest::StoredUsers() const {
  cairn::TCairnTable users;
  users.SetTableName(ToEnginePath(progpath_ + QStringLiteral("sys1.dat")));
  users.Open();
  users.SetIndexName("username");
  QStringList rows;
  // Rows follow the "username" index set above.
  for (users.First(); !users.Eof(); users.Next()) {
    rows << FromEngine(users.FieldByName("username").AsString()) + QLatin1Char('/') +
                FromEngine(users.FieldByName("password").AsString()) + QLatin1Char('/') +
                (users.FieldByName("admin").AsBoolean() ? QStringLiteral("admin")
                                                        : QStringLiteral("user"));
  }
  return rows;
}

void TProgramTest::Click(QAbstractButton* button) {
  // A hidden button fails the test and is not clicked.
  ASSERT_TRUE(button->isVisible()) << button->text().toStdString();
  QTest::mouseClick(button, Qt::LeftButton);
}

void TProgramTest::TypeText(QWidget* widget, const QString& text) {
  // Walking code points keeps a surrogate pair together as one key event; ASCII codes map to their
  // own keys.
  for (char32_t code : text.toUcs4()) {
    const QString character = QString::fromUcs4(&code, 1);
    const Qt::Key key = code < 0x80 ? QTest::asciiToKey(static_cast<char>(code)) : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, widget, key, character, Qt::NoModifier);
  }
}

void TProgramTest::SaveScreenshot(QWidget& widget, const QString& name) {
  // The folder is created on each call so the first picture of a run has somewhere to go.
  QDir().mkpath(QStringLiteral(OMBREL_SCREENSHOT_DIR));
  widget.grab().save(QStringLiteral(OMBREL_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

}  // namespace ombrel::testing
