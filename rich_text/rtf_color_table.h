// The colour table of an RTF document (\colortbl): entries of \redN\greenN
// \blueN, each ended by a semicolon. An entry without components is the
// automatic colour (the text's default), as the first entry usually is.
#pragma once

#include <QColor>
#include <optional>
#include <vector>

namespace ombrel {

class TRtfColorTable {
 public:
  enum class TComponent { kRed, kGreen, kBlue };

  void SetComponent(TComponent component, int value);
  void EndEntry();

  // The colour of entry `index`; none for the automatic colour and for
  // entries the table does not have.
  std::optional<QColor> Find(int index) const;

 private:
  std::vector<std::optional<QColor>> colors_;
  int red_ = 0;
  int green_ = 0;
  int blue_ = 0;
  bool has_component_ = false;
};

}  // namespace ombrel
