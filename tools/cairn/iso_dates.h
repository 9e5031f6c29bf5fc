// The tool's date and time forms: "YYYY-MM-DD", "HH:MM:SS.mmm" and
// "YYYY-MM-DDTHH:MM:SS.mmm", from and to the engine's day numbers and
// milliseconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cairn::tool {

std::string FormatIsoDate(int32_t day_number);
std::string FormatIsoTime(int32_t milliseconds);
// A timestamp value: day number * 86,400,000 + milliseconds.
std::string FormatIsoTimeStamp(double value);

std::optional<int32_t> ParseIsoDate(const std::string& text);
// Seconds and milliseconds may be left out: "HH:MM", "HH:MM:SS".
std::optional<int32_t> ParseIsoTime(const std::string& text);
// A date alone means midnight.
std::optional<double> ParseIsoTimeStamp(const std::string& text);

}  // namespace cairn::tool
