/*
 * Runs the same workload through the table component. Field pointers are looked up by name once
 * after opening and reused for every record. Each operation first positions the table on a record,
 * then reads or edits it through those pointers. ReadAllByTitle switches the index to "Title", so
 * the next FindId switches back to "ID".
 */
#include "bench/cairn_table_log_store.h"

#include "engine/core/date_time.h"
#include "engine/dataset/field.h"
#include "engine/dataset/variant.h"

namespace cairn::bench {
namespace {

const char* const kFieldNames[] = {"ID",   "Title",       "Date",       "Priority",
                                   "User", "Remind date", "Description"};
// The order must match kFieldNames, since fields_[i] is looked up by kFieldNames[i].
enum : int { kId, kTitle, kDate, kPriority, kUser, kRemind, kDescription };

}  // namespace

TCairnTableLogStore::TCairnTableLogStore(const std::string& path, bool create, bool exclusive,
                                         int language_id) {
  if (create) {
    TTableDef def = LogTableDefinition();
    def.language_id = language_id;
    CreateTable(path, def);
  }
  table_.SetTableName(path);
  table_.SetExclusive(exclusive);
  table_.Open();
  for (int i = 0; i < 7; ++i)
    fields_[i] = &table_.FieldByName(kFieldNames[i]);
}

TCairnTableLogStore::~TCairnTableLogStore() {
  table_.Close();
}

void TCairnTableLogStore::Insert(const TLogRecord& r) {
  table_.Append();
  fields_[kTitle]->SetAsString(r.title);
  // The workload's day number is shifted by kDateDelta before it is set as a date-time.
  fields_[kDate]->SetAsDateTime(r.date - kDateDelta);
  fields_[kPriority]->SetAsInteger(r.priority);
  fields_[kUser]->SetAsString(r.user);
  // A remind date of 0 leaves the field null, which ReadFields checks with IsNull.
  if (r.remind_date != 0) fields_[kRemind]->SetAsDateTime(r.remind_date - kDateDelta);
  fields_[kDescription]->SetAsString(r.description);
  table_.Post();
}

int64_t TCairnTableLogStore::ReadFields() {
  // Each field in its own type, as SQLite's side reads its columns: numbers
  // and dates as numbers, the texts and the description as bytes.
  int64_t sum = fields_[kId]->AsInteger() + fields_[kPriority]->AsInteger();
  for (int date : {kDate, kRemind}) {
    // Null dates are skipped; the other dates add their value truncated to a whole number.
    if (!fields_[date]->IsNull()) sum += static_cast<int64_t>(fields_[date]->AsDateTime());
  }
  for (int text : {kTitle, kUser, kDescription})
    sum += static_cast<int64_t>(fields_[text]->AsString().size());
  return sum;
}

int64_t TCairnTableLogStore::ReadAllByTitle() {
  table_.SetIndexName("Title");
  int64_t bytes = 0;
  for (table_.First(); !table_.Eof(); table_.Next())
    bytes += ReadFields();
  return bytes;
}

bool TCairnTableLogStore::FindId(int32_t id) {
  // The index is changed only when needed, so repeated lookups do not pay for a switch.
  if (table_.IndexName() != "ID") table_.SetIndexName("ID");
  return table_.FindKey({TVariant(int64_t{id})});
}

int64_t TCairnTableLogStore::Lookup(int32_t id) {
  // An ID that is not found gives 0.
  return FindId(id) ? ReadFields() : 0;
}

void TCairnTableLogStore::Modify(int32_t id, const std::string& title, int16_t priority) {
  if (!FindId(id)) return;
  table_.Edit();
  fields_[kTitle]->SetAsString(title);
  fields_[kPriority]->SetAsInteger(priority);
  table_.Post();
}

void TCairnTableLogStore::Delete(int32_t id) {
  if (FindId(id)) table_.Delete();
}

}  // namespace cairn::bench
