// TProfileFile: a settings file in the classic sectioned profile format:
// section names in square brackets, then one "key=value" line per key.
// Section and key names are matched without regard to letter case. A value
// is read with the blanks at both ends removed and one pair of enclosing
// quotation marks (single or double) taken off, and is cut at 2,048
// characters, as the desktop's profile functions read it.
//
// The whole file is read when the object is made and written by Flush, so a
// restore or a save opens the file once and closes it right after.
#pragma once

#include <QString>
#include <vector>

namespace ombrel {

inline constexpr int kMaxProfileValue = 2048;

class TProfileFile {
 public:
  // Reads `path`; a missing file is an empty one.
  explicit TProfileFile(QString path);

  const QString& Path() const { return path_; }
  bool HasKey(const QString& section, const QString& key) const;
  // The value of the key, or `default_value` when the key is missing.
  QString ReadString(const QString& section, const QString& key,
                     const QString& default_value) const;
  // Adds or replaces the key (adding the section at the end when needed).
  void WriteString(const QString& section, const QString& key, const QString& value);
  void EraseSection(const QString& section);
  // Writes the file back; raises "Unable to write to " + path when it
  // cannot.
  void Flush() const;

 private:
  struct TEntry {
    QString key;
    QString value;  // as stored, before the read rules
  };
  struct TSection {
    QString name;
    std::vector<TEntry> entries;
  };
  TSection* FindSection(const QString& name);
  const TSection* FindSection(const QString& name) const;

  QString path_;
  std::vector<TSection> sections_;
};

}  // namespace ombrel
