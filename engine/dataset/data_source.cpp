/*
 * Connects one dataset to a list of data links. The source mirrors the dataset's state, or reports
 * inactive when it is disabled or unattached. It forwards the dataset's events to every registered
 * link and to its own callbacks. It also registers itself in the dataset's data_sources_, so the
 * dataset recomputes its buffer count whenever links or attachments change. Attaching is refused
 * when the dataset's master chain already leads back to this source.
 */
#include "engine/dataset/data_source.h"

#include <algorithm>

#include "engine/dataset/data_link.h"
#include "engine/dataset/data_set.h"
#include "engine/dataset/db_errors.h"

namespace cairn {

TDataSource::TDataSource(TDataSet* data_set) {
  SetDataSet(data_set);
}

TDataSource::~TDataSource() {
  // Iterates over a copy, since detaching a link may change links_.
  std::vector<TDataLink*> links = links_;
  for (TDataLink* link : links)
    link->SetDataSource(nullptr);
  SetDataSet(nullptr);
}

bool TDataSource::IsLinkedTo(TDataSet* data_set) const {
  // The chain may already loop without passing this source: stop there.
  std::vector<TDataSet*> seen;
  // The seen list ends the walk at a loop that does not pass through this source.
  while (data_set != nullptr && std::find(seen.begin(), seen.end(), data_set) == seen.end()) {
    seen.push_back(data_set);
    TDataSource* master = data_set->GetDataSource();
    if (master == nullptr) return false;
    if (master == this) return true;
    data_set = master->DataSet();
  }
  return false;
}

void TDataSource::SetDataSet(TDataSet* data_set) {
  if (data_set == data_set_) return;
  if (IsLinkedTo(data_set)) DatabaseError(SCircularDataLink);
  // Goes inactive first, which notifies the links, and then UpdateState takes on the new dataset's
  // state.
  SetState(dsInactive);
  if (data_set_ != nullptr) {
    std::erase(data_set_->data_sources_, this);
    data_set_->UpdateBufferCount();
  }
  data_set_ = data_set;
  if (data_set_ != nullptr) {
    data_set_->data_sources_.push_back(this);
    data_set_->UpdateBufferCount();
  }
  UpdateState();
}

void TDataSource::SetEnabled(bool enabled) {
  enabled_ = enabled;
  UpdateState();
}

void TDataSource::Edit() {
  // Edits only when auto_edit_ is set and the source is in browse state.
  if (auto_edit_ && state_ == dsBrowse) data_set_->Edit();
}

void TDataSource::UpdateState() {
  SetState(enabled_ && data_set_ != nullptr ? data_set_->State() : dsInactive);
}

void TDataSource::SetState(TDataSetState state) {
  if (state_ == state) return;
  state_ = state;
  NotifyLinks(deUpdateState, nullptr);
  if (OnStateChange) OnStateChange(*this);
}

void TDataSource::DataEvent(TDataEvent event, TField* field) {
  if (event == deUpdateState) {
    // deUpdateState is not forwarded as it is. The state is read again, and SetState notifies the
    // links only if it changed.
    UpdateState();
    return;
  }
  // An inactive source passes no other events on.
  if (state_ == dsInactive) return;
  NotifyLinks(event, field);
  switch (event) {
    case deFieldChange:
      if (OnDataChange) OnDataChange(*this, field);
      break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      if (OnDataChange) OnDataChange(*this, nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(*this);
      break;
    default:
      break;
  }
}

void TDataSource::NotifyLinks(TDataEvent event, TField* field) {
  std::vector<TDataLink*> links = links_;
  for (TDataLink* link : links) {
    // Links removed during the loop are skipped. Links added during it are not notified in this
    // pass.
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) {
      link->DataEvent(event, field);
    }
  }
}

void TDataSource::AddLink(TDataLink* link) {
  links_.push_back(link);
  // The dataset's buffer count is recalculated on every link change.
  if (data_set_ != nullptr) data_set_->UpdateBufferCount();
}

void TDataSource::RemoveLink(TDataLink* link) {
  std::erase(links_, link);
  if (data_set_ != nullptr) data_set_->UpdateBufferCount();
}

}  // namespace cairn
