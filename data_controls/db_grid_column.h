// TDBGridColumn: one column of a data grid: the field it shows, its width
// and visibility, and its display attributes (cell and title alignment,
// colours and fonts). The settings file stores every attribute by name; the
// program itself changes only the field, the width and the visibility.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "ui/tcolor.h"

namespace ombrel {

enum class TAlignment { LeftJustify, RightJustify, Center };
enum class TFontPitch { Default, Variable, Fixed };
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TColumnFont {
  int32_t charset = 1;  // the default character set
  int32_t color = clWindowText;
  int height = -11;  // negative: the character height in pixels
  QString name = QStringLiteral("Arial");
  TFontPitch pitch = TFontPitch::Default;
  int size = 8;  // points
  unsigned style = 0;
};

struct TDBGridColumn {
  QString field_name;
  // Unset: the field's default display width (or 64 without a field).
  std::optional<int> width;
  bool visible = true;
  bool read_only = false;
  TAlignment alignment = TAlignment::LeftJustify;
  QString button_style = QStringLiteral("cbsAuto");
  int32_t color = clWindow;
  int drop_down_rows = 7;
  bool expanded = true;
  TColumnFont font;
  QString ime_mode = QStringLiteral("imDontCare");
  QString ime_name;
  TAlignment title_alignment = TAlignment::LeftJustify;
  // Unset: the field's label.
  std::optional<QString> title_caption;
  int32_t title_color = clBtnFace;
  TColumnFont title_font;
};

}  // namespace ombrel
