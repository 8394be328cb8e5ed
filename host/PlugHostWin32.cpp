/*
 * Carries calls both ways between the host and a plug-in through raw function tables. Outgoing
 * calls are written to the trace first, then go through the table pointer at the start of the
 * plug-in object. Incoming calls land in static functions that find their HostObject through the
 * Owner field, work out an answer, record the call and trace it. The plug-in is handed the address
 * of the host's raw block, and its code lives in the loaded module, so destroy the instance first,
 * then the host and the library. Load must succeed before Entry can be given to Create.
 */
#include "PlugHost.h"

#include <windows.h>

#include <cstring>

#include "MemoryStream.h"
#include "NumberText.h"

namespace vphost {
namespace {

struct NamedNumber {
  int32_t Number;
  const char* Name;
};

constexpr NamedNumber kPlugMessages[] = {
    {pmShowEditor, "pmShowEditor"},           {pmReset, "pmReset"},
    {pmSampleRate, "pmSampleRate"},           {pmRefreshInterval, "pmRefreshInterval"},
    {pmMenuNavigate, "pmMenuNavigate"},       {pmEditorPreview, "pmEditorPreview"},
};
constexpr NamedNumber kHostMessages[] = {
    {hmParamMenuChoice, "hmParamMenuChoice"}, {hmConstructing, "hmConstructing"},
    {hmParamMenuEntry, "hmParamMenuEntry"},   {hmShowText, "hmShowText"},
    {hmQueryString, "hmQueryString"},         {hmConstructed, "hmConstructed"},
    {hmGetMainWindow, "hmGetMainWindow"},     {hmIdle, "hmIdle"},
    {hmGetPathManager, "hmGetPathManager"},   {hmRegisterSideInput, "hmRegisterSideInput"},
    {hmRegisterSideOutput, "hmRegisterSideOutput"},
};
// The order here is the order of the names in the text, whatever the bit values are.
constexpr NamedNumber kParamFlags[] = {
    {pfSet, "pfSet"}, {pfGet, "pfGet"}, {pfFromEditor, "pfFromEditor"},
    {pfUpdateEditor, "pfUpdateEditor"}, {pfNormalized, "pfNormalized"},
};

template <size_t N>
std::string NameOf(const NamedNumber (&table)[N], int32_t number) {
  // The first match wins and reads as name(number). A number not in the table is not an error and
  // comes out as bare digits, so traces still show messages the host does not know.
  for (const NamedNumber& entry : table)
    if (entry.Number == number) return std::string(entry.Name) + "(" + std::to_string(number) + ")";
  return std::to_string(number);
}

// Keeps only the low 32 bits, which is the whole address in a 32-bit process.
std::string Pointer(uintptr_t value) { return FormatHex32(uint32_t(value)); }

// A text the plug-in handed over, bounded so that a missing terminator cannot run away.
std::string BoundedText(const char* text) {
  if (!text) return "(null)";
  // The scan stops at 4096 bytes, so a longer text is cut there and a shorter one ends at its
  // terminator.
  size_t length = strnlen(text, 4096);
  return std::string(text, length);
}

const wchar_t kWindowClass[] = L"PoiseHostWindow";

HWND CreateHiddenHostWindow() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW cls{};
  // A window class can be registered only once per process under one name, so a second HostObject
  // finds it here and skips the registration.
  if (!GetClassInfoW(instance, kWindowClass, &cls)) {
    cls.lpfnWndProc = DefWindowProcW;
    cls.hInstance = instance;
    cls.lpszClassName = kWindowClass;
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&cls);
  }
  // The style lacks WS_VISIBLE and ShowWindow is not called here, so the window exists as a valid
  // owner handle without appearing.
  return CreateWindowExW(0, kWindowClass, L"poisehost", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 640, 480,
                         nullptr, nullptr, instance, nullptr);
}

