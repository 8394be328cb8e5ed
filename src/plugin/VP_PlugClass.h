// The host protocol: the binary contract between a host and this plug-in library.
// Both directions call through a table of code pointers at offset 0 of the object; every
// operation is stdcall and takes the object pointer first. Integers are 32-bit little-endian,
// pointers and window handles 32-bit. The host side of this header (the table structs and
// CreatePlugInstanceProc) lets a host call raw slots without touching the plug-in's classes.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && defined(__i386__)
#define VP_STDCALL __attribute__((stdcall))
#else
#define VP_STDCALL
#endif

struct IStream;  // COM stream of the saved state (Read and Write are used)

// A window handle as it crosses the protocol (HWND on Windows).
using HostWindow = uintptr_t;

// Plug-in messages: the ID of TVelvoPlug::HandleMessage.
enum : int32_t {
  pmShowEditor = 0,        // Value: parent window, or 0 to hide
  pmReset = 2,             // drop the gain ramps
  pmSampleRate = 4,        // Value: sample rate in Hz
  pmRefreshInterval = 21,  // Value: interface refresh interval in ms
  pmMenuNavigate = 23,     // Index: navigation code, Value: direction or press amount
  pmEditorPreview = 35,    // Value: PreviewRequest*
};

// Host messages: the ID of TPlugHostTable::HostDispatch.
enum : int32_t {
  hmParamMenuChoice = 0,
  hmConstructing = 13,
  hmParamMenuEntry = 18,
  hmShowText = 22,
  hmQueryString = 29,
  hmConstructed = 33,
  hmGetMainWindow = 46,
  hmIdle = 59,
  hmGetPathManager = 71,
  hmRegisterSideInput = 72,
  hmRegisterSideOutput = 73,
};

// Flags of AccessParameter.
enum : int32_t {
  pfSet = 0x01,
  pfGet = 0x02,
  pfFromEditor = 0x04,
  pfUpdateEditor = 0x10,
  pfNormalized = 0x20,  // Value arrives on 0..65536 and is mapped into the parameter's range
};

// The plug-in information record; the plug-in object points at one static, read-only instance.
struct PlugInfo {
  int32_t Version;        // 1
  const char* LongName;   // UTF-8
  const char* ShortName;  // UTF-8
  int32_t Flags;
  int32_t NumParams;
  uint32_t Further[34];  // zero
};

// Value of pmEditorPreview: 24-bit pixels (blue, green, red), rows of exactly 3 * width bytes,
// bottom row first. Width must be 0 on entry; the plug-in writes what it drew.
struct PreviewRequest {
  uint8_t* Pixels;
  int32_t MaxWidth;
  int32_t MaxHeight;
  int32_t Reserved;
  int32_t Width;
  int32_t Height;
};

// What hmParamMenuEntry returns; owned by the host, read at once.
struct ParamMenuEntry {
  const char* Caption;  // UTF-8
  int32_t Flags;        // bit 0: disabled, bit 1: checked
};
enum : int32_t { pmeDisabled = 0x01, pmeChecked = 0x02 };

// The host object. Owned by the host, valid for the life of the plug-in.
struct TPlugHost;
struct TPlugHostTable {
  intptr_t(VP_STDCALL* HostDispatch)(TPlugHost* Self, int32_t Tag, int32_t ID, int32_t Index, intptr_t Value);
  int32_t(VP_STDCALL* ParameterChanged)(TPlugHost* Self, int32_t Tag, int32_t Index, int32_t Value);
  int32_t(VP_STDCALL* HostHint)(TPlugHost* Self, int32_t Tag, const char* Text);  // Text in UTF-8
};
struct TPlugHost {
  const TPlugHostTable* Table;
  uint32_t Field4;
  uint32_t Field8;
  HostWindow AppWindow;  // the host application's window
};

