#include "engine/files/table_files.h"

#include <cctype>
#include <memory>
#include <vector>

#include "engine/core/cairn_error.h"
#include "engine/core/file_handler.h"
#include "engine/core/file_system.h"
#include "engine/files/table_file_names.h"

namespace cairn {
namespace {

// The data file first: it alone must be there.
constexpr const char* kTableExtensions[] = {".DAT", ".IDX", ".BLB", ".JNL"};

// The files of a table that exist, its journal among them, each opened
// exclusively, so that nobody else can have them open until they are
// closed.
class TExclusiveFiles {
 public:
  // Opens the table's files that exist; the data file must. Raises (and
  // holds nothing) when one is in use.
  explicit TExclusiveFiles(const std::string& table_name) {
    for (const char* extension : kTableExtensions) {
      auto file = std::make_unique<TFileHandler>();
      file->SetExclusive(true);
      file->SetFileName(ComposeTableFileName(table_name, extension));
      // Only the data file must be there; a table can be read without the
      // others' being asked for until they are needed.
      if (extension != kTableExtensions[0] && !file->Exists()) continue;
      file->Open();
      files_.push_back(std::move(file));
    }
  }

  std::vector<std::unique_ptr<TFileHandler>>& Files() { return files_; }

 private:
  std::vector<std::unique_ptr<TFileHandler>> files_;
};

}  // namespace

void DeleteTable(const std::string& table_name) {
  TExclusiveFiles held(table_name);
  TFileSystem& fs = TFileSystem::Current();
  // Each goes while it is still held: nobody can open it between the check
  // and its removal.
  for (auto& file : held.Files()) {
    TFileStatus status = fs.Remove(file->FileName());
    if (!status.ok()) RaiseOsError(kErrCannotDelete, status.os_error, file->FileName());
  }
}

void CopyTable(const std::string& source, const std::string& destination) {
  TExclusiveFiles held(source);
  // The copies take the letter case of the destination's extension: the
  // program names its logs "name.dat", the engine "NAME.DAT".
  const std::string stem = ComposeTableFileName(destination, "");
  const bool lower =
      destination.size() > stem.size() &&
      destination.find_first_of("abcdefghijklmnopqrstuvwxyz", stem.size()) != std::string::npos;
  std::vector<std::string> made;
  try {
    for (size_t i = 0; i < held.Files().size(); ++i) {
      TFileHandler& file = *held.Files()[i];
      std::string extension = file.FileName().substr(file.FileName().size() - 4);
      for (char& c : extension)
        c = lower ? char(std::tolower(static_cast<unsigned char>(c)))
                  : char(std::toupper(static_cast<unsigned char>(c)));
      const std::string target = stem + extension;
      file.Copy(target);
      made.push_back(target);
    }
  } catch (...) {
    for (const std::string& path : made)
      TFileSystem::Current().Remove(path);
    throw;
  }
}

}  // namespace cairn
