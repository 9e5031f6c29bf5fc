// A grid's columns in the settings file: "<key>.Count" in the window's
// section, and every column's attributes, in display order, in the section
// "<window section>.<key>" (for example "Tmainform.DBGrid1_Columns"), as
// "Item<i>_<attribute>" keys in a fixed order.
#pragma once

#include <QString>

namespace ombrel {

class TDBGrid;
class TProfileFile;

void SaveGridColumns(TProfileFile& file, const QString& section, const QString& key,
                     const TDBGrid& grid);
void RestoreGridColumns(const TProfileFile& file, const QString& section, const QString& key,
                        TDBGrid& grid);

}  // namespace ombrel
