// A progress bar on stderr, drawn only when stderr is a terminal.
#pragma once

#include <cstdint>
#include <string>

namespace cairn::tool {

class TProgressBar {
 public:
  // `enabled` false (or stderr not a terminal) draws nothing.
  TProgressBar(bool enabled, int64_t total, std::string label);
  ~TProgressBar();
  TProgressBar(const TProgressBar&) = delete;
  TProgressBar& operator=(const TProgressBar&) = delete;

  void Update(int64_t done);
  // Clears the bar's line.
  void Finish();

 private:
  bool active_;
  int64_t total_;
  std::string label_;
  int last_percent_ = -1;
};

}  // namespace cairn::tool
