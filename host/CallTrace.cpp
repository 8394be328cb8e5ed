/*
 * Passes trace lines to the emit callback in call order while folding repeated groups. Lines
 * inside a group collect in current_; a finished group moves to held_ and waits there, counted,
 * until a different group, a line outside any group or Flush forces it out.
 */
#include "CallTrace.h"

namespace vphost {

void CallTrace::Call(const std::string& kind, const std::string& line) {
  auto [it, inserted] = counts_.emplace(kind, 0);
  if (inserted) kindOrder_.push_back(kind);
  ++it->second;
  Add(line);
}

void CallTrace::Note(const std::string& line) { Add(line); }

void CallTrace::Add(const std::string& line) {
  if (inGroup_) {
    current_.push_back(line);
    return;
  }
  // The held run is older than this line, so it has to go out first.
  EmitHeld();
  emit_(line);
}

void CallTrace::BeginGroup() {
  if (inGroup_) EndGroup();
  inGroup_ = true;
  current_.clear();
}

void CallTrace::EndGroup() {
  if (!inGroup_) return;
  inGroup_ = false;
  if (current_.empty()) return;
  if (heldRepeats_ > 0 && current_ == held_) {
    ++heldRepeats_;
  } else {
    EmitHeld();
    held_.swap(current_);
    heldRepeats_ = 1;
  }
  current_.clear();
}

void CallTrace::Flush() {
  if (inGroup_) EndGroup();
  EmitHeld();
}

void CallTrace::EmitHeld() {
  if (heldRepeats_ == 0) return;
  const std::string count = " x" + std::to_string(heldRepeats_);
  if (held_.size() == 1) {
    emit_(heldRepeats_ > 1 ? held_[0] + count : held_[0]);
  } else {
    for (const std::string& line : held_) emit_(line);
    // Two lines held 257 times end with "(the 2 lines above x257)"; a single line carries the
    // count itself.
    if (heldRepeats_ > 1) emit_("(the " + std::to_string(held_.size()) + " lines above" + count + ")");
  }
  held_.clear();
  heldRepeats_ = 0;
}

std::vector<std::pair<std::string, uint64_t>> CallTrace::Summary() const {
  std::vector<std::pair<std::string, uint64_t>> summary;
  for (const std::string& kind : kindOrder_) summary.emplace_back(kind, counts_.at(kind));
  return summary;
}

}  // namespace vphost
