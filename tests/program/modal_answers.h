// TModalAnswers: answers the program's real modal windows (message boxes,
// prompts, file dialogs, the program's own dialogs) as a person would,
// through QTest on QApplication::activeModalWidget(). Each time the active
// modal window waits for the user (no answer of it is running), it takes the
// next queued answer, from inside the event loop it runs; a window that finds
// no answer left fails the test and is closed. What each answered window
// showed is kept for the test to read.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

namespace ombrel::testing {

class TModalAnswers {
 public:
  using TAnswer = std::function<void(QWidget&)>;

  TModalAnswers();
  ~TModalAnswers();
  TModalAnswers(const TModalAnswers&) = delete;
  TModalAnswers& operator=(const TModalAnswers&) = delete;

  void Then(TAnswer answer) { answers_.push_back(std::move(answer)); }
  // Answers not used yet.
  int Pending() const { return static_cast<int>(answers_.size()); }
  // The windows answered, as "title: text" (message boxes) or their title.
  const QStringList& Seen() const { return seen_; }

  // Common answers: a key pressed in the window's focus widget; a button
  // of a message box clicked by its text; the text typed into the window's
  // focused entry, then Enter.
  static TAnswer Key(Qt::Key key);
  static TAnswer ClickButton(const QString& text);
  static TAnswer TypeAndEnter(const QString& text);

 private:
  void Poll();

  QTimer poll_;
  std::deque<TAnswer> answers_;
  QSet<QWidget*> busy_;  // windows whose answer is running
  QStringList seen_;
};

// A key pressed and released in `window`'s focus widget through the window
// system, as the keyboard does it (a window blocked by a modal one does not
// take it).
void PressKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

}  // namespace ombrel::testing
