// A read-only check of a table's structure: every index holds exactly one
// entry per live record with the record's own key, "Sys Deleted" matches the
// records, and the free chain holds every deleted record once.
#pragma once

#include <string>
#include <vector>

namespace cairn::tool {

// One line per problem found; empty when the table is consistent.
std::vector<std::string> CheckTableStructure(const std::string& table);

}  // namespace cairn::tool
