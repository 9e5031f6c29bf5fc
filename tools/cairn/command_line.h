// The command line of one cairn command: positional arguments and options,
// checked against what the command accepts.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace cairn::tool {

struct TOptionRule {
  std::string name;  // "--index"
  bool takes_value;
  bool repeatable;
};

class TCommandLine {
 public:
  // Parses `args` (the words after the command name); unknown options, a
  // missing value or a wrong number of positional arguments raise a usage
  // error. "--" ends the options.
  TCommandLine(const std::vector<std::string>& args, const std::vector<TOptionRule>& rules,
               size_t min_positional, size_t max_positional);

  const std::vector<std::string>& Positional() const { return positional_; }
  bool Has(const std::string& option) const { return values_.count(option) > 0; }
  // The last value given, or `fallback`.
  std::string Value(const std::string& option, const std::string& fallback = "") const;
  std::vector<std::string> Values(const std::string& option) const;

 private:
  std::vector<std::string> positional_;
  std::map<std::string, std::vector<std::string>> values_;
};

}  // namespace cairn::tool
