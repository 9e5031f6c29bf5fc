// TDBNavigator: a row of captioned buttons, each with its picture above its
// caption, that moves through a data source's dataset and edits it. Which
// buttons are shown is a choice of the owner; each is enabled by the
// dataset's state (see UpdateButtons). After a button has done its table
// action, OnClick tells the owner which one it was; an action that fails is
// shown by the general error display and OnClick is not called.
#pragma once

#include <QToolButton>
#include <QWidget>
#include <array>
#include <functional>

#include "engine/dataset/data_link.h"

namespace cairn {
class TDataSet;
class TDataSource;
}  // namespace cairn

namespace ombrel {

enum TNavigateBtn {
  nbFirst,
  nbPrior,
  nbNext,
  nbLast,
  nbInsert,
  nbDelete,
  nbEdit,
  nbPost,
  nbCancel,
  nbRefresh
};
inline constexpr int kNavigateButtonCount = 10;

class TDBNavigator : public QWidget {
  Q_OBJECT
 public:
  explicit TDBNavigator(QWidget* parent = nullptr);
  ~TDBNavigator() override;

  void SetDataSource(cairn::TDataSource* source);
  // The buttons shown, as a set of bits (1 << TNavigateBtn).
  void SetVisibleButtons(unsigned buttons);
  // Delete asks "Delete record?" first.
  bool ConfirmDelete() const { return confirm_delete_; }
  void SetConfirmDelete(bool confirm) { confirm_delete_ = confirm; }
  QToolButton* Button(TNavigateBtn button) const { return buttons_[button]; }

  // Does the button's action, as a click does.
  void BtnClick(TNavigateBtn button);
  std::function<void(TNavigateBtn)> OnClick;
  // Runs just before a button's table action (for delete, after the
  // confirmation); an error it raises is shown, and neither the action nor
  // OnClick runs.
  std::function<void(TNavigateBtn)> BeforeAction;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  class TLink : public cairn::TDataLink {
   public:
    explicit TLink(TDBNavigator& navigator) : navigator_(navigator) {}

   protected:
    void ActiveChanged() override { navigator_.UpdateButtons(); }
    void DataSetChanged() override { navigator_.UpdateButtons(); }
    void DataSetScrolled(int) override { navigator_.UpdateButtons(); }
    void EditingChanged() override { navigator_.UpdateButtons(); }

   private:
    TDBNavigator& navigator_;
  };

  void UpdateButtons();
  void PaintGlyphs();
  void DoAction(TNavigateBtn button, cairn::TDataSet& data_set);

  TLink link_;
  std::array<QToolButton*, kNavigateButtonCount> buttons_{};
  bool confirm_delete_ = true;
};

}  // namespace ombrel