std::wstring Widen(const std::string& text) {
  // MultiByteToWideChar treats a zero length as an error, so empty text is answered before the
  // call.
  if (text.empty()) return {};
  // The first call only measures. The byte count is passed explicitly, so the length includes no
  // terminator and the string gets exactly the converted characters.
  int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
  return wide;
}

std::string LastErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system stores a new buffer's address in the pointer, hence the cast,
  // and LocalFree must release it. IGNORE_INSERTS leaves marks such as %1 alone, since no
  // arguments are supplied for them.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length && buffer) {
    int size = WideCharToMultiByte(CP_UTF8, 0, buffer, int(length), nullptr, 0, nullptr, nullptr);
    text.resize(size_t(size));
    WideCharToMultiByte(CP_UTF8, 0, buffer, int(length), text.data(), size, nullptr, nullptr);
    LocalFree(buffer);
  }
  // System messages end with a full stop and a line break. Both go, so that the text fits at the
  // end of a one-line error.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  // A code without a system text still gives something to report: 12345 would become "error
  // 12345".
  if (text.empty()) text = "error " + std::to_string(code);
  return text;
}

}  // namespace

std::string PlugMessageName(int32_t id) { return NameOf(kPlugMessages, id); }
std::string HostMessageName(int32_t id) { return NameOf(kHostMessages, id); }

std::string ParamFlagsText(int32_t flags) {
  std::string text;
  uint32_t rest = uint32_t(flags);
  for (const NamedNumber& flag : kParamFlags) {
    if (rest & uint32_t(flag.Number)) {
      text += (text.empty() ? "" : "|") + std::string(flag.Name);
      // Named bits are taken out as they are found, so what is left at the end is exactly the bits
      // without a name.
      rest &= ~uint32_t(flag.Number);
    }
  }
  // Unnamed bits are appended in hexadecimal rather than dropped. With flags 0 the text is still
  // empty here, so it becomes the hexadecimal zero and never an empty string.
  if (rest || text.empty()) text += (text.empty() ? "" : "|") + FormatHex32(rest);
  return text;
}

// ---- HostObject ----

HostObject::HostObject() {
  // One constant table serves every HostObject and lasts until the process ends. The functions
  // must stay in the order of the table's fields, because the plug-in calls them by position.
  static const TPlugHostTable kTable = {&HostObject::HostDispatch, &HostObject::ParameterChanged, &HostObject::HostHint};
  raw_.Table = &kTable;
  raw_.AppWindow = reinterpret_cast<HostWindow>(CreateHiddenHostWindow());
  // The static callbacks receive only the raw pointer, and this field is their way back to the
  // object. It stays valid because HostObject cannot be copied.
  raw_.Owner = this;
}

HostObject::~HostObject() {
  // Windows lets only the creating thread destroy a window, so a HostObject must be destroyed on
  // the thread that constructed it.
  if (raw_.AppWindow) DestroyWindow(reinterpret_cast<HWND>(raw_.AppWindow));
}

void HostObject::SetParamMenu(int32_t param, std::vector<std::string> captions, std::vector<int32_t> flags) {
  MenuList* list = nullptr;
  // A second call for the same parameter replaces its menu instead of adding another, so lookups
  // find one list per parameter.
  for (MenuList& existing : menus_)
    if (existing.Param == param) list = &existing;
  if (!list) list = &menus_.emplace_back();
  list->Param = param;
  list->Captions = std::move(captions);
  list->Entries.clear();
  // Each entry points into the strings in Captions, so the entries are built after the captions
  // are in place and must be rebuilt whenever those change. Pointers the plug-in got from an
  // earlier menu of this parameter are then stale. Missing flags count as 0: three captions with
  // one flag give the last two entries 0.
  for (size_t i = 0; i < list->Captions.size(); ++i)
    list->Entries.push_back({list->Captions[i].c_str(), i < flags.size() ? flags[i] : 0});
}