// The plug-in object as the host sees it: the operation table in slot order.
struct TVelvoPlugTable {
  void(VP_STDCALL* DestroyInstance)(void* Self);
  int32_t(VP_STDCALL* HandleMessage)(void* Self, int32_t ID, int32_t Index, intptr_t Value);
  void(VP_STDCALL* Notify)(void* Self);
  int32_t(VP_STDCALL* TransferState)(void* Self, IStream* Stream, int32_t Save);
  void(VP_STDCALL* QueryName)(void* Self, int32_t Section, int32_t Index, int32_t Value, char* Name);
  int32_t(VP_STDCALL* HandleEvent)(void* Self, int32_t EventID, int32_t EventValue, int32_t Flags);
  int32_t(VP_STDCALL* AccessParameter)(void* Self, int32_t Index, int32_t Value, int32_t Flags);
  void(VP_STDCALL* RenderEffect)(void* Self, const float* Source, float* Dest, int32_t Length);
  int32_t(VP_STDCALL* Further[12])(void* Self);  // slots 8 to 19: only the object pointer is known
};

// Offsets of the fields a host reads from the plug-in object.
enum : size_t {
  kPlugTableOffset = 0,
  kPlugHostTagOffset = 4,
  kPlugInfoOffset = 8,
  kPlugEditorHandleOffset = 12,
  kPlugHostOffset = 148,
  kPlugBaseSize = 152,
};

// The one export of a plug-in library.
using CreatePlugInstanceProc = void*(VP_STDCALL*)(TPlugHost* Host, int32_t Tag);
constexpr const char* kCreatePlugInstanceName = "CreatePlugInstance";

// The base of every plug-in object: the twenty host-visible operations in slot order and the
// leading fields the host reads. No virtual destructor: it would add slots to the table.
class TVelvoPlug {
 public:
  virtual void VP_STDCALL DestroyInstance() = 0;                                            // 0
  virtual int32_t VP_STDCALL HandleMessage(int32_t ID, int32_t Index, intptr_t Value) = 0;  // 1
  virtual void VP_STDCALL Notify() = 0;                                                     // 2
  virtual int32_t VP_STDCALL TransferState(IStream* Stream, int32_t Save) = 0;              // 3
  virtual void VP_STDCALL QueryName(int32_t Section, int32_t Index, int32_t Value, char* Name) = 0;  // 4
  virtual int32_t VP_STDCALL HandleEvent(int32_t EventID, int32_t EventValue, int32_t Flags) = 0;    // 5
  virtual int32_t VP_STDCALL AccessParameter(int32_t Index, int32_t Value, int32_t Flags) = 0;       // 6
  virtual void VP_STDCALL RenderEffect(const float* Source, float* Dest, int32_t Length) = 0;       // 7
  // Slots 8 to 19: unknown to this system. Each does nothing and returns 0, popping only the
  // object pointer, so a host that calls one is not taken down.
  virtual int32_t VP_STDCALL Further8();
  virtual int32_t VP_STDCALL Further9();
  virtual int32_t VP_STDCALL Further10();
  virtual int32_t VP_STDCALL Further11();
  virtual int32_t VP_STDCALL Further12();
  virtual int32_t VP_STDCALL Further13();
  virtual int32_t VP_STDCALL Further14();
  virtual int32_t VP_STDCALL Further15();
  virtual int32_t VP_STDCALL Further16();
  virtual int32_t VP_STDCALL Further17();
  virtual int32_t VP_STDCALL Further18();
  virtual int32_t VP_STDCALL Further19();

  int32_t HostTag = 0;             // offset 4
  const PlugInfo* Info = nullptr;  // offset 8
  HostWindow EditorHandle = 0;     // offset 12: the editor's content panel
  uint8_t FurtherFields[132] = {};  // offsets 16..147, left zero
  TPlugHost* Host = nullptr;       // offset 148

 protected:
  TVelvoPlug() = default;
  ~TVelvoPlug() = default;
};
