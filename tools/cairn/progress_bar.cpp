/*
 * Draws a one-line progress bar on stderr. Each redraw starts with a carriage return and happens
 * only when the whole percentage changes. Finish or the destructor erases the line, and then every
 * later call does nothing.
 */
#include "tools/cairn/progress_bar.h"

#include <unistd.h>

#include <cstdio>

namespace cairn::tool {

TProgressBar::TProgressBar(bool enabled, int64_t total, std::string label)
    : active_(enabled && isatty(STDERR_FILENO) != 0), total_(total), label_(std::move(label)) {}

TProgressBar::~TProgressBar() {
  Finish();
}

void TProgressBar::Update(int64_t done) {
  if (!active_) return;
  // A zero total shows 100%. For example, done 37 of 200 gives 18%, which fills 18 * 40 / 100 = 7
  // of the 40 cells.
  int percent = total_ > 0 ? static_cast<int>(done * 100 / total_) : 100;
  if (percent == last_percent_) return;
  last_percent_ = percent;
  constexpr int kWidth = 40;
  int filled = percent * kWidth / 100;
  std::fprintf(stderr, "\r%s [%.*s%*s] %3d%% (%lld/%lld)", label_.c_str(), filled,
               "########################################", kWidth - filled, "", percent,
               static_cast<long long>(done), static_cast<long long>(total_));
  std::fflush(stderr);
}

void TProgressBar::Finish() {
  if (!active_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  active_ = false;
}

}  // namespace cairn::tool
