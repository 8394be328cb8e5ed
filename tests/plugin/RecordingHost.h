// A host for in-process tests: answers the construction handshake with configurable values and
// records every call the plug-in makes on it (texts copied at once, since they are only valid
// during the call). Slot calls on the plug-in go through its raw operation table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "VP_PlugClass.h"

struct THostDispatchCall {
  int32_t Tag;
  int32_t ID;
  int32_t Index;
  intptr_t Value;
  std::string Text;  // hmShowText: the text Value pointed at
};

struct THostHintCall {
  int32_t Tag;
  std::string Text;
};

class TRecordingHost {
 public:
  TRecordingHost();
  TRecordingHost(const TRecordingHost&) = delete;
  TRecordingHost& operator=(const TRecordingHost&) = delete;

  TPlugHost* Object() { return &HostObject; }

  // Answers of HostDispatch.
  HostWindow MainWindow = 0x4242;
  const char* QueryString = "host text";
  intptr_t PathManager = 0x5150;
  // Answers hmParamMenuEntry (parameter, entry number): a ParamMenuEntry pointer, or 0 to end.
  std::function<intptr_t(int32_t Index, intptr_t Entry)> ParamMenuEntries;
  // Runs before each HostDispatch is answered; a test may throw from it to fail construction.
  std::function<void(int32_t ID)> BeforeDispatch;

  std::vector<THostDispatchCall> Calls;
  std::vector<THostHintCall> Hints;
  std::vector<std::pair<int32_t, int32_t>> ParameterChanges;  // Index, Value

  std::vector<int32_t> CallIDs() const;
  int32_t CountOf(int32_t ID) const;
  const THostDispatchCall* LastOf(int32_t ID) const;

 private:
  struct THostObject : TPlugHost {
    TRecordingHost* Recorder;
  };
  static intptr_t VP_STDCALL DispatchSlot(TPlugHost* Self, int32_t Tag, int32_t ID, int32_t Index, intptr_t Value);
  static int32_t VP_STDCALL ParameterChangedSlot(TPlugHost* Self, int32_t Tag, int32_t Index, int32_t Value);
  static int32_t VP_STDCALL HostHintSlot(TPlugHost* Self, int32_t Tag, const char* Text);
  static TRecordingHost& Of(TPlugHost* Self) { return *static_cast<THostObject*>(Self)->Recorder; }

  static const TPlugHostTable Table;
  THostObject HostObject{};
};

// The raw operation table of a plug-in object.
inline const TVelvoPlugTable& SlotsOf(void* Plug) { return **static_cast<const TVelvoPlugTable* const*>(Plug); }
