// The --trace output of the host: one line per call in either direction, in call order. Lines
// traced between BeginGroup and EndGroup (one render block with what the plug-in called back
// during it) form a group; a run of identical consecutive groups is printed once with its count
// ("... x257"), so that a long render stays readable. Counts per kind of call feed --trace-summary.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vphost {

class CallTrace {
 public:
  using Emit = std::function<void(const std::string& line)>;
  explicit CallTrace(Emit emit) : emit_(std::move(emit)) {}

  // One call. `kind` names it for the summary ("RenderEffect", "HostDispatch hmIdle").
  void Call(const std::string& kind, const std::string& line);
  // A line that is not a call (a result, a note): printed in order, not counted.
  void Note(const std::string& line);

  void BeginGroup();
  void EndGroup();
  void Flush();  // prints a held run; call before the program ends

  // (kind, count) in the order of the first call of each kind.
  std::vector<std::pair<std::string, uint64_t>> Summary() const;

 private:
  void Add(const std::string& line);
  void EmitHeld();

  Emit emit_;
  bool inGroup_ = false;
  std::vector<std::string> current_;  // the group being collected
  std::vector<std::string> held_;     // the last finished group, not printed yet
  uint64_t heldRepeats_ = 0;
  std::vector<std::string> kindOrder_;
  std::map<std::string, uint64_t> counts_;
};

}  // namespace vphost
