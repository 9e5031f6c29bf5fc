/*
 * Presents a dataset's view as a Qt table model whose rows are view positions and whose columns
 * come from a list of grid column settings. The inner link forwards dataset notices to Reset,
 * RecordsChanged, Scrolled and ActiveRecordChanged, which keep row_count_ and current_row_ in step
 * and clear cache_. data() gets cell text through RowTexts, which fills the cache one row at a
 * time by reading each column's field text for that view row. The other roles come straight from
 * the column settings. rowCount returns the stored count, not a live one, so the notices must run
 * Reset or RecordsChanged whenever the records change.
 */
#include "data_controls/data_grid_model.h"

#include <QFontMetrics>

#include "engine/dataset/data_set.h"
#include "engine/dataset/data_source.h"
#include "engine/dataset/field.h"
#include "ui/engine_text.h"
#include "ui/error_display.h"

namespace ombrel {
namespace {

// The cache holds a few screens of rows; past that it starts again.
constexpr size_t kCachedRows = 512;

// Every result is vertically centred; LeftJustify and anything that does not match a case fall
// through to left alignment.
Qt::Alignment ToQt(TAlignment alignment) {
  switch (alignment) {
    case TAlignment::RightJustify:
      return Qt::AlignRight | Qt::AlignVCenter;
    case TAlignment::Center:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case TAlignment::LeftJustify:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

QFont ToQFont(const TColumnFont& font) {
  QFont result(font.name);
  // A negative height is a pixel height, so -11 gives an 11-pixel font; otherwise the point size
  // is used and height is ignored.
  if (font.height < 0) {
    result.setPixelSize(-font.height);
  } else {
    result.setPointSize(font.size);
  }
  // Each style bit is tested on its own, so style 3 (fsBold | fsItalic) gives a bold italic font.
  result.setBold((font.style & fsBold) != 0);
  result.setItalic((font.style & fsItalic) != 0);
  result.setUnderline((font.style & fsUnderline) != 0);
  result.setStrikeOut((font.style & fsStrikeOut) != 0);
  // Only Fixed changes the font; Default and Variable keep QFont's own pitch setting.
  if (font.pitch == TFontPitch::Fixed) result.setFixedPitch(true);
  return result;
}

}  // namespace

TDataGridModel::TDataGridModel(QObject* parent) : QAbstractTableModel(parent), link_(*this) {}

TDataGridModel::~TDataGridModel() {
  // Detaches the link before the model's members are destroyed.
  link_.SetDataSource(nullptr);
}

void TDataGridModel::SetDataSource(cairn::TDataSource* source) {
  link_.SetDataSource(source);
  // Reset reads the new source's count and current row; without it rowCount would keep reporting
  // the old source's count.
  Reset();
}

cairn::TDataSet* TDataGridModel::DataSet() const {
  return link_.DataSet();
}

void TDataGridModel::SetColumns(std::vector<TDBGridColumn> columns) {
  // The cache is cleared inside the reset because each cached row is a vector indexed by column,
  // and old rows would have the wrong length or order.
  beginResetModel();
  columns_ = std::move(columns);
  cache_.clear();
  endResetModel();
}

cairn::TField* TDataGridModel::FieldOf(int logical) const {
  // Returns null when the link is inactive or the index is out of range; the name is trimmed
  // first, so a field name of " Name " finds the field Name.
  if (!link_.Active() || logical < 0 || logical >= static_cast<int>(columns_.size())) {
    return nullptr;
  }
  return DataSet()->FindField(
      ToEngine(columns_[static_cast<size_t>(logical)].field_name.trimmed()));
}

int TDataGridModel::DefaultWidth(int logical, const QFont& font) const {
  cairn::TField* field = FieldOf(logical);
  // 64 pixels when the column has no field or the dataset is closed.
  if (field == nullptr) return 64;
  QFontMetrics metrics(font);
  // The wider of the data width and the label width wins. For example, with a display width of 10,
  // a '0' advance of 7 and a label advance of 90, the result is max(74, 94) = 94.
  int width = field->DisplayWidth() * metrics.horizontalAdvance(QLatin1Char('0')) + 4;
  QString title = FromEngine(field->DisplayLabel());
  return std::max(width, metrics.horizontalAdvance(title) + 4);
}

int TDataGridModel::rowCount(const QModelIndex& parent) const {
  // A flat table: any valid parent has no child rows.
  return parent.isValid() ? 0 : row_count_;
}

int TDataGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// Reads the record the dataset is on now, so the caller must position it first; columns without a
// field give empty strings, so the vector's length always matches the column count.
std::vector<QString> TDataGridModel::ReadTexts() const {
  std::vector<QString> texts;
  texts.reserve(columns_.size());
  for (size_t i = 0; i < columns_.size(); ++i) {
    cairn::TField* field = FieldOf(static_cast<int>(i));
    texts.push_back(field != nullptr ? FromEngine(field->DisplayText()) : QString());
  }
  return texts;
}

const std::vector<QString>& TDataGridModel::RowTexts(int row) const {
  auto found = cache_.find(row);
  if (found != cache_.end()) return found->second;
  // The whole cache is dropped, not one entry: reading a new row after 512 distinct rows leaves
  // only that new row cached.
  if (cache_.size() >= kCachedRows) cache_.clear();
  std::vector<QString> texts(columns_.size());
  cairn::TDataSet* data_set = DataSet();
  // The record being edited shows what has been typed into it so far.
  cairn::TDataSetState state = data_set->State();
  // The current row in edit or insert mode is read in place, so unposted typing shows; any other
  // state, such as inactive, leaves every text empty.
  if (row == current_row_ && (state == cairn::dsEdit || state == cairn::dsInsert)) {
    texts = ReadTexts();
  } else if (state == cairn::dsBrowse || state == cairn::dsEdit || state == cairn::dsInsert) {
    // A row that cannot be read (the table changed under it) shows empty
    // until the next change notice reads the view again.
    try {
      // ReadViewRow runs the callback for the given view row; on an exception, texts stays a
      // vector of empty strings and is cached that way until the cache is next cleared.
      data_set->ReadViewRow(row, [&] { texts = ReadTexts(); });
    } catch (const std::exception&) {
    }
  }
  // Even an empty result is cached; the returned reference points into the map.
  return cache_[row] = std::move(texts);
}

QVariant TDataGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !link_.Active() || index.column() >= static_cast<int>(columns_.size())) {
    return QVariant();
  }
  const TDBGridColumn& column = columns_[static_cast<size_t>(index.column())];
  switch (role) {
    case Qt::DisplayRole:
      // Only the display role reads the dataset; the other roles come from the column's own
      // settings.
      return RowTexts(index.row())[static_cast<size_t>(index.column())];
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(ToQt(column.alignment));
    case Qt::FontRole:
      return ToQFont(column.font);
    case Qt::ForegroundRole:
      return TColorToColor(column.font.color);
    case Qt::BackgroundRole:
      return TColorToColor(column.color);
    default:
      return QVariant();
  }
}

QVariant TDataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The vertical header is the record indicator, marking the row that matches current_row_.
  if (orientation == Qt::Vertical) {
    // The indicator column marks the current record.
    if (role == Qt::DisplayRole)
      return section == current_row_ ? QStringLiteral("\u25B6") : QString();
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    return QVariant();
  }
  if (section < 0 || section >= static_cast<int>(columns_.size())) return QVariant();
  const TDBGridColumn& column = columns_[static_cast<size_t>(section)];
  switch (role) {
    case Qt::DisplayRole: {
      // A caption that is set wins, even if it is an empty string.
      if (column.title_caption) return *column.title_caption;
      cairn::TField* field = FieldOf(section);
      // Falls back to the raw field name when the dataset is closed or the field is not found.
      return field != nullptr ? FromEngine(field->DisplayLabel()) : column.field_name;
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(ToQt(column.title_alignment));
    case Qt::FontRole:
      return ToQFont(column.title_font);
    case Qt::ForegroundRole:
      return TColorToColor(column.title_font.color);
    default:
      return QVariant();
  }
}

// The count and current row are changed only inside begin/endResetModel, so views never see the
// rows change without notice. When the link is inactive, the zero count and -1 row stand.
void TDataGridModel::Reset() {
  beginResetModel();
  cache_.clear();
  row_count_ = 0;
  current_row_ = -1;
  if (link_.Active()) {
    RunCommand([this] {
      // A negative record count is clamped to zero rows.
      row_count_ = std::max(0, DataSet()->RecordCount());
      current_row_ = DataSet()->ViewRow();
    });
  }
  endResetModel();
  // The callback runs after endResetModel so the grid selects its row in the model as it now
  // stands.
  if (OnCurrentRowChanged) OnCurrentRowChanged();
}

// When the count is unchanged, for example a post that keeps 100 rows, the rows are kept and rows
// 0 to 99 are repainted; when it changes, for example a delete from 100 to 99, the model is fully
// reset.
void TDataGridModel::RecordsChanged() {
  int count = 0;
  RunCommand([&] { count = std::max(0, DataSet()->RecordCount()); });
  if (count != row_count_) {
    Reset();
    return;
  }
  cache_.clear();
  // Skipped when there are no rows, because index(-1, ...) would be invalid.
  if (row_count_ > 0) {
    emit dataChanged(index(0, 0), index(row_count_ - 1, static_cast<int>(columns_.size()) - 1));
  }
  UpdateCurrentRow();
}

void TDataGridModel::Scrolled() {
  UpdateCurrentRow();
}

void TDataGridModel::ActiveRecordChanged() {
  // Does nothing when there is no current row or it lies outside the rows the model reports.
  if (current_row_ < 0 || current_row_ >= row_count_) return;
  // Only this row's entry is dropped, so the next read takes the in-place edit path in RowTexts.
  cache_.erase(current_row_);
  emit dataChanged(index(current_row_, 0),
                   index(current_row_, static_cast<int>(columns_.size()) - 1));
}

void TDataGridModel::UpdateCurrentRow() {
  int old_row = current_row_;
  RunCommand([this] { current_row_ = DataSet()->ViewRow(); });
  if (old_row != current_row_) {
    // The old row is range-checked because a shrinking view can leave it past the end; both rows
    // are refreshed so the indicator moves.
    if (old_row >= 0 && old_row < row_count_)
      emit headerDataChanged(Qt::Vertical, old_row, old_row);
    if (current_row_ >= 0) emit headerDataChanged(Qt::Vertical, current_row_, current_row_);
  }
  // Runs even when the row did not move, so the grid re-selects the current row after each change
  // or scroll notice.
  if (OnCurrentRowChanged) OnCurrentRowChanged();
}

}  // namespace ombrel
