// Teditform: the record editor. It edits the current record of the main
// window's table directly, through its data source: every box is bound to a
// field, so what is typed goes into the record buffer, and the editor only
// decides whether that buffer is finally posted or cancelled. A small
// toolbar formats the rich-text description. The program keeps its placement
// in the settings file through the window's settings hooks.
#pragma once

#include "ui/form.h"

class QButtonGroup;
class QComboBox;
class QPushButton;
class QToolButton;

namespace cairn {
class TCairnTable;
class TDataSource;
}  // namespace cairn

namespace ombrel {

class TDBDateEdit;
class TDBEdit;
class TDBRichEdit;

class Teditform : public TForm {
  Q_OBJECT
 public:
  // Binds the boxes to `source`, whose dataset is `table`.
  Teditform(cairn::TCairnTable& table, cairn::TDataSource& source, QWidget* parent = nullptr);
  ~Teditform() override;

  // Controls, in tab order, and the toolbar.
  TDBEdit* DBEdit1() const { return dbedit1_; }
  TDBEdit* DBEdit2() const { return dbedit2_; }
  TDBEdit* DBEdit3() const { return dbedit3_; }
  TDBDateEdit* DBDateEdit1() const { return dbdateedit1_; }
  TDBDateEdit* DBDateEdit2() const { return dbdateedit2_; }
  TDBRichEdit* richedit1() const { return richedit1_; }
  QComboBox* fontlistcb() const { return fontlistcb_; }
  QComboBox* fontsizecb() const { return fontsizecb_; }
  QToolButton* boldbtn() const { return boldbtn_; }
  QToolButton* italicsbtn() const { return italicsbtn_; }
  QToolButton* underlinebtn() const { return underlinebtn_; }
  QToolButton* colorbtn() const { return colorbtn_; }
  QToolButton* leftalign() const { return leftalign_; }
  QToolButton* centeralign() const { return centeralign_; }
  QToolButton* rightalign() const { return rightalign_; }
  QToolButton* bulletsbutton() const { return bulletsbutton_; }
  QPushButton* BitBtn1() const { return bitbtn1_; }
  QPushButton* BitBtn2() const { return bitbtn2_; }
  bool oktosave() const { return oktosave_; }
  bool cancelpressed() const { return cancelpressed_; }

  // Makes the toolbar show the attributes at the caret (or of the
  // selection).
  void setbuttons();

 protected:
  void FormShow() override;
  bool FormCloseQuery() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateToolbar(QWidget* bar);
  QWidget* CreateFieldPanel();
  void BitBtn1Click();
  void BitBtn2Click();
  void StyleClick(QToolButton* button);
  void colorbtnClick();
  void AlignClick(Qt::Alignment alignment);
  void bulletsbuttonClick();
  void fontlistcbChange();
  void fontsizecbChange();

  cairn::TCairnTable& table_;
  cairn::TDataSource& source_;
  // Whether the user chose to keep the changes (OK, or Yes to the close
  // question), and whether Cancel was pressed; both reset at each show.
  bool oktosave_ = false;
  bool cancelpressed_ = false;

  QComboBox* fontlistcb_ = nullptr;
  QComboBox* fontsizecb_ = nullptr;
  QToolButton* boldbtn_ = nullptr;
  QToolButton* italicsbtn_ = nullptr;
  QToolButton* underlinebtn_ = nullptr;
  QToolButton* colorbtn_ = nullptr;
  QToolButton* leftalign_ = nullptr;
  QToolButton* centeralign_ = nullptr;
  QToolButton* rightalign_ = nullptr;
  QButtonGroup* alignment_ = nullptr;
  QToolButton* bulletsbutton_ = nullptr;
  TDBEdit* dbedit1_ = nullptr;
  TDBEdit* dbedit2_ = nullptr;
  TDBEdit* dbedit3_ = nullptr;
  TDBDateEdit* dbdateedit1_ = nullptr;
  TDBDateEdit* dbdateedit2_ = nullptr;
  TDBRichEdit* richedit1_ = nullptr;
  QPushButton* bitbtn1_ = nullptr;
  QPushButton* bitbtn2_ = nullptr;
};

}  // namespace ombrel
