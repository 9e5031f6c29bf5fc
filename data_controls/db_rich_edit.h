// TDBRichEdit: a rich-text area bound to a BLOB field that holds a document
// in Rich Text Format. It shows the current record's document; when it is
// not read-only, what is typed or pasted goes back into the field as RTF.
#pragma once

#include <QTextEdit>

#include "engine/dataset/data_link.h"

namespace cairn {
class TDataSource;
}

namespace ombrel {

class TDBRichEdit : public QTextEdit {
  Q_OBJECT
 public:
  explicit TDBRichEdit(QWidget* parent = nullptr);
  ~TDBRichEdit() override;

  void SetDataSource(cairn::TDataSource* source);
  void SetDataField(const QString& field_name);
  // The stored form of the document now shown.
  QByteArray StoredText() const;

 protected:
  // A paste that offers Rich Text Format (a word processor's) is read as
  // the RTF reader reads a stored description, so that it shows as it will
  // show when the record is opened again; other pastes are the toolkit's,
  // with the start numbers of HTML's ordered lists, which it drops, put back.
  // A copy or a drag offers the selection as RTF besides the toolkit's
  // forms: pasted here it reads as a stored description does, and keeps
  // what the toolkit's own forms lose (a list's start number).
  QMimeData* createMimeDataFromSelection() const override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  // The toolkit draws the text; the marks of lists that do not count from
  // one are drawn after it.
  void paintEvent(QPaintEvent* event) override;

 private:
  void LoadField();
  void StoreField();

  cairn::TFieldDataLink link_;
  bool loading_ = false;
};

}  // namespace ombrel
