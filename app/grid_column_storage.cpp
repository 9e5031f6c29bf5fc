/*
 * Writes a grid's display columns to the settings file and reads them back. Each column becomes
 * keys "Item<i>_<Attribute>" in a section named from the window's section and the property key.
 * The column count sits in the window's own section under key + ".Count". One static attribute
 * table pairs each attribute's writer with its reader, so both directions use the same names and
 * order. Restoring starts from the grid's design columns, changes only attributes whose keys
 * exist, then hands the whole list back to the grid.
 */
#include "app/grid_column_storage.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/profile_file.h"
#include "app/profile_values.h"
#include "data_controls/db_grid.h"

namespace ombrel {
namespace {

// Alignments are passed to the choice helpers as integers together with this list, so the order of
// names must follow the enumeration's order.
const QStringList kAlignments = {QStringLiteral("taLeftJustify"), QStringLiteral("taRightJustify"),
                                 QStringLiteral("taCenter")};
// Button styles and IME modes are kept on the column as the names themselves. Their index in these
// lists serves only as the integer ReadChoice works with.
const QStringList kButtonStyles = {QStringLiteral("cbsAuto"), QStringLiteral("cbsEllipsis"),
                                   QStringLiteral("cbsNone")};
const QStringList kPitches = {QStringLiteral("fpDefault"), QStringLiteral("fpVariable"),
                              QStringLiteral("fpFixed")};
const QStringList kImeModes = {
    QStringLiteral("imDisable"),  QStringLiteral("imClose"),    QStringLiteral("imOpen"),
    QStringLiteral("imDontCare"), QStringLiteral("imSAlpha"),   QStringLiteral("imAlpha"),
    QStringLiteral("imHira"),     QStringLiteral("imSKata"),    QStringLiteral("imKata"),
    QStringLiteral("imChinese"),  QStringLiteral("imSHanguel"), QStringLiteral("imHanguel")};
const QStringList kFontStyles = {QStringLiteral("fsBold"), QStringLiteral("fsItalic"),
                                 QStringLiteral("fsUnderline"), QStringLiteral("fsStrikeOut")};

// One attribute of a column: how it is written and how it is read back.
// `current` is the value as the grid shows it (widths and captions that
// were never set are written as shown).
struct TAttribute {
  // The attribute part of each key, for example "Alignment" in "Item0_Alignment".
  std::string name;
  // Also receives the grid and the column's index, so Width and TitleCaption can be taken from
  // what the grid shows rather than from the column's fields.
  std::function<QString(const TDBGridColumn&, const TDBGrid&, int)> write;
  std::function<void(TDBGridColumn&, const QString&)> read;
};

QString WriteChoice(const QStringList& ids, int value) {
  return ChoiceValue(ids, value);
}

template <typename TEnum>
std::function<void(TDBGridColumn&, const QString&)> ReadEnum(const QStringList& ids,
                                                             TEnum TDBGridColumn::*member) {
  // The list is captured by reference; every list passed here is a namespace-level constant.
  // ReadChoice receives the member's current value by reference and may replace it.
  return [&ids, member](TDBGridColumn& column, const QString& text) {
    int value = static_cast<int>(column.*member);
    ReadChoice(text, ids, value);
    column.*member = static_cast<TEnum>(value);
  };
}

// Makes the seven attributes of one font member, prefixing each name. "Font" gives FontCharset
// through FontStyle, and "TitleFont" gives TitleFontCharset and so on, so body and title fonts
// share one definition.
std::vector<TAttribute> FontAttributes(const char* prefix, TColumnFont TDBGridColumn::*font) {
  auto name = [prefix](const char* attribute) { return std::string(prefix) + attribute; };
  std::vector<TAttribute> attributes;
  attributes.push_back({name("Charset"),
                        [font](const TDBGridColumn& c, const TDBGrid&, int) {
                          return IntegerValue((c.*font).charset);
                        },
                        [font](TDBGridColumn& c, const QString& t) {
                          (c.*font).charset = static_cast<int32_t>(ReadInteger(t));
                        }});
  attributes.push_back({name("Color"),
                        [font](const TDBGridColumn& c, const TDBGrid&, int) {
                          return IntegerValue((c.*font).color);
                        },
                        [font](TDBGridColumn& c, const QString& t) {
                          (c.*font).color = static_cast<int32_t>(ReadInteger(t));
                        }});
  attributes.push_back({name("Height"),
                        [font](const TDBGridColumn& c, const TDBGrid&, int) {
                          return IntegerValue((c.*font).height);
                        },
                        [font](TDBGridColumn& c, const QString& t) {
                          (c.*font).height = static_cast<int>(ReadInteger(t));
                        }});
  attributes.push_back(
      {name("Name"), [font](const TDBGridColumn& c, const TDBGrid&, int) { return (c.*font).name; },
       [font](TDBGridColumn& c, const QString& t) { (c.*font).name = t; }});
  attributes.push_back({name("Pitch"),
                        [font](const TDBGridColumn& c, const TDBGrid&, int) {
                          return WriteChoice(kPitches, static_cast<int>((c.*font).pitch));
                        },
                        [font](TDBGridColumn& c, const QString& t) {
                          int value = static_cast<int>((c.*font).pitch);
                          ReadChoice(t, kPitches, value);
                          (c.*font).pitch = static_cast<TFontPitch>(value);
                        }});
  attributes.push_back(
      {name("Size"),
       [font](const TDBGridColumn& c, const TDBGrid&, int) { return IntegerValue((c.*font).size); },
       [font](TDBGridColumn& c, const QString& t) {
         (c.*font).size = static_cast<int>(ReadInteger(t));
       }});
  attributes.push_back(
      {name("Style"),
       [font](const TDBGridColumn& c, const TDBGrid&, int) {
         // Style is a set, written and read as a combination of the kFontStyles names.
         return SetValue(kFontStyles, (c.*font).style);
       },
       [font](TDBGridColumn& c, const QString& t) { (c.*font).style = ReadSet(t, kFontStyles); }});
  return attributes;
}

// The attributes in the order they are written.
const std::vector<TAttribute>& Attributes() {
  // Built once on first use and reused by every save and restore. The order of this list is the
  // order in which keys are written.
  static const std::vector<TAttribute> attributes = [] {
    std::vector<TAttribute> list;
    list.push_back({"Alignment",
                    [](const TDBGridColumn& c, const TDBGrid&, int) {
                      return WriteChoice(kAlignments, static_cast<int>(c.alignment));
                    },
                    ReadEnum(kAlignments, &TDBGridColumn::alignment)});
    list.push_back({"ButtonStyle",
                    [](const TDBGridColumn& c, const TDBGrid&, int) { return c.button_style; },
                    [](TDBGridColumn& c, const QString& t) {
                      // indexOf gives -1 for a name not in the list. Whatever index ReadChoice
                      // leaves, value falls back to the current name when that index is out of
                      // range.
                      int value = static_cast<int>(kButtonStyles.indexOf(c.button_style));
                      ReadChoice(t, kButtonStyles, value);
                      c.button_style = kButtonStyles.value(value, c.button_style);
                    }});
    list.push_back(
        {"Color", [](const TDBGridColumn& c, const TDBGrid&, int) { return IntegerValue(c.color); },
         [](TDBGridColumn& c, const QString& t) {
           c.color = static_cast<int32_t>(ReadInteger(t));
         }});
    list.push_back(
        {"DropDownRows",
         [](const TDBGridColumn& c, const TDBGrid&, int) { return IntegerValue(c.drop_down_rows); },
         [](TDBGridColumn& c, const QString& t) {
           c.drop_down_rows = static_cast<int>(ReadInteger(t));
         }});
    list.push_back(
        {"Expanded",
         [](const TDBGridColumn& c, const TDBGrid&, int) { return BooleanValue(c.expanded); },
         [](TDBGridColumn& c, const QString& t) { ReadBoolean(t, c.expanded); }});
    list.push_back({"FieldName",
                    [](const TDBGridColumn& c, const TDBGrid&, int) { return c.field_name; },
                    [](TDBGridColumn& c, const QString& t) { c.field_name = t; }});
    // The font attributes go between FieldName and ImeMode, so the written keys stay in
    // alphabetical order.
    for (TAttribute& attribute : FontAttributes("Font", &TDBGridColumn::font))
      list.push_back(std::move(attribute));
    list.push_back({"ImeMode",
                    [](const TDBGridColumn& c, const TDBGrid&, int) { return c.ime_mode; },
                    [](TDBGridColumn& c, const QString& t) {
                      int value = static_cast<int>(kImeModes.indexOf(c.ime_mode));
                      ReadChoice(t, kImeModes, value);
                      c.ime_mode = kImeModes.value(value, c.ime_mode);
                    }});
    list.push_back({"ImeName",
                    [](const TDBGridColumn& c, const TDBGrid&, int) { return c.ime_name; },
                    [](TDBGridColumn& c, const QString& t) { c.ime_name = t; }});
    list.push_back(
        {"ReadOnly",
         [](const TDBGridColumn& c, const TDBGrid&, int) { return BooleanValue(c.read_only); },
         [](TDBGridColumn& c, const QString& t) { ReadBoolean(t, c.read_only); }});
    list.push_back({"TitleAlignment",
                    [](const TDBGridColumn& c, const TDBGrid&, int) {
                      return WriteChoice(kAlignments, static_cast<int>(c.title_alignment));
                    },
                    ReadEnum(kAlignments, &TDBGridColumn::title_alignment)});
    // Restoring sets title_caption, so afterwards the column holds its caption explicitly even if
    // it was only shown before.
    list.push_back(
        {"TitleCaption",
         [](const TDBGridColumn&, const TDBGrid& grid, int i) { return grid.ColumnTitle(i); },
         [](TDBGridColumn& c, const QString& t) { c.title_caption = t; }});
    list.push_back(
        {"TitleColor",
         [](const TDBGridColumn& c, const TDBGrid&, int) { return IntegerValue(c.title_color); },
         [](TDBGridColumn& c, const QString& t) {
           c.title_color = static_cast<int32_t>(ReadInteger(t));
         }});
    for (TAttribute& attribute : FontAttributes("TitleFont", &TDBGridColumn::title_font))
      list.push_back(std::move(attribute));
    list.push_back(
        {"Visible",
         [](const TDBGridColumn& c, const TDBGrid&, int) { return BooleanValue(c.visible); },
         [](TDBGridColumn& c, const QString& t) { ReadBoolean(t, c.visible); }});
    list.push_back(
        {"Width",
         [](const TDBGridColumn&, const TDBGrid& grid, int i) {
           // Read back into the column's optional width, which the loop in RestoreGridColumns may
           // reset to the design width.
           return IntegerValue(grid.ColumnWidth(i));
         },
         [](TDBGridColumn& c, const QString& t) { c.width = static_cast<int>(ReadInteger(t)); }});
    return list;
  }();
  return attributes;
}

// The width the grid's design gives the column of `column`'s field; unset
// (the field's display width) when the design has no such column.
std::optional<int> DesignWidth(const std::vector<TDBGridColumn>& design,
                               const TDBGridColumn& column) {
  // Field names are compared with surrounding spaces trimmed. The first designed column with that
  // field wins, and its own width may be unset.
  for (const TDBGridColumn& designed : design) {
    if (designed.field_name.trimmed() == column.field_name.trimmed()) return designed.width;
  }
  return std::nullopt;
}

// ItemKey(2, "Width") gives "Item2_Width".
QString ItemKey(int index, const std::string& attribute) {
  return QStringLiteral("Item%1_%2").arg(index).arg(QString::fromStdString(attribute));
}

}  // namespace

void SaveGridColumns(TProfileFile& file, const QString& section, const QString& key,
                     const TDBGrid& grid) {
  // For section "Main" and key "Grid1_Columns", the columns go to section "Main.Grid1_Columns".
  QString columns_section = section + QLatin1Char('.') + key;
  // Erasing first drops the keys of columns from an earlier, longer save, so a grid with fewer
  // columns leaves no stale items behind.
  file.EraseSection(columns_section);
  // The count goes in the window's own section beside the other stored keys, not in the columns'
  // section.
  file.WriteString(section, key + QStringLiteral(".Count"), IntegerValue(grid.ColumnCount()));
  for (int i = 0; i < grid.ColumnCount(); ++i) {
    // The columns have no pick lists: their sections are only erased.
    file.EraseSection(columns_section + QLatin1Char('.') + ItemKey(i, "PickList"));
    // The display column and index i are passed together, so writers that read the grid describe
    // the same column.
    const TDBGridColumn& column = grid.DisplayColumn(i);
    for (const TAttribute& attribute : Attributes()) {
      file.WriteString(columns_section, ItemKey(i, attribute.name),
                       StoredValue(attribute.write(column, grid, i)));
    }
  }
}

void RestoreGridColumns(const TProfileFile& file, const QString& section, const QString& key,
                        TDBGrid& grid) {
  QString columns_section = section + QLatin1Char('.') + key;
  // design stays unchanged for DesignWidth; columns is the working copy that gets modified.
  const std::vector<TDBGridColumn> design = grid.DisplayColumns();
  std::vector<TDBGridColumn> columns = design;
  QString count_text = file.ReadString(section, key + QStringLiteral(".Count"),
                                       IntegerValue(static_cast<int64_t>(columns.size())));
  // A negative stored count is clamped to zero, which leaves the grid with no columns.
  auto count = static_cast<size_t>(std::max<int64_t>(0, ReadInteger(count_text)));
  // When the count differs, the design is dropped. With 5 design columns and a stored count of 3,
  // the grid gets 3 default columns filled only from stored keys. When the counts are equal, each
  // design column keeps any attribute whose key is absent.
  if (count != columns.size()) columns.assign(count, TDBGridColumn());
  for (size_t i = 0; i < columns.size(); ++i) {
    for (const TAttribute& attribute : Attributes()) {
      QString item = ItemKey(static_cast<int>(i), attribute.name);
      // A missing key leaves that attribute as it was.
      if (!file.HasKey(columns_section, item)) continue;
      // Values are trimmed before reading, so surrounding spaces in the file never reach text
      // attributes such as FieldName.
      attribute.read(columns[i], file.ReadString(columns_section, item, QString()).trimmed());
    }
    // Older versions stored a hidden column's width as 0: such a column
    // shows at the width its field has by design.
    if (columns[i].width && *columns[i].width <= 0)
      columns[i].width = DesignWidth(design, columns[i]);
  }
  // The whole list replaces the grid's display columns in one call.
  grid.SetDisplayColumns(std::move(columns));
}

}  // namespace ombrel
