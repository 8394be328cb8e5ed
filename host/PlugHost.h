// The host side of the plug-in protocol (Win32): loading a plug-in library, the host object the
// plug-in calls back (a raw table of stdcall functions), and a plug-in instance driven only
// through its raw operation slots. poisehost and the protocol tests share this code.
// Use: PlugLibrary::Load, then PlugInstance::Create(library.Entry(), host, tag); every call can
// be traced through a CallTrace, and the host records what the plug-in asked of it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CallTrace.h"
#include "VP_PlugClass.h"

namespace vphost {

// Names of the protocol's numbers for traces and reports ("hmConstructing", "pfSet|pfNormalized").
std::string PlugMessageName(int32_t id);
std::string HostMessageName(int32_t id);
std::string ParamFlagsText(int32_t flags);

// One call the plug-in made on the host object.
enum class HostCallKind { Dispatch, ParameterChanged, Hint };
struct HostCall {
  HostCallKind Kind;
  int32_t Tag;
  int32_t ID;     // Dispatch: the message; ParameterChanged: the parameter number
  int32_t Index;  // Dispatch only
  intptr_t Value;  // Dispatch: Value; ParameterChanged: the new value
  std::string Text;  // Hint text, hmShowText text
};

class HostObject {
 public:
  HostObject();  // creates the hidden top-level window that stands for the host application
  ~HostObject();
  HostObject(const HostObject&) = delete;
  HostObject& operator=(const HostObject&) = delete;

  TPlugHost* Raw() { return &raw_; }
  HostWindow MainWindow() const { return raw_.AppWindow; }
  const void* PathManager() const { return &pathManager_; }
  static const char* QueryString() { return "poisehost"; }

  void SetTrace(CallTrace* trace) { trace_ = trace; }
  // Entries answered for hmParamMenuEntry of one parameter; none by default.
  void SetParamMenu(int32_t param, std::vector<std::string> captions, std::vector<int32_t> flags);

  const std::vector<HostCall>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  void SetRecording(bool on) { recording_ = on; }
  // Called with every call of the plug-in as it arrives, on the calling thread.
  void SetListener(std::function<void(const HostCall&)> listener) { listener_ = std::move(listener); }

 private:
  struct RawHost : TPlugHost {
    HostObject* Owner;
  };
  struct MenuList {
    int32_t Param;
    std::vector<std::string> Captions;
    std::vector<ParamMenuEntry> Entries;
  };
  struct PathManagerObject {
    uint32_t Magic = 0x504D4752;  // an opaque block the plug-in only keeps
    uint32_t Reserved[3] = {};
  };

  static intptr_t VP_STDCALL HostDispatch(TPlugHost* self, int32_t tag, int32_t id, int32_t index, intptr_t value);
  static int32_t VP_STDCALL ParameterChanged(TPlugHost* self, int32_t tag, int32_t index, int32_t value);
  static int32_t VP_STDCALL HostHint(TPlugHost* self, int32_t tag, const char* text);
  intptr_t Answer(int32_t id, int32_t index, intptr_t value, std::string& text);
  void Record(HostCall call);

  RawHost raw_{};
  PathManagerObject pathManager_;
  std::vector<MenuList> menus_;
  std::vector<HostCall> calls_;
  bool recording_ = true;
  CallTrace* trace_ = nullptr;
  std::function<void(const HostCall&)> listener_;
};

// A loaded plug-in library; frees it when destroyed.
class PlugLibrary {
 public:
  PlugLibrary() = default;
  ~PlugLibrary();
  PlugLibrary(const PlugLibrary&) = delete;
  PlugLibrary& operator=(const PlugLibrary&) = delete;

  // path: a Windows path (UTF-8). On failure, `error` is one sentence naming the file.
  bool Load(const std::string& path, std::string& error);
  CreatePlugInstanceProc Entry() const { return entry_; }

 private:
  void* module_ = nullptr;
  CreatePlugInstanceProc entry_ = nullptr;
};

// One plug-in object, called through its raw slots only. Destroys the object when destroyed.
class PlugInstance {
 public:
  // Calls CreatePlugInstance(host, tag); null when it returns 0.
  static std::unique_ptr<PlugInstance> Create(CreatePlugInstanceProc entry, HostObject& host, int32_t tag,
                                              CallTrace* trace = nullptr);
  ~PlugInstance();
  PlugInstance(const PlugInstance&) = delete;
  PlugInstance& operator=(const PlugInstance&) = delete;

  void Destroy();  // DestroyInstance; no further call is made afterwards

  int32_t HandleMessage(int32_t id, int32_t index, intptr_t value);
  void Notify();
  int32_t TransferState(IStream* stream, int32_t save);
  void QueryName(int32_t section, int32_t index, int32_t value, char* name);
  int32_t HandleEvent(int32_t eventId, int32_t eventValue, int32_t flags);
  int32_t AccessParameter(int32_t index, int32_t value, int32_t flags);
  void RenderEffect(const float* source, float* dest, int32_t frames);

  // The saved state through a memory stream, and loading it back.
  std::vector<uint8_t> SaveState();
  void LoadState(const std::vector<uint8_t>& bytes);

  // The leading fields of the object, read at their fixed offsets.
  int32_t HostTagField() const;
  const PlugInfo* Info() const;
  HostWindow EditorHandle() const;
  TPlugHost* HostField() const;

  void* Object() const { return object_; }
  const TVelvoPlugTable* Table() const { return *static_cast<const TVelvoPlugTable* const*>(object_); }

 private:
  PlugInstance(void* object, CallTrace* trace) : object_(object), trace_(trace) {}
  uint32_t ReadWord(size_t offset) const;
  void Trace(const std::string& kind, const std::string& line);
  void TraceResult(const std::string& name, const std::string& result);

  void* object_;
  CallTrace* trace_;
};

// Runs the window messages waiting on this thread (bounded, so a message that reposts itself
// cannot hold the host), which lets the plug-in's idle and timer work proceed.
void PumpMessages();

}  // namespace vphost
