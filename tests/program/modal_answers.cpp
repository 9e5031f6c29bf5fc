#include "tests/program/modal_answers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTest>
#include <QWindow>

namespace ombrel::testing {

TModalAnswers::TModalAnswers() {
  QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
  poll_.start(5);
}

TModalAnswers::~TModalAnswers() = default;

void TModalAnswers::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || !modal->isVisible() || busy_.contains(modal)) return;
  // A progress window is not answered: a person waits for it.
  if (qobject_cast<QProgressDialog*>(modal) != nullptr) return;
  // A person answers a window once it has the keyboard (where no window
  // manager gives it, the window asks for it).
  if (modal != QApplication::activeWindow()) {
    modal->activateWindow();
    return;
  }
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    seen_ << box->windowTitle() + QStringLiteral(": ") + box->text();
  } else {
    seen_ << modal->windowTitle();
  }
  if (answers_.empty()) {
    // Nobody would answer it: the test fails, and goes on.
    ADD_FAILURE() << "unanswered window " << seen_.last().toStdString();
    modal->close();
    return;
  }
  // The answer runs as an event of its own: windows it opens in turn are
  // answered by this poll, which must not be busy running it.
  busy_.insert(modal);
  QTimer::singleShot(0, modal, [this, modal, answer = std::move(answers_.front())] {
    answer(*modal);
    busy_.remove(modal);
  });
  answers_.pop_front();
}

void PressKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWindow* handle = window.window()->windowHandle();
  if (handle == nullptr) return;
  QTest::keyClick(handle, key, modifiers);
}

TModalAnswers::TAnswer TModalAnswers::Key(Qt::Key key) {
  return [key](QWidget& window) { PressKey(window, key); };
}

TModalAnswers::TAnswer TModalAnswers::ClickButton(const QString& text) {
  return [text](QWidget& window) {
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
      if (button->isVisible() && button->text().remove(QLatin1Char('&')) == text) {
        QTest::mouseClick(button, Qt::LeftButton);
        return;
      }
    }
    ADD_FAILURE() << "no button " << text.toStdString() << " in "
                  << window.windowTitle().toStdString();
  };
}

TModalAnswers::TAnswer TModalAnswers::TypeAndEnter(const QString& text) {
  return [text](QWidget& window) {
    auto* entry = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (entry == nullptr || entry->window() != &window) entry = window.findChild<QLineEdit*>();
    if (entry == nullptr) {
      ADD_FAILURE() << "no entry in " << window.windowTitle().toStdString();
      return;
    }
    entry->selectAll();
    QTest::keyClicks(entry, text);
    PressKey(window, Qt::Key_Return);
  };
}

}  // namespace ombrel::testing
