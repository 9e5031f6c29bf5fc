/*
 * Splits the words after a command's name into positional arguments and option values in a single
 * pass, checking each option against the command's rules; Has, Value and Values then answer from
 * the stored map. Problems found while parsing are reported through UsageError.
 */
#include "tools/cairn/command_line.h"

#include "tools/cairn/tool_error.h"

namespace cairn::tool {

TCommandLine::TCommandLine(const std::vector<std::string>& args,
                           const std::vector<TOptionRule>& rules, size_t min_positional,
                           size_t max_positional) {
  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and any word not starting with '-' are positional, and so is every word after
    // "--".
    if (options_done || arg.size() < 2 || arg[0] != '-' || arg == "-") {
      positional_.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    std::string name = arg;
    std::string value;
    bool inline_value = false;
    // Only long options take the "--name=value" form; "-x=1" is looked up whole as an option name.
    if (size_t eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inline_value = true;
    }
    const TOptionRule* option = nullptr;
    for (const TOptionRule& candidate : rules) {
      if (candidate.name == name) option = &candidate;
    }
    if (option == nullptr) UsageError("unknown option " + name);
    if (option->takes_value && !inline_value) {
      if (i + 1 >= args.size()) UsageError("option " + name + " needs a value");
      value = args[++i];
    } else if (!option->takes_value && inline_value) {
      UsageError("option " + name + " takes no value");
    }
    if (!option->repeatable && values_.count(name) > 0)
      UsageError("option " + name + " given twice");
    // An option that takes no value records an empty string, so Has and Values still see each
    // occurrence.
    values_[name].push_back(value);
  }
  if (positional_.size() < min_positional) UsageError("missing arguments");
  if (positional_.size() > max_positional) UsageError("too many arguments");
}

std::string TCommandLine::Value(const std::string& option, const std::string& fallback) const {
  auto it = values_.find(option);
  return it == values_.end() ? fallback : it->second.back();
}

std::vector<std::string> TCommandLine::Values(const std::string& option) const {
  auto it = values_.find(option);
  return it == values_.end() ? std::vector<std::string>{} : it->second;
}

}  // namespace cairn::tool
