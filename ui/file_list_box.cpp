/*
 * Fills a list widget from one folder. SetDirectory checks and stores the folder, then Update
 * reads it again with the mask, rebuilds every item and brings back the previous selection by
 * name. FileName and FullPath read that selection back.
 */
#include "ui/file_list_box.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <stdexcept>

namespace ombrel {

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSortingEnabled(false);
}

void TFileListBox::SetDirectory(const QString& directory) {
  // The folder is checked before it is stored, so a bad path leaves the previous directory in
  // place.
  if (!QFileInfo(directory).isDir()) {
    throw std::runtime_error(("Invalid path: " + directory).toStdString());
  }
  directory_ = directory;
  Update();
}

void TFileListBox::Update() {
  if (directory_.isEmpty()) return;
  QDir folder(directory_);
  if (!folder.exists()) {
    throw std::runtime_error(("Invalid path: " + directory_).toStdString());
  }
  QDir::setCurrent(directory_);
  // The name is read before clear() empties the list, because after that no item is current.
  QString selected = FileName();
  folder.setNameFilters({mask_});
  folder.setFilter(QDir::Files | QDir::NoDotAndDotDot);
  folder.setSorting(QDir::Name | QDir::IgnoreCase);
  clear();
  QFileIconProvider icons;
  QIcon picture = icons.icon(QFileIconProvider::File);
  for (const QFileInfo& info : folder.entryInfoList()) {
    // Hidden files are not offered; links count as the files they name.
    if (info.isHidden() || !info.isFile()) continue;
    auto* item = new QListWidgetItem(picture, info.fileName(), this);
    if (info.fileName() == selected) setCurrentItem(item);
  }
}

QString TFileListBox::FileName() const {
  QListWidgetItem* item = currentItem();
  // An item can be current without being selected; only a selected one counts.
  return item != nullptr && item->isSelected() ? item->text() : QString();
}

QString TFileListBox::FullPath() const {
  QString name = FileName();
  if (name.isEmpty()) return QString();
  QString folder = directory_;
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder + name;
}

}  // namespace ombrel
