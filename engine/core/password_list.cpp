/*
 * Keeps passwords in a vector searched linearly with exact comparisons, skipping empty and
 * duplicate additions.
 */
#include "engine/core/password_list.h"

#include <algorithm>

namespace cairn {

void TPasswordList::Add(const std::string& password) {
  if (password.empty() || Contains(password)) return;
  // At most 255 characters are stored; longer passwords are cut.
  passwords_.push_back(password.substr(0, 255));
}

void TPasswordList::Remove(const std::string& password) {
  auto it = std::find(passwords_.begin(), passwords_.end(), password);
  if (it != passwords_.end()) passwords_.erase(it);
}

bool TPasswordList::Contains(const std::string& password) const {
  return std::find(passwords_.begin(), passwords_.end(), password) != passwords_.end();
}

}  // namespace cairn
