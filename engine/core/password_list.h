// The passwords an engine session knows, in the order they were added.
#pragma once

#include <string>
#include <vector>

namespace cairn {

class TPasswordList {
 public:
  // Adds `password` unless it is empty or already known.
  void Add(const std::string& password);
  // Removes the first entry equal to `password`; nothing when there is none.
  void Remove(const std::string& password);
  void RemoveAll() { passwords_.clear(); }
  // Passwords are compared exactly: letter case matters.
  bool Contains(const std::string& password) const;
  const std::vector<std::string>& Items() const { return passwords_; }

 private:
  std::vector<std::string> passwords_;
};

}  // namespace cairn
