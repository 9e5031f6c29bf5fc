#include "records/search_form.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>
#include <algorithm>

#include "engine/dataset/field.h"
#include "engine/dataset/stream.h"
#include "engine/table/cairn_table.h"
#include "rich_text/rich_text_loader.h"
#include "rich_text/rtf_reader.h"
#include "rich_text/rtf_search_text.h"
#include "ui/dialog_service.h"
#include "ui/engine_text.h"
#include "ui/error_display.h"

namespace ombrel {
namespace {

// Upper case for the ASCII letters only: é and É stay apart.
std::string AsciiUpper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Whether the text a stored description shows holds `wanted` (upper case
// already when the search ignores case; ASCII letters only are folded).
bool ShownTextHolds(const std::string& stored, const std::string& wanted, bool case_sensitive) {
  QTextDocument document;
  LoadRichOrPlainText(QByteArray::fromStdString(stored), document);
  std::string shown = ToEngine(document.toPlainText());
  if (!case_sensitive) shown = AsciiUpper(std::move(shown));
  return shown.find(wanted) != std::string::npos;
}

// Whether the text of the stored RTF, its groups and control words taken
// out, holds `wanted`: a word a formatting change splits is stored in
// pieces, and a phrase may span the line ends between the source's words.
bool RtfTextHolds(const std::string& stored, const std::string& wanted, bool case_sensitive) {
  if (!LooksLikeRtf(QByteArray::fromRawData(stored.data(), static_cast<qsizetype>(stored.size()))))
    return false;
  std::string text = RtfSearchText(stored);
  if (!case_sensitive) text = AsciiUpper(std::move(text));
  return text.find(wanted) != std::string::npos;
}

// How often the progress line is brought up to date, and how often the
// search looks at the user's input (often enough that Cancel answers at
// once, seldom enough that looking costs little).
constexpr qint64 kProgressMilliseconds = 100;
constexpr qint64 kPollMilliseconds = 5;

}  // namespace

Tsearchform::Tsearchform(cairn::TCairnTable& table, QWidget* parent)
    : TForm(parent), table_(table) {
  setObjectName(QStringLiteral("searchform"));
  setWindowTitle(QStringLiteral("Search"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(false);
  SetHelpContext(3000);
  edit1_ = new QLineEdit(this);
  edit1_->installEventFilter(this);
  check_box1_ = new QCheckBox(QStringLiteral("Case sensitive"), this);
  findbtn_ = new QPushButton(QStringLiteral("&Find"), this);
  findnextbtn_ = new QPushButton(QStringLiteral("Find &Next"), this);
  bit_btn3_ = new QPushButton(QStringLiteral("&Cancel"), this);
  for (QPushButton* button : {findbtn_, findnextbtn_, bit_btn3_})
    button->setAutoDefault(false);
  progress_ = new QLabel(this);
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Text to find:"), this), 0, 0);
  layout->addWidget(edit1_, 1, 0, 1, 3);
  layout->addWidget(check_box1_, 2, 0, 1, 3);
  layout->addWidget(findbtn_, 3, 0);
  layout->addWidget(findnextbtn_, 3, 1);
  layout->addWidget(bit_btn3_, 3, 2);
  layout->addWidget(progress_, 4, 0, 1, 3);
  setFixedSize(sizeHint().expandedTo(QSize(330, 0)));
  connect(edit1_, &QLineEdit::textChanged, this, [this] { EnableButtons(); });
  connect(findbtn_, &QPushButton::clicked, this,
          [this] { RunCommand([this] { findbtnClick(false); }); });
  connect(findnextbtn_, &QPushButton::clicked, this,
          [this] { RunCommand([this] { findbtnClick(true); }); });
  connect(bit_btn3_, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  SetCancelButton(bit_btn3_);
}

void Tsearchform::ShowModeless() {
  FormShow();
  show();
  raise();
  activateWindow();
}

void Tsearchform::FormShow() {
  EnableButtons();
  searchcancelled_ = false;
  progress_->clear();
  edit1_->setFocus();
}

void Tsearchform::EnableButtons() {
  bool enabled = !edit1_->text().trimmed().isEmpty();
  findbtn_->setEnabled(enabled);
  findnextbtn_->setEnabled(enabled);
}

bool Tsearchform::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the text box is Find Next; a blank text makes it do nothing.
  if (watched == edit1_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    EnableButtons();
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (!edit1_->text().trimmed().isEmpty()) findnextbtn_->click();
      return true;
    }
  }
  if (watched == edit1_ && event->type() == QEvent::KeyRelease) EnableButtons();
  return TForm::eventFilter(watched, event);
}

void Tsearchform::BitBtn3Click() {
  searchcancelled_ = true;
  hide();
}

void Tsearchform::ReturnTo(const std::string& id, const std::string& index_name) {
  table_.SetIndexName("ID");
  table_.FindKey({cairn::TVariant(id)});
  table_.SetIndexName(index_name);
}

void Tsearchform::findbtnClick(bool next) {
  if (searching_ || !table_.Active()) return;
  searching_ = true;
  searchcancelled_ = false;
  // The cursor meets other users' changes only when it must read from the
  // files; the search starts from the log as it now is.
  if (table_.State() == cairn::dsBrowse && table_.ChangedByOthers()) table_.FollowChanges();
  std::string start_id = table_.FieldByName("ID").AsString();
  std::string start_index = table_.IndexName();
  struct TDone {
    Tsearchform& form;
    ~TDone() {
      form.searching_ = false;
      form.findbtn_->setEnabled(!form.edit1_->text().trimmed().isEmpty());
    }
  } done{*this};
  findbtn_->setEnabled(false);

  if (next && !table_.Eof()) table_.Next();
  std::string wanted = ToEngine(edit1_->text().trimmed());
  bool case_sensitive = check_box1_->isChecked();
  if (!case_sensitive) wanted = AsciiUpper(wanted);
  // The stored description is RTF: a text is looked for in it as it is
  // stored, then with its groups and control words taken out (a word a
  // formatting change splits). A letter beyond ASCII stands there as an
  // escape (\'e9, \u1082?) that no text typed into the box matches: such a
  // text is also looked for in the text the description shows.
  const bool beyond_ascii = std::any_of(
      wanted.begin(), wanted.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  cairn::TField& title_field = table_.FieldByName("Title");
  cairn::TField& description_field = table_.FieldByName("Description");
  int total = table_.RecordCount();
  int searched = 0;
  QElapsedTimer since_progress;
  since_progress.start();
  QElapsedTimer since_poll;
  since_poll.start();
  bool found = false;
  // The data-aware controls follow only the record found: the search
  // itself moves through the records as fast as they can be read.
  table_.DisableControls();
  try {
    while (true) {
      bool at_end = table_.Eof();
      if (!table_.IsEmpty()) {
        std::string title = title_field.AsString();
        std::string stored = description_field.IsNull()
                                 ? std::string()
                                 : description_field.CreateBlobStream(cairn::bmRead)->ReadAll();
        std::string description = stored;
        if (!case_sensitive) {
          title = AsciiUpper(std::move(title));
          description = AsciiUpper(std::move(description));
        }
        if (title.find(wanted) != std::string::npos ||
            description.find(wanted) != std::string::npos ||
            (!stored.empty() && RtfTextHolds(stored, wanted, case_sensitive)) ||
            (beyond_ascii && !stored.empty() && ShownTextHolds(stored, wanted, case_sensitive))) {
          found = true;
          break;
        }
      }
      if (at_end) {
        // Records another user added after the last one read are not in
        // this cursor's view until it looks again: it does, and the search
        // goes on from the record it has just read.
        if (!table_.ChangedByOthers()) break;
        table_.FollowChanges();
      }
      table_.Next();
      ++searched;
      if (OnRecordSearched) OnRecordSearched(searched);
      if (since_progress.elapsed() >= kProgressMilliseconds) {
        progress_->setText(QStringLiteral("Searched %1 of %2 records").arg(searched).arg(total));
        since_progress.restart();
      }
      if (since_poll.elapsed() >= kPollMilliseconds) {
        QCoreApplication::processEvents();
        since_poll.restart();
      }
      if (searchcancelled_) break;
    }
  } catch (...) {
    table_.EnableControls();
    throw;
  }
  table_.EnableControls();
  progress_->clear();
  if (found) return;
  ReturnTo(start_id, start_index);
  if (!searchcancelled_) ShowMessage(QStringLiteral("Text not found."));
}

}  // namespace ombrel