void HostObject::Record(HostCall call) {
  // The listener runs before the call is moved into the list, and it runs even when recording is
  // off.
  if (listener_) listener_(call);
  if (recording_) calls_.push_back(std::move(call));
}

intptr_t HostObject::Answer(int32_t id, int32_t index, intptr_t value, std::string& text) {
  switch (id) {
    case hmGetMainWindow:
      return intptr_t(raw_.AppWindow);
    case hmGetPathManager:
      return reinterpret_cast<intptr_t>(&pathManager_);
    case hmQueryString:
      return reinterpret_cast<intptr_t>(QueryString());
    case hmParamMenuEntry:
      // Here index is the parameter and value the entry number, from 0. With two entries, 0 and 1
      // return an address and 2 returns 0, as does a parameter without a menu.
      for (const MenuList& list : menus_) {
        if (list.Param == index && value >= 0 && size_t(value) < list.Entries.size())
          return reinterpret_cast<intptr_t>(&list.Entries[size_t(value)]);
      }
      return 0;
    case hmShowText:
      // For this message value is an address. The text is copied now, so the record does not
      // depend on the plug-in keeping its buffer.
      text = BoundedText(reinterpret_cast<const char*>(value));
      return 0;
    default:
      return 0;
  }
}

intptr_t VP_STDCALL HostObject::HostDispatch(TPlugHost* self, int32_t tag, int32_t id, int32_t index, intptr_t value) {
  // No C++ exception may cross the stdcall boundary into the plug-in. Anything thrown here,
  // including by the listener, ends in the catch, and the plug-in gets 0.
  try {
    // The downcast holds because the pointer handed out by Raw is the base part of a RawHost.
    HostObject* host = static_cast<RawHost*>(self)->Owner;
    std::string text;
    intptr_t result = host->Answer(id, index, value, text);
    host->Record({HostCallKind::Dispatch, tag, id, index, value, text});
    if (host->trace_) {
      std::string line = "<- HostDispatch(tag=" + std::to_string(tag) + ", " + HostMessageName(id) +
                         ", index=" + std::to_string(index) + ", value=" +
                         (id == hmShowText ? "\"" + text + "\"" : std::to_string(value)) + ")";
      // A zero answer is left out of the trace line, so a line without a result means 0.
      if (result) line += " = " + Pointer(uintptr_t(result));
      host->trace_->Call("HostDispatch " + HostMessageName(id), line);
    }
    return result;
  } catch (...) {
    return 0;
  }
}

int32_t VP_STDCALL HostObject::ParameterChanged(TPlugHost* self, int32_t tag, int32_t index, int32_t value) {
  try {
    HostObject* host = static_cast<RawHost*>(self)->Owner;
    // The parameter number goes into ID, and Index stays 0 for this kind of call.
    host->Record({HostCallKind::ParameterChanged, tag, index, 0, value, {}});
    if (host->trace_)
      host->trace_->Call("ParameterChanged", "<- ParameterChanged(tag=" + std::to_string(tag) + ", index=" +
                                                 std::to_string(index) + ", value=" + std::to_string(value) + ")");
  } catch (...) {
  }
  return 0;
}

int32_t VP_STDCALL HostObject::HostHint(TPlugHost* self, int32_t tag, const char* text) {
  try {
    HostObject* host = static_cast<RawHost*>(self)->Owner;
    std::string hint = BoundedText(text);
    // The copied text is stored, so a null hint is recorded as "(null)".
    host->Record({HostCallKind::Hint, tag, 0, 0, 0, hint});
    if (host->trace_)
      host->trace_->Call("HostHint", "<- HostHint(tag=" + std::to_string(tag) + ", \"" + hint + "\")");
  } catch (...) {
  }
  return 0;
}

// ---- PlugLibrary ----

PlugLibrary::~PlugLibrary() {
  // Unloading removes the code behind every table of this plug-in, so its instances must be gone
  // by now.
  if (module_) FreeLibrary(static_cast<HMODULE>(module_));
}

