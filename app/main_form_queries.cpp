// Tmainform: searching, queries and the reminders.
#include <QDate>
#include <QToolButton>

#include "app/main_form.h"
#include "engine/core/date_time.h"
#include "engine/core/format_settings.h"
#include "engine/core/text_convert.h"
#include "records/query_form.h"
#include "records/search_form.h"
#include "ui/engine_text.h"

namespace ombrel {

void Tmainform::SpeedButton3Click() {
  if (dialogs_.searchform != nullptr) dialogs_.searchform->ShowModeless();
  showstatus();
}

void Tmainform::SpeedButton4Click() {
  if (dialogs_.queryform != nullptr) dialogs_.queryform->ShowModal();
}

void Tmainform::SpeedButton5Click() {
  // The filter text stays; only the filter goes off.
  table1_.SetFiltered(false);
  // speed_buttons_[4] is shown when a reminder filter or a query goes on, and it is hidden here
  // when the filter goes off.
  speed_buttons_[4]->hide();
}

// Tag 1 keeps only records that remind today; any other tag also keeps remind dates that have
// passed, and leaves out records with none.
void Tmainform::ShowRemindDatesforTodayOnly1Click(int tag) {
  std::string today = "'";
  // Today is written with the process's format settings and wrapped in single quotes to form the
  // filter's date literal.
  today += cairn::DateToText(cairn::LocalNow().day_number, cairn::TFormatSettings::Process());
  today += "'";
  std::string text = tag == 1 ? "[Remind date] = " + today
                              : "[Remind date] <= " + today + " and [Remind date] <> null";
  table1_.SetFilter(text);
  table1_.SetFiltered(true);
  speed_buttons_[4]->show();
}

void Tmainform::ShowCloseQuery() {
  speed_buttons_[4]->show();
}

}  // namespace ombrel
