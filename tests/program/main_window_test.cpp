// The main window: its two states, the settings file, hints, the Help menu
// and closing.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <map>
#include <set>

#include "app/about_form.h"
#include "app/del_file_form.h"
#include "app/faq_form.h"
#include "app/form_storage.h"
#include "app/profile_file.h"
#include "data_controls/db_grid.h"
#include "engine/dataset/field.h"
#include "tests/program/program_fixture.h"
#include "ui/application.h"
#include "ui/engine_text.h"
#include "ui/file_list_box.h"
#include "ui/form.h"
#include "ui/status_bar.h"

namespace ombrel::testing {
namespace {

// Each test starts with the program running and logged in. The helpers read the hint bar and
// simulate the mouse entering a widget.
class MainWindowTest : public TProgramTest {
 protected:
  void SetUp() override { StartAsNewAdmin(); }
  // The hint bar is the first panel of StatusBar2.
  QString Hint() const { return Main().StatusBar2()->PanelText(0); }
  // This sends an enter event at (1,1) straight to the widget, which is what the mouse would
  // cause. It changes the hint without a real pointer on the offscreen platform.
  static void Enter(QWidget* widget) {
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(widget, &event);
  }
};

TEST_F(MainWindowTest, ANewInstallationOpensCentredAtTheDesignSizeWithNoLogOpen) {
  SaveScreenshot(Main(), QStringLiteral("main-window-no-log"));
  // 742 by 494 is the design size used when no placement is saved.
  EXPECT_EQ(Main().size(), QSize(742, 494));
  QRect screen = Main().screen()->availableGeometry();
  // The window is centred in the available area. For example, on a screen 1920 wide starting at 0
  // the left edge is (1920 - 742) / 2 = 589.
  EXPECT_EQ(Main().x(), screen.left() + (screen.width() - 742) / 2);
  EXPECT_EQ(Main().y(), screen.top() + (screen.height() - 494) / 2);
  // With no log open, the log panels and the second status bar are hidden and only the file list
  // shows.
  EXPECT_FALSE(Main().Panel1()->isVisible());
  EXPECT_FALSE(Main().dbpanel()->isVisible());
  EXPECT_FALSE(Main().StatusBar1()->isVisible());
  EXPECT_TRUE(Main().FileListBox1()->isVisible());
  // The Columns and Reminder menus have nothing to work on without a log.
  EXPECT_FALSE(Main().ColumnsMenu()->isEnabled());
  EXPECT_FALSE(Main().ReminderMenu()->isEnabled());
  EXPECT_EQ(Main().windowTitle(), QStringLiteral("Ombrel"));
  // Status panel 1 names the open database and panel 2 stays empty.
  EXPECT_EQ(StatusText(1), QStringLiteral("DB: [none open]"));
  EXPECT_EQ(StatusText(2), QString());
}

TEST_F(MainWindowTest, PlacementAndLayoutAreSavedAndRestored) {
  Main().setGeometry(40, 50, 900, 600);
  MakeLog(QStringLiteral("Ideas"), Ideas(5));
  Main().FileListBox1()->Update();
  OpenLog(QStringLiteral("Ideas.dat"));
  // Column 1 of the grid is widened to 300 so the restore of column widths can be checked.
  Main().DBGrid1()->horizontalHeader()->resizeSection(1, 300);
  // Ending the program writes the settings file.
  Stop();
  // The suffix names the primary screen's size, for example "(1920x1080)". It is the same suffix
  // the program adds to size-specific keys.
  QString suffix = QStringLiteral("(%1x%2)")
                       .arg(QGuiApplication::primaryScreen()->geometry().width())
                       .arg(QGuiApplication::primaryScreen()->geometry().height());
  // NormPos is stored as left, top, right, bottom: 40 + 900 = 940 and 50 + 600 = 650. It is
  // written both under the screen-size key and the general key.
  EXPECT_EQ(Setting(QStringLiteral("Tmainform"), QStringLiteral("NormPos") + suffix),
            QStringLiteral("40,50,940,650"));
  EXPECT_EQ(Setting(QStringLiteral("Tmainform"), QStringLiteral("NormPos")),
            QStringLiteral("40,50,940,650"));
  // ShowCmd 1 is stored for a window that is neither maximised nor minimised.
  EXPECT_EQ(Setting(QStringLiteral("Tmainform"), QStringLiteral("ShowCmd")), QStringLiteral("1"));
  EXPECT_EQ(Setting(QStringLiteral("Tmainform"), QStringLiteral("Visible")), QStringLiteral("0"));
  // Column widths go into their own section, with Item1 for column 1.
  EXPECT_EQ(Setting(QStringLiteral("Tmainform.DBGrid1_Columns"), QStringLiteral("Item1_Width")),
            QStringLiteral("300"));
  EXPECT_EQ(Setting(QStringLiteral("Tmainform"), QStringLiteral("DBGrid1_Columns.Count")),
            QStringLiteral("6"));
  // The file lists the placement keys, then the stored properties, in order.
  QString text = SettingsText();
  QStringList keys;
  // The keys of section Tmainform are taken from the text after its header up to the next '[', one
  // per line, keeping the part before '='.
  for (const QString& line : text.section(QStringLiteral("[Tmainform]"), 1)
                                 .section(QLatin1Char('['), 0, 0)
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    keys << line.section(QLatin1Char('='), 0, 0);
  // For MinMaxPos and NormPos, the key with the screen-size suffix comes before the general one.
  EXPECT_EQ(keys, (QStringList{QStringLiteral("FormVersion"),
                               QStringLiteral("Flags"),
                               QStringLiteral("ShowCmd"),
                               QStringLiteral("PixelsPerInch"),
                               QStringLiteral("MinMaxPos") + suffix,
                               QStringLiteral("MinMaxPos"),
                               QStringLiteral("NormPos") + suffix,
                               QStringLiteral("NormPos"),
                               QStringLiteral("Visible"),
                               QStringLiteral("oktogetname_Checked"),
                               QStringLiteral("Splitter1_Left"),
                               QStringLiteral("Splitter1_Top"),
                               QStringLiteral("Splitter2_Top"),
                               QStringLiteral("Splitter2_Left"),
                               QStringLiteral("Panel2_Width"),
                               QStringLiteral("DBRichEdit1_Height"),
                               QStringLiteral("DBRichEdit1_Width"),
                               QStringLiteral("DBGrid1_Height"),
                               QStringLiteral("DBGrid1_Width"),
                               QStringLiteral("Labeluser_Caption"),
                               QStringLiteral("DBGrid1_Columns.Count"),
                               QStringLiteral("Labelindex_Caption")}));
  // Every column has its 28 keys.
  EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\\nItem0_"))), 28);

  // The first administrator has no password, so the login goes through with an empty one.
  ASSERT_TRUE(Start(LogIn(QString())));
  // The restored geometry matches what was set before ending, not the design size.
  EXPECT_EQ(Main().geometry(), QRect(40, 50, 900, 600));
  OpenLog(QStringLiteral("Ideas.dat"));
  EXPECT_EQ(Main().DBGrid1()->horizontalHeader()->sectionSize(1), 300);
}

TEST_F(MainWindowTest, ThePlacementIsRestoredByTheRulesOfItsKeys) {
  QScreen* screen = QGuiApplication::primaryScreen();
  QString suffix =
      QStringLiteral("(%1x%2)").arg(screen->geometry().width()).arg(screen->geometry().height());
  // The saved PixelsPerInch is compared with the screen's logical dots per inch, rounded.
  QString ppi = QString::number(qRound(screen->logicalDotsPerInch()));
  // Centred: the window, frame included, in the middle of the screen.
  QRect free = screen->availableGeometry();
  // This is the same centring rule as on a new installation, used when a saved position is
  // rejected.
  QRect centred(free.left() + (free.width() - 742) / 2, free.top() + (free.height() - 494) / 2, 742,
                494);
  // In NormPos "100,80,900,680", right minus left and bottom minus top give the expected 800 by
  // 600 at 100,80. ShowCmd 3 restores maximised and 2 minimised.
  struct TCase {
    const char* name;
    std::map<QString, QString> keys;  // of section Tmainform
    QRect normal;                     // the window's normal placement
    Qt::WindowState state;
  } cases[] = {
      {"the key for any screen size",
       {{"NormPos", "100,80,900,680"}, {"PixelsPerInch", ppi}},
       QRect(100, 80, 800, 600),
       Qt::WindowNoState},
      {"the key of this screen size first",
       {{"NormPos" + suffix, "60,40,860,640"},
        {"NormPos", "100,80,900,680"},
        {"PixelsPerInch", ppi}},
       QRect(60, 40, 800, 600),
       Qt::WindowNoState},
      {"another screen size's key is passed over",
       {{"NormPos(1x1)", "60,40,860,640"}, {"NormPos", "100,80,900,680"}, {"PixelsPerInch", ppi}},
       QRect(100, 80, 800, 600),
       Qt::WindowNoState},
      {"another pixels per inch: the position is not used",
       {{"NormPos", "100,80,900,680"}, {"PixelsPerInch", QString::number(ppi.toInt() + 24)}},
       centred,
       Qt::WindowNoState},
      {"maximised",
       {{"NormPos", "100,80,900,680"}, {"PixelsPerInch", ppi}, {"ShowCmd", "3"}},
       QRect(100, 80, 800, 600),
       Qt::WindowMaximized},
      {"minimised",
       {{"NormPos", "100,80,900,680"}, {"PixelsPerInch", ppi}, {"ShowCmd", "2"}},
       QRect(100, 80, 800, 600),
       Qt::WindowMinimized},
  };
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.name);
    // The program is stopped first because ending it writes the settings file. The file is then
    // replaced by one holding only this case's keys.
    Stop();
    QFile::remove(settings_);
    TProfileFile file(settings_);
    for (const auto& [key, value] : each.keys)
      file.WriteString(QStringLiteral("Tmainform"), key, value);
    // Flush puts the keys on disk before Start reads them.
    file.Flush();
    ASSERT_TRUE(Start(LogIn(QString())));
    // The centred case compares pos(), the frame's corner, with the centred rectangle. The other
    // cases use normalGeometry, which holds even when the window is maximised or minimised.
    QRect placed =
        each.normal == centred ? QRect(Main().pos(), Main().size()) : Main().normalGeometry();
    EXPECT_EQ(placed, each.normal);
    // Only the maximised and minimised bits of the state are compared.
    EXPECT_EQ(Main().windowState() & (Qt::WindowMaximized | Qt::WindowMinimized), each.state);
  }
}

TEST_F(MainWindowTest, WithoutTheSettingsFileTheDesignLayoutReturns) {
  Main().setGeometry(10, 10, 1000, 700);
  // Column 2 is hidden so the test can show that the design layout makes it visible again.
  Main().DBGrid1()->SetColumnVisible(2, false);
  Stop();
  // The assertion also proves the settings file existed after ending.
  ASSERT_TRUE(QFile::remove(settings_));
  ASSERT_TRUE(Start(LogIn(QString())));
  EXPECT_EQ(Main().size(), QSize(742, 494));
  EXPECT_TRUE(Main().DBGrid1()->DisplayColumn(2).visible);
  // The design widths of the first two columns are 55 and 267, and the index label reads "ID".
  EXPECT_EQ(Main().DBGrid1()->ColumnWidth(0), 55);
  EXPECT_EQ(Main().DBGrid1()->ColumnWidth(1), 267);
  EXPECT_EQ(Main().Labelindex()->text(), QStringLiteral("ID"));
}

TEST_F(MainWindowTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheWindowStillCloses) {
  QFile::remove(settings_);
  // A folder at the settings path makes writing the file fail.
  QDir().mkpath(settings_);  // a folder where the file should be
  // Closing still hides the window after reporting the failure once.
  Main().close();
  EXPECT_FALSE(Main().isVisible());
  ASSERT_EQ(Dialogs().Messages().size(), 1u);
  EXPECT_EQ(Dialogs().Messages()[0].text,
            QStringLiteral("Unable to write to ") + settings_ + QLatin1Char('.'));
  EXPECT_EQ(Dialogs().Messages()[0].title, QStringLiteral("Ombrel"));
  // The program's end does not report it again.
  Stop();
  EXPECT_EQ(Dialogs().Messages().size(), 1u);
}

TEST_F(MainWindowTest, TheHintBarShowsTheHintOfWhatIsUnderTheMouse) {
  MakeLog(QStringLiteral("Ideas"), Ideas(3));
  Main().FileListBox1()->Update();
  OpenLog(QStringLiteral("Ideas.dat"));
  // The grid's viewport is entered, as the mouse would be over its rows.
  Enter(Main().DBGrid1()->viewport());
  EXPECT_EQ(
      Hint(),
      QStringLiteral("Click and drag column headers to move or resize.  Double click highlighted "
                     "record to edit."));
  Enter(Main().FileListBox1()->viewport());
  EXPECT_EQ(Hint(), QStringLiteral("Double click on the desired log to open"));
  // A widget without a hint of its own brings back the default text.
  Enter(Main().Panel2());  // no hint of its own
  EXPECT_EQ(Hint(), QStringLiteral("Ombrel hint area"));
  Enter(Main().SpeedButton(3));
  EXPECT_EQ(Hint(), QStringLiteral("Perform a text search on title and description "));
  // A highlighted menu item shows its hint.
  QAction* exit = Main().Action(QStringLiteral("Exit1"));
  // showStatusText makes the action show its status tip through the menu bar, as highlighting the
  // item would.
  exit->showStatusText(Main().menuBar());
  EXPECT_EQ(Hint(), QStringLiteral("Quit this application"));
}

TEST_F(MainWindowTest, ClosingTheWindowPostsAPendingRecord) {
  MakeLog(QStringLiteral("Ideas"), Ideas(3));
  Main().FileListBox1()->Update();
  OpenLog(QStringLiteral("Ideas.dat"));
  // A field is changed in edit mode and left unposted.
  Main().table1().Edit();
  Main().table1().FieldByName("Title").SetAsString("Changed while closing");
  Main().Action(QStringLiteral("Exit1"))->trigger();
  // Exit closes the log's table.
  EXPECT_FALSE(Main().table1().Active());
  // A separate table on the same file sees the change, so the record was posted before the table
  // closed.
  cairn::TCairnTable check;
  check.SetTableName(ToEnginePath(data_ + QStringLiteral("/Ideas.dat")));
  check.Open();
  EXPECT_EQ(check.FieldByName("Title").AsString(), "Changed while closing");
}

TEST_F(MainWindowTest, TheHelpMenuOpensTheHelpFileAndTheWebSiteOnlyWhenConnected) {
  QApplication::setActiveWindow(&Main());
  QTest::keyClick(&Main(), Qt::Key_F1);
  Main().Action(QStringLiteral("Contents1"))->trigger();
  // F1 on the main window and the Contents item each make one request. The first of them names
  // ombrel.hlp at topic CONTENTS.
  ASSERT_EQ(Dialogs().HelpRequests().size(), 2u);
  EXPECT_EQ(Dialogs().HelpRequests()[0].file, progpath_ + QStringLiteral("ombrel.hlp"));
  EXPECT_EQ(Dialogs().HelpRequests()[0].topic, QStringLiteral("CONTENTS"));
  // F1 in a dialog opens its help context.
  Dialogs().QueueModal([](QDialog& dialog) {
    QTest::keyClick(&dialog, Qt::Key_F1);
    Click(static_cast<Tdelfileform&>(dialog).CloseButton());
  });
  Main().Action(QStringLiteral("DeleteLog1"))->trigger();
  // The third request carries the dialog's help context, 11000.
  EXPECT_EQ(Dialogs().HelpRequests().at(2).topic, QStringLiteral("11000"));
  // Help stays open after the dialog has closed.
  EXPECT_TRUE(Dialogs().HelpOpen());

  // Answering No to the connection question opens no URL, and Yes opens exactly one.
  Dialogs().QueueAnswer(TModalResult::No);
  Main().Action(QStringLiteral("OmbrelHomeontheWeb1"))->trigger();
  EXPECT_TRUE(Dialogs().OpenedUrls().empty());
  Dialogs().QueueAnswer(TModalResult::Yes);
  Main().Action(QStringLiteral("OmbrelHomeontheWeb1"))->trigger();
  ASSERT_EQ(Dialogs().OpenedUrls().size(), 1u);
  EXPECT_EQ(Dialogs().Messages()[0].text,
            QStringLiteral("Visiting our web site requires an internet connection.\r\nAre you "
                           "connected to the internet now?"));
  // The question offers only Yes and No.
  EXPECT_EQ(Dialogs().Messages()[0].buttons, mbYes | mbNo);
  Main().Action(QStringLiteral("Support1"))->trigger();
  // Support1 shows a message titled with the program's name.
  EXPECT_EQ(Dialogs().Messages().back().title, QStringLiteral("Ombrel"));
  // The help goes with the program.
  Main().Action(QStringLiteral("Exit1"))->trigger();
  // Exiting the program closes the help it opened.
  EXPECT_FALSE(Dialogs().HelpOpen());
}

TEST_F(MainWindowTest, TheFaqIsReadEachTimeAndAMissingFileIsReported) {
  QString faq = progpath_ + QStringLiteral("faq.txt");
  QString shown;
  // The same callback is used for each showing. It records the text shown and accepts the dialog.
  auto read = [&](QDialog& dialog) {
    shown = static_cast<Tfaqform&>(dialog).Text()->toPlainText();
    SaveScreenshot(dialog, QStringLiteral("faq"));
    dialog.accept();
  };
  Dialogs().QueueModal(read);
  Main().Action(QStringLiteral("FAQ1"))->trigger();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Ombrel: frequently asked questions")));
  // faq.txt is rewritten between showings, so the second showing proves the file is read again
  // rather than kept.
  QFile file(faq);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("Changed.\n");
  file.close();
  Dialogs().QueueModal(read);
  Main().Action(QStringLiteral("FAQ1"))->trigger();
  EXPECT_EQ(shown, QStringLiteral("Changed.\n"));
  QFile::remove(faq);
  // No dialog is queued this time because a missing file brings only a message, and no FAQ window
  // opens.
  Main().Action(QStringLiteral("FAQ1"))->trigger();
  ASSERT_EQ(Dialogs().Messages().size(), 1u);
  EXPECT_EQ(Dialogs().Messages()[0].text,
            QStringLiteral("Cannot open file ") + faq + QLatin1Char('.'));
  // Only the two successful showings counted as modal windows.
  EXPECT_EQ(Dialogs().ModalWindows().size(), 2u);
}

TEST_F(MainWindowTest, EveryWindowsHelpContextHasATopicOfItsOwn) {
  QFile file(progpath_ + QStringLiteral("ombrel.hlp"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QString help = QString::fromUtf8(file.readAll());
  // Each topic: from its anchor to the next one.
  std::map<QString, QString> topics;
  // Each anchor's name is captured as the topic key.
  QRegularExpression anchor(QStringLiteral("<a name=\"([^\"]+)\">"));
  QList<QRegularExpressionMatch> anchors;
  for (auto it = anchor.globalMatch(help); it.hasNext();)
    anchors << it.next();
  for (qsizetype i = 0; i < anchors.size(); ++i) {
    // A topic runs from the end of its anchor to the start of the next one, or to the end of the
    // file for the last.
    qsizetype end = i + 1 < anchors.size() ? anchors[i + 1].capturedStart() : help.size();
    topics[anchors[i].captured(1)] =
        help.mid(anchors[i].capturedEnd(), end - anchors[i].capturedEnd());
  }
  ASSERT_TRUE(topics.count(QStringLiteral("CONTENTS")));
  std::set<int> contexts;
  // Every form owned by the main window is checked; those with help context 0 have none and are
  // skipped.
  for (TForm* form : Main().findChildren<TForm*>()) {
    if (form->HelpContext() == 0) continue;
    contexts.insert(form->HelpContext());
    QString number = QString::number(form->HelpContext());
    ASSERT_TRUE(topics.count(number)) << number.toStdString();
    // The topic speaks of the window by the caption it shows (the FAQ
    // window's caption is its design name).
    QString caption = form->windowTitle() == QStringLiteral("faqform") ? QStringLiteral("FAQ")
                                                                       : form->windowTitle();
    // The topic must show the window's caption in bold.
    EXPECT_TRUE(topics[number].contains(QStringLiteral("<b>") + caption + QStringLiteral("</b>")))
        << number.toStdString() << " " << caption.toStdString();
    // The contents lead to it.
    EXPECT_TRUE(topics[QStringLiteral("CONTENTS")].contains(QStringLiteral("href=\"#") + number))
        << number.toStdString();
  }
  // The contexts found must be exactly these nine, so a window given a new context needs its
  // number added here.
  EXPECT_EQ(contexts, (std::set<int>{1000, 3000, 4000, 5000, 7000, 11000, 12000, 13000, 15000}));
}

TEST_F(MainWindowTest, TheFaqOpensAtItsStartInAWindowOf544By375FrameIncluded) {
  QFile file(progpath_ + QStringLiteral("faq.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // Sixty questions with answers make 120 lines, enough that the text must scroll.
  for (int i = 1; i <= 60; ++i)
    file.write(QStringLiteral("Question %1?\nAnswer %1.\n").arg(i).toLatin1());
  file.close();
  // The second showing follows one that was scrolled to the end, so a scroll value of 0 proves
  // each showing opens at the start.
  for (int showing = 0; showing < 2; ++showing) {
    Dialogs().QueueModal([&](QDialog& dialog) {
      auto& faq = static_cast<Tfaqform&>(dialog);
      QScrollBar* scroll = faq.Text()->verticalScrollBar();
      EXPECT_GT(scroll->maximum(), 0);
      EXPECT_EQ(scroll->value(), 0) << "showing " << showing;
      // 544 by 375 is measured with the frame included.
      EXPECT_EQ(faq.frameGeometry().size(), QSize(544, 375));
      scroll->setValue(scroll->maximum());  // read to the end
      Click(faq.CloseButton());
    });
    Main().Action(QStringLiteral("FAQ1"))->trigger();
  }
}

TEST_F(MainWindowTest, TheAboutBoxShowsItsPictureAndAsksBeforeOpeningTheLink) {
  Dialogs().QueueModal([&](QDialog& dialog) {
    auto& about = static_cast<Taboutforms&>(dialog);
    EXPECT_TRUE(about.HasPicture());
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    SaveScreenshot(about, QStringLiteral("about"));
    // The answer is queued before the link fires, because activating it asks a question first.
    Dialogs().QueueAnswer(TModalResult::Yes);
    // The link's signal is emitted directly with the target "home".
    emit about.Link()->linkActivated(QStringLiteral("home"));
    Click(about.OKButton());
  });
  Main().Action(QStringLiteral("About1"))->trigger();
  // After the Yes answer, exactly one URL was opened.
  EXPECT_EQ(Dialogs().OpenedUrls().size(), 1u);
}

}  // namespace
}  // namespace ombrel::testing