bool PlugLibrary::Load(const std::string& path, std::string& error) {
  DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  // Checked before loading, so that a missing file or a folder gets its own message instead of a
  // loader error.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = "cannot find the plug-in " + path;
    return false;
  }
  // No error dialog for a file that is not a loadable module.
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // This flag makes the loader look for the plug-in's own dependencies in the plug-in's folder
  // instead of the host's. It is meant for a full path.
  HMODULE module = LoadLibraryExW(Widen(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  // Read before the error mode is restored, since a later system call may overwrite the code.
  DWORD code = GetLastError();
  SetErrorMode(oldMode);
  if (!module) {
    error = "cannot load the plug-in " + path + ": " + LastErrorText(code);
    return false;
  }
  auto entry = reinterpret_cast<CreatePlugInstanceProc>(
      reinterpret_cast<void*>(GetProcAddress(module, kCreatePlugInstanceName)));
  if (!entry) {
    // module_ is not set yet, so the destructor would not free this module.
    FreeLibrary(module);
    error = path + " is not a plug-in: it has no " + kCreatePlugInstanceName + " export";
    return false;
  }
  // The members are set only once both steps have succeeded, so a failed Load leaves the object as
  // it was.
  module_ = module;
  entry_ = entry;
  return true;
}

// ---- PlugInstance ----

std::unique_ptr<PlugInstance> PlugInstance::Create(CreatePlugInstanceProc entry, HostObject& host, int32_t tag,
                                                   CallTrace* trace) {
  // Traced before the call, so host calls made during construction appear below it and a crash
  // inside still leaves this line.
  if (trace)
    trace->Call("CreatePlugInstance", "-> CreatePlugInstance(host=" + Pointer(uintptr_t(host.Raw())) +
                                          ", tag=" + std::to_string(tag) + ")");
  void* object = entry(host.Raw(), tag);
  if (trace) trace->Note("   CreatePlugInstance = " + Pointer(uintptr_t(object)));
  if (!object) return nullptr;
  // The constructor is private, which rules out make_unique.
  return std::unique_ptr<PlugInstance>(new PlugInstance(object, trace));
}

PlugInstance::~PlugInstance() { Destroy(); }

void PlugInstance::Trace(const std::string& kind, const std::string& line) {
  if (trace_) trace_->Call(kind, line);
}

void PlugInstance::TraceResult(const std::string& name, const std::string& result) {
  if (trace_) trace_->Note("   " + name + " = " + result);
}

void PlugInstance::Destroy() {
  if (!object_) return;
  Trace("DestroyInstance", "-> DestroyInstance()");
  void* object = object_;
  // Cleared before the call, so a repeated or nested Destroy does nothing and the destructor can
  // follow an explicit Destroy. Other calls have no such check and must not come after it.
  object_ = nullptr;
  (*static_cast<const TVelvoPlugTable* const*>(object))->DestroyInstance(object);
}

int32_t PlugInstance::HandleMessage(int32_t id, int32_t index, intptr_t value) {
  Trace("HandleMessage " + PlugMessageName(id), "-> HandleMessage(" + PlugMessageName(id) + ", index=" +
                                                    std::to_string(index) + ", value=" + std::to_string(value) + ")");
  // The table is fetched from the object on each call, not cached.
  int32_t result = Table()->HandleMessage(object_, id, index, value);
  TraceResult("HandleMessage", std::to_string(result));
  return result;
}

void PlugInstance::Notify() {
  Trace("Notify", "-> Notify()");
  Table()->Notify(object_);
}

int32_t PlugInstance::TransferState(IStream* stream, int32_t save) {
  Trace("TransferState", "-> TransferState(stream=" + Pointer(uintptr_t(stream)) + ", save=" + std::to_string(save) + ")");
  int32_t result = Table()->TransferState(object_, stream, save);
  TraceResult("TransferState", std::to_string(result));
  return result;
}

void PlugInstance::QueryName(int32_t section, int32_t index, int32_t value, char* name) {
  // Only the buffer's address is traced, because the name is not filled in yet. No size is passed,
  // so the caller must provide enough room.
  Trace("QueryName", "-> QueryName(section=" + std::to_string(section) + ", index=" + std::to_string(index) +
                         ", value=" + std::to_string(value) + ", name=" + Pointer(uintptr_t(name)) + ")");
  Table()->QueryName(object_, section, index, value, name);
}

int32_t PlugInstance::HandleEvent(int32_t eventId, int32_t eventValue, int32_t flags) {
  Trace("HandleEvent", "-> HandleEvent(id=" + std::to_string(eventId) + ", value=" + std::to_string(eventValue) +
                           ", flags=" + std::to_string(flags) + ")");
  int32_t result = Table()->HandleEvent(object_, eventId, eventValue, flags);
  TraceResult("HandleEvent", std::to_string(result));
  return result;
}

int32_t PlugInstance::AccessParameter(int32_t index, int32_t value, int32_t flags) {
  Trace("AccessParameter", "-> AccessParameter(index=" + std::to_string(index) + ", value=" + std::to_string(value) +
                               ", flags=" + ParamFlagsText(flags) + ")");
  int32_t result = Table()->AccessParameter(object_, index, value, flags);
  TraceResult("AccessParameter", std::to_string(result));
  return result;
}

void PlugInstance::RenderEffect(const float* source, float* dest, int32_t frames) {
  Trace("RenderEffect", "-> RenderEffect(source=" + Pointer(uintptr_t(source)) + ", dest=" + Pointer(uintptr_t(dest)) +
                            ", frames=" + std::to_string(frames) + ")");
  // Source and dest may be the same buffer, as the render loop does. It passes two floats per
  // frame, so 512 frames take 1024 floats.
  Table()->RenderEffect(object_, source, dest, frames);
}

std::vector<uint8_t> PlugInstance::SaveState() {
  MemoryStream stream({}, trace_);
  // 1 asks the plug-in to save and 0 to load. The result is not returned, so it shows only in the
  // trace.
  TransferState(&stream, 1);
  return stream.Bytes();
}

void PlugInstance::LoadState(const std::vector<uint8_t>& bytes) {
  MemoryStream stream(bytes, trace_);
  TransferState(&stream, 0);
}

uint32_t PlugInstance::ReadWord(size_t offset) const {
  uint32_t word;
  // Copied bytewise, which needs no alignment and breaks no aliasing rule. It reads four bytes,
  // the size of a pointer field in a 32-bit process.
  std::memcpy(&word, static_cast<const uint8_t*>(object_) + offset, 4);
  return word;
}

int32_t PlugInstance::HostTagField() const { return int32_t(ReadWord(kPlugHostTagOffset)); }
// A zero field becomes a null pointer, which callers must check before reading the record.
const PlugInfo* PlugInstance::Info() const { return reinterpret_cast<const PlugInfo*>(uintptr_t(ReadWord(kPlugInfoOffset))); }
HostWindow PlugInstance::EditorHandle() const { return HostWindow(ReadWord(kPlugEditorHandleOffset)); }
TPlugHost* PlugInstance::HostField() const { return reinterpret_cast<TPlugHost*>(uintptr_t(ReadWord(kPlugHostOffset))); }

void PumpMessages() {
  MSG msg;
  // The count is tested first, so no message is removed and then dropped when the limit is
  // reached. The null window covers every window of this thread as well as messages posted to the
  // thread itself.
  for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) {
      // The host owns its own lifetime; a stray WM_QUIT from a plug-in is not a reason to stop.
      continue;
    }
    // Posts character messages for key presses, which this same loop then picks up.
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace vphost
