/*
 * Keeps an INI-style profile in memory. The constructor reads the whole file, sections and
 * key=value lines in order, and every later read or write works on that copy until Flush rewrites
 * the whole file. Section and key names match regardless of case. Reads come back trimmed,
 * unquoted and cut to kMaxProfileValue characters, while writes are stored as given. A file that
 * cannot be opened gives an empty profile.
 */
#include "app/profile_file.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <stdexcept>

namespace ombrel {
namespace {

bool SameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A stored value as reading gives it.
QString ReadRule(QString value) {
  value = value.trimmed();
  if (value.size() >= 2 &&
      (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
      value.back() == value.front()) {
    // Example: '  "a b"  ' trims to "a b" in quotes and reads as a b; a lone " or a mismatched "a'
    // stays as it is.
    value = value.mid(1, value.size() - 2);
  }
  return value.left(kMaxProfileValue);
}

}  // namespace

TProfileFile::TProfileFile(QString path) : path_(std::move(path)) {
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  QTextStream in(&file);
  in.setEncoding(QStringConverter::Utf8);
  TSection* current = nullptr;
  while (!in.atEnd()) {
    QString line = in.readLine();
    QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'))) {
      QString name = trimmed.mid(1, trimmed.indexOf(QLatin1Char(']')) - 1).trimmed();
      // A header that appears again later, in any case, continues the earlier section, so both
      // sets of entries are merged into one.
      current = FindSection(name);
      if (current == nullptr) {
        sections_.push_back(TSection{name, {}});
        current = &sections_.back();
      }
      continue;
    }
    qsizetype equals = line.indexOf(QLatin1Char('='));
    // Lines before any section header and lines with no '=' are dropped, so they vanish at the
    // next Flush.
    if (current == nullptr || equals < 0) continue;
    QString key = line.left(equals).trimmed();
    if (key.isEmpty()) continue;
    // The split is at the first '=', so a value may hold more of them; the raw value is kept, and
    // duplicate keys are all stored while lookups find only the first.
    current->entries.push_back(TEntry{key, line.mid(equals + 1)});
  }
}

TProfileFile::TSection* TProfileFile::FindSection(const QString& name) {
  for (TSection& section : sections_) {
    if (SameName(section.name, name)) return &section;
  }
  return nullptr;
}

const TProfileFile::TSection* TProfileFile::FindSection(const QString& name) const {
  for (const TSection& section : sections_) {
    if (SameName(section.name, name)) return &section;
  }
  return nullptr;
}

bool TProfileFile::HasKey(const QString& section, const QString& key) const {
  const TSection* found = FindSection(section);
  if (found == nullptr) return false;
  for (const TEntry& entry : found->entries) {
    if (SameName(entry.key, key)) return true;
  }
  return false;
}

QString TProfileFile::ReadString(const QString& section, const QString& key,
                                 const QString& default_value) const {
  if (const TSection* found = FindSection(section)) {
    for (const TEntry& entry : found->entries) {
      if (SameName(entry.key, key)) return ReadRule(entry.value);
    }
  }
  return default_value.left(kMaxProfileValue);
}

void TProfileFile::WriteString(const QString& section, const QString& key, const QString& value) {
  TSection* found = FindSection(section);
  if (found == nullptr) {
    sections_.push_back(TSection{section, {}});
    found = &sections_.back();
  }
  for (TEntry& entry : found->entries) {
    if (SameName(entry.key, key)) {
      entry.value = value;
      return;
    }
  }
  found->entries.push_back(TEntry{key, value});
}

void TProfileFile::EraseSection(const QString& section) {
  for (auto it = sections_.begin(); it != sections_.end(); ++it) {
    if (SameName(it->name, section)) {
      sections_.erase(it);
      return;
    }
  }
}

void TProfileFile::Flush() const {
  // QSaveFile replaces the profile only on commit, so a failed write leaves the old file whole and
  // then throws.
  QSaveFile file(path_);
  if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    bool first = true;
    for (const TSection& section : sections_) {
      if (!first) out << '\n';
      first = false;
      out << '[' << section.name << "]\n";
      for (const TEntry& entry : section.entries)
        out << entry.key << '=' << entry.value << '\n';
    }
    out.flush();
    if (file.commit()) return;
  }
  throw std::runtime_error(("Unable to write to " + path_).toStdString());
}

}  // namespace ombrel
