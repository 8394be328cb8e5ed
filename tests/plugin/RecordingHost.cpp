/*
 * Plays the host side of the plug-in interface: static slot functions, placed in a function table,
 * find their recorder through the host object, store the call's arguments and take answers from
 * the recorder's public fields. Tests set those fields before creating a plug-in and afterwards
 * inspect the stored calls, directly or through query methods that scan the list anew.
 */
#include "RecordingHost.h"

#include <algorithm>

const TPlugHostTable TRecordingHost::Table = {&TRecordingHost::DispatchSlot, &TRecordingHost::ParameterChangedSlot,
                                              &TRecordingHost::HostHintSlot};

TRecordingHost::TRecordingHost() {
  HostObject.Table = &Table;
  HostObject.AppWindow = 0x1717;
  HostObject.Recorder = this;
}

std::vector<int32_t> TRecordingHost::CallIDs() const {
  std::vector<int32_t> IDs;
  for (const THostDispatchCall& Call : Calls) IDs.push_back(Call.ID);
  return IDs;
}

int32_t TRecordingHost::CountOf(int32_t ID) const {
  return static_cast<int32_t>(
      std::count_if(Calls.begin(), Calls.end(), [ID](const THostDispatchCall& Call) { return Call.ID == ID; }));
}

// The result points into Calls, so a further dispatch or a clear may leave it dangling.
const THostDispatchCall* TRecordingHost::LastOf(int32_t ID) const {
  for (auto Call = Calls.rbegin(); Call != Calls.rend(); ++Call)
    if (Call->ID == ID) return &*Call;
  return nullptr;
}

intptr_t VP_STDCALL TRecordingHost::DispatchSlot(TPlugHost* Self, int32_t Tag, int32_t ID, int32_t Index,
                                                 intptr_t Value) {
  TRecordingHost& Host = Of(Self);
  THostDispatchCall Call{Tag, ID, Index, Value, {}};
  if (ID == hmShowText && Value) Call.Text = reinterpret_cast<const char*>(Value);
  // Stored before BeforeDispatch runs, so a call whose hook throws is still on record.
  Host.Calls.push_back(Call);
  if (Host.BeforeDispatch) Host.BeforeDispatch(ID);
  switch (ID) {
    case hmGetMainWindow:
      return static_cast<intptr_t>(Host.MainWindow);
    case hmQueryString:
      return reinterpret_cast<intptr_t>(Host.QueryString);
    case hmGetPathManager:
      return Host.PathManager;
    case hmParamMenuEntry:
      // Without a callback the first entry asked for is answered with 0, which ends the menu.
      return Host.ParamMenuEntries ? Host.ParamMenuEntries(Index, Value) : 0;
    default:
      return 0;
  }
}

int32_t VP_STDCALL TRecordingHost::ParameterChangedSlot(TPlugHost* Self, int32_t Tag, int32_t Index, int32_t Value) {
  Of(Self).ParameterChanges.emplace_back(Index, Value);
  return 0;
}

int32_t VP_STDCALL TRecordingHost::HostHintSlot(TPlugHost* Self, int32_t Tag, const char* Text) {
  Of(Self).Hints.push_back({Tag, Text ? Text : ""});
  return 0;
}
