#include "VP_NativePlug.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "Application.h"
#include "DIBmp.h"
#include "Progress.h"
#include "QuickAnim.h"
#include "QuickControls.h"
#include "QuickPaintList.h"
#include "QuickPopup.h"
#include "QuickTimers.h"
#include "Utf16Text.h"
#include "VP_HostCall.h"
#include "WPControl.h"

using vcl::Application;

TPlugHelper* PlugHelper = nullptr;

namespace {

std::string StoredLibraryFolder;

// The path part of this code's own module file (the DLL, or the program it is linked into).
std::string FolderOfThisModule() {
  HMODULE Module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&FolderOfThisModule), &Module))
    return {};
  std::wstring Path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD Length = GetModuleFileNameW(Module, Path.data(), static_cast<DWORD>(Path.size()));
    if (Length == 0) return {};
    if (Length < Path.size()) {
      Path.resize(Length);
      break;
    }
    Path.resize(Path.size() * 2);
  }
  const size_t Separator = Path.find_last_of(L"\\/:");
  Path.resize(Separator == std::wstring::npos ? 0 : Separator + 1);
  return Utf16ToUtf8(Path.data(), Path.size());
}

// The shared animation timer's callbacks. Nothing may unwind into the timer's dispatch.
void FC_API EditorTickStep(void* Target) {
  try {
    static_cast<TNativeVelvoPlug*>(Target)->EditorTick();
  } catch (...) {
  }
}

void FC_API HintTrackerStep(void* Target) {
  try {
    static_cast<TPlugHelper*>(Target)->TrackHint();
  } catch (...) {
  }
}

// Whether Component is Ancestor or is owned, or (a control) parented, somewhere below it.
bool BelongsTo(const vcl::TComponent* Component, const vcl::TComponent* Ancestor) {
  for (const vcl::TComponent* C = Component; C; C = C->Owner())
    if (C == Ancestor) return true;
  if (const auto* Control = dynamic_cast<const vcl::TControl*>(Component))
    for (const vcl::TControl* C = Control->Parent(); C; C = C->Parent())
      if (C == Ancestor) return true;
  return false;
}

// The window of Control, or of its parent for a windowless control; null while it has none.
HWND WindowOfControl(const vcl::TControl* Control) {
  const auto* Windowed = dynamic_cast<const vcl::TWinControl*>(Control);
  if (!Windowed) Windowed = Control->Parent();
  if (!Windowed || !Windowed->HandleAllocated()) return nullptr;
  return static_cast<HWND>(const_cast<vcl::TWinControl*>(Windowed)->Handle());
}

// What the preview draws for the window control behind the editor handle: the control itself
// when it is a quick window control, else its first child that is one, else the control itself
// when it can paint through a paint list.
TPaintNode* PreviewNodeOf(vcl::TWinControl* Window, vcl::TControl*& Drawn) {
  Drawn = Window;
  if (auto* Quick = dynamic_cast<TQuickWinControl*>(Window)) return Quick;
  for (int32_t I = 0; I < Window->ControlCount(); ++I)
    if (auto* Quick = dynamic_cast<TQuickWinControl*>(Window->Controls(I))) {
      Drawn = Quick;
      return Quick;
    }
  return dynamic_cast<TPaintNode*>(Window);
}

// A 24-bit bitmap over the host's buffer, rows of exactly 3 x Width bytes in the buffer's order
// (so its row 0 is the image's bottom row). The image only borrows the pixels (it frees none it
// did not allocate) and goes with the bitmap.
class THostPreviewBitmap {
 public:
  THostPreviewBitmap(uint8_t* Pixels, int32_t Width, int32_t Height) {
    auto* Image = new TDIBSharedImage;  // 8-8-8 pixel format
    Image->BitCount = 24;
    Image->Width = Width;
    Image->Height = Height;
    Image->WidthBytes = 3 * Width;
    Image->PBits = Pixels;
    Image->Size = 3 * Width * Height;
    Bitmap.SetImage(Image);
  }
  TDIB Bitmap;
};

// A pooled scratch bitmap, returned to the pool on every way out.
class TScratchBitmap {
 public:
  TScratchBitmap(int32_t Width, int32_t Height) : DIB(AcquireTempDIB(Width, Height, true)) {}
  ~TScratchBitmap() { ReleaseTempDIB(DIB); }
  TScratchBitmap(const TScratchBitmap&) = delete;
  TScratchBitmap& operator=(const TScratchBitmap&) = delete;
  TDIB* DIB;
};

}  // namespace

// --- TRegisteredSideIOList --------------------------------------------------------------------

TRegisteredSideIOList::TRegisteredSideIOList(TNativeVelvoPlug* Owner, uint8_t Kind)
    : Owner(Owner),
      Kind(Kind),
      RegisterMessage(Kind == 0 ? hmRegisterSideInput : Kind == 1 ? hmRegisterSideOutput : -1) {}

// --- TNativeVelvoPlug -------------------------------------------------------------------------

TNativeVelvoPlug::TNativeVelvoPlug(int32_t Tag, TPlugHost* Host) {
  if (!PlugHelper) throw std::logic_error("the library's units are not initialised");
  if (!Host || !Host->Table) throw std::invalid_argument("no host object");
  HostTag = Tag;
  this->Host = Host;
  try {
    HostDispatch(hmConstructing, 0, 0);
    PlugHelper->Instances.Add(this);
    Application.ShowMainFormOnTaskBar = true;
    PlugHelper->MainWindow = reinterpret_cast<HWND>(HostDispatch(hmGetMainWindow, 0, 0));
    Application.OnGetMainFormHandle = vcl::TGetHandleEvent::Bind<&TPlugHelper::GetMainFormHandle>(PlugHelper);
    Application.OnHint = vcl::TNotifyEvent::Bind<&TPlugHelper::ApplicationHint>(PlugHelper);
    Application.SetHandle(reinterpret_cast<HWND>(Host->AppWindow));
    Application.IdleHintTracking = false;  // the editor services track hints themselves
    AudioRenderer = std::make_unique<TAudioRenderer>();
    AudioRenderer->SetSampleRate(44100);
    vcl::SetProgressHook(vcl::TProgressEvent::Bind<&TNativeVelvoPlug::ReportProgress>(this));
    PathManager = std::make_unique<TPathManagerWrapper>(reinterpret_cast<void*>(HostDispatch(hmGetPathManager, 0, 0)));
    const char* Answer = reinterpret_cast<const char*>(HostDispatch(hmQueryString, 0, 0));
    HostString = Answer ? Answer : "";
    KeepTickWhenHidden = false;
    SideInputs = std::make_unique<TRegisteredSideIOList>(this, 0);
    SideOutputs = std::make_unique<TRegisteredSideIOList>(this, 1);
  } catch (...) {
    LeaveProcessLists();
    throw;
  }
}

TNativeVelvoPlug::~TNativeVelvoPlug() {
  LeaveProcessLists();
  AudioRenderer.reset();
  TPluginSupportForm* OwnEditor = Editor;
  Editor = nullptr;
  delete OwnEditor;
  std::free(ScratchBuffer);
  ScratchBuffer = nullptr;
  ScratchSize = 0;
  PathManager.reset();
  SideInputs.reset();
  SideOutputs.reset();
}

void TNativeVelvoPlug::LeaveProcessLists() {
  StopAllAnims(this);  // only while the timer exists
  if (!PlugHelper) return;
  if (PlugHelper->ShownEditors.Remove(this) && PlugHelper->ShownEditors.Count == 0)
    StopAnim(&HintTrackerStep, PlugHelper);
  PlugHelper->Instances.Remove(this);
  // The progress hook follows the oldest remaining instance.
  if (TNativeVelvoPlug* Next = PlugHelper->Instance(0))
    vcl::SetProgressHook(vcl::TProgressEvent::Bind<&TNativeVelvoPlug::ReportProgress>(Next));
  else
    vcl::SetProgressHook({});
}

void TNativeVelvoPlug::CloseOwnMenu() {
  TQuickPopupMenu* Menu = ActiveQuickMenu();
  if (Menu && Editor && Menu->PopupComponent && BelongsTo(Menu->PopupComponent, Editor)) CloseActiveMenu();
}

void VP_STDCALL TNativeVelvoPlug::DestroyInstance() {
  GuardHostCall([&] {
    // A menu open on this editor must not outlive the components it was opened for.
    CloseOwnMenu();
    LeaveProcessLists();
    delete this;
    // The last instance's teardown runs on the interface thread, where waiting is safe: the
    // toolkit timers stop here so that nothing is left to wait for at unload.
    if (PlugHelper && PlugHelper->Instances.Count == 0) ShutdownQuickTimers();
  });
}

int32_t VP_STDCALL TNativeVelvoPlug::HandleMessage(int32_t ID, int32_t Index, intptr_t Value) {
  return GuardHostCall(0, [&] {
    switch (ID) {
      case pmShowEditor:
        if (Value != 0) EditorShown(Value);
        else EditorHidden();
        return 0;
      case pmMenuNavigate:
        return HostNavigate(Index, static_cast<int32_t>(Value));
      case pmEditorPreview:
        if (auto* Request = reinterpret_cast<PreviewRequest*>(Value)) DrawPreview(*Request);
        return 0;
      default:
        return 0;
    }
  });
}

// A value that is no window changes nothing: the descendant embeds nothing either.
void TNativeVelvoPlug::EditorShown(intptr_t ParentWindow) {
  if (!IsWindow(reinterpret_cast<HWND>(ParentWindow))) return;
  if (PlugHelper->ShownEditors.Count == 0) {
    PlugHelper->HintQueryDue = true;
    StartAnim(false, &HintTrackerStep, PlugHelper);
  }
  if (PlugHelper->ShownEditors.IndexOf(this) < 0) PlugHelper->ShownEditors.Add(this);
  StartAnim(false, &EditorTickStep, this);
}

void TNativeVelvoPlug::EditorHidden() {
  if (!KeepTickWhenHidden) StopAnim(&EditorTickStep, this);
  PlugHelper->ShownEditors.Remove(this);
  if (PlugHelper->ShownEditors.Count == 0) StopAnim(&HintTrackerStep, PlugHelper);
}

bool TNativeVelvoPlug::OwnsControl(const vcl::TControl* Control) const {
  if (!Control) return false;
  if (Editor && Control->Owner() == Editor) return true;
  if (EditorHandle == 0) return false;
  const HWND Panel = reinterpret_cast<HWND>(EditorHandle);
  const HWND Window = WindowOfControl(Control);
  return Window && (Window == Panel || IsChild(Panel, Window));
}

// Requests without a buffer, with a negative maximum or with a width already filled in are left
// alone; a zero maximum draws nothing but reports the zero size.
void TNativeVelvoPlug::DrawPreview(PreviewRequest& Request) {
  if (EditorHandle == 0 || Request.Width != 0 || !Request.Pixels || Request.MaxWidth < 0 || Request.MaxHeight < 0)
    return;
  PreviewTaken = true;
  vcl::TWinControl* Window = vcl::FindControl(reinterpret_cast<vcl::TWindowHandle>(EditorHandle));
  if (!Window) return;
  vcl::TControl* Drawn = nullptr;
  TPaintNode* Node = PreviewNodeOf(Window, Drawn);
  if (!Node) return;
  const int32_t Width = std::min(Drawn->Width(), Request.MaxWidth);
  const int32_t Height = std::min(Drawn->Height(), Request.MaxHeight);
  Request.Width = Width;
  Request.Height = Height;
  if (Width <= 0 || Height <= 0) return;
  TScratchBitmap Scratch(Width, Height);
  for (int32_t Y = 0; Y < Height; ++Y) std::memset(Scratch.DIB->RowPtr(Y), 0, static_cast<size_t>(Width) * 4);
  PaintControlTo(*Node, *Scratch.DIB, 0, 0);
  // The block copies take no negative row step, so the rows are turned over one by one.
  THostPreviewBitmap Target(Request.Pixels, Width, Height);
  for (int32_t Y = 0; Y < Height; ++Y)
    Scratch.DIB->CopyRect(&Target.Bitmap, 0, Height - 1 - Y, vcl::TRect{0, Y, Width, Y + 1});
}

void VP_STDCALL TNativeVelvoPlug::Notify() {}

int32_t VP_STDCALL TNativeVelvoPlug::HandleEvent(int32_t EventID, int32_t EventValue, int32_t Flags) {
  if (EventID == 1) Event1Value = EventValue;
  return 0;
}

void TNativeVelvoPlug::ShowHintText(const std::string& Text) {
  Host->Table->HostHint(Host, HostTag, Text.c_str());
}

void TNativeVelvoPlug::GetNamePath(std::string& Text) {
  Text = (Info && Info->LongName) ? Info->LongName : "";
  Text += '\\';
}

void TNativeVelvoPlug::EditorTick() {}

intptr_t TNativeVelvoPlug::HostDispatch(int32_t ID, int32_t Index, intptr_t Value) {
  return Host->Table->HostDispatch(Host, HostTag, ID, Index, Value);
}

void TNativeVelvoPlug::ShowText(const std::string& Text) {
  HostDispatch(hmShowText, 0, reinterpret_cast<intptr_t>(Text.c_str()));
}

void TNativeVelvoPlug::ReportProgress(int32_t Position, int32_t Total) {
  const std::string& Caption = vcl::GetProgressCaption();
  if (Total <= 0) {
    ShowText(Caption);
    return;
  }
  const int64_t Clamped = Position < 0 ? 0 : Position > Total ? Total : Position;
  const int64_t Step = Clamped * 20 / Total;
  std::string Text = "^.";
  Text += static_cast<char>('a' + Step);
  Text += Caption;
  ShowText(Text);
}

// --- knob menus --------------------------------------------------------------------------------

void BuildParamMenu(TNativeVelvoPlug* Plug, vcl::TMenuItem* Menu, int32_t ParamIndex, vcl::TNotifyEvent OnClick,
                    int32_t Keep) {
  if (!Plug || !Menu) return;
  if (Keep > 0 && Keep <= Menu->Count() && Menu->Items(Keep - 1)->IsLine()) Menu->Items(Keep - 1)->Visible = false;
  while (Menu->Count() > (Keep > 0 ? Keep : 0)) Menu->Delete(Menu->Count() - 1);
  vcl::TPopupMenu* Popup = Menu->GetParentMenu();
  for (int32_t N = 0; N < kMaxParamMenuEntries; ++N) {
    const auto* Entry = reinterpret_cast<const ParamMenuEntry*>(Plug->HostDispatch(hmParamMenuEntry, ParamIndex, N));
    if (!Entry) break;
    vcl::TMenuItem* Item = Popup ? Popup->CreateMenuItem(Menu) : new vcl::TMenuItem(Menu);
    Item->Caption = Entry->Caption ? Entry->Caption : "";
    Item->Tag = N;
    Item->SetChecked((Entry->Flags & pmeChecked) != 0);
    Item->Enabled = (Entry->Flags & pmeDisabled) == 0;
    Item->OnClick = OnClick;
    Menu->Add(Item);
  }
}

// --- TPlugHelper ------------------------------------------------------------------------------

TPlugHelper::TPlugHelper() : Instances(true), ShownEditors(true) {}

// The lists free themselves.
TPlugHelper::~TPlugHelper() { StopAllAnims(this); }

TNativeVelvoPlug* TPlugHelper::Instance(int32_t Index) const {
  return Index >= 0 && Index < Instances.Count ? static_cast<TNativeVelvoPlug*>(Instances.Items[Index]) : nullptr;
}

TNativeVelvoPlug* TPlugHelper::ShownEditor(int32_t Index) const {
  return Index >= 0 && Index < ShownEditors.Count ? static_cast<TNativeVelvoPlug*>(ShownEditors.Items[Index])
                                                  : nullptr;
}

void TPlugHelper::ApplicationIdle(vcl::TObject*) {
  if (TNativeVelvoPlug* Oldest = Instance(0)) Oldest->HostDispatch(hmIdle, 0, 0);
}

TNativeVelvoPlug* TPlugHelper::HintTarget(const vcl::TControl* Control) const {
  if (Control)
    for (int32_t I = ShownEditors.Count - 1; I >= 0; --I)
      if (ShownEditor(I)->OwnsControl(Control)) return ShownEditor(I);
  return ShownEditor(0);
}

// The hint goes to the host of the editor that owns the hint control; with no hint control, or
// one no shown editor owns, to the editor shown first.
void TPlugHelper::ApplicationHint(vcl::TObject*) {
  if (TNativeVelvoPlug* Target = HintTarget(Application.HintControl()))
    Target->ShowHintText(vcl::GetLongHint(Application.Hint()));
}

// Reading the cursor is a round trip to the window system (under Wine to the X server, about half
// a millisecond), so a tick reads it only when the control under it may have changed: when the
// cursor position of the latest message taken from this thread's queue moved (a move over any of
// the editors' windows queues a mouse message here; elsewhere there is no control to find), after
// a capture, and at least every kHintRecheckMs for controls that change under a still pointer.
void TPlugHelper::TrackHint() {
  if (vcl::GetCaptureControl()) {
    HintQueryDue = true;
    return;
  }
  const uint32_t MessagePos = GetMessagePos();
  const uint32_t Now = GetTickCount();
  if (!HintQueryDue && MessagePos == HintQueryMessagePos_ && Now - HintQueryTime_ < kHintRecheckMs) return;
  HintQueryDue = false;
  HintQueryMessagePos_ = MessagePos;
  HintQueryTime_ = Now;
  POINT Cursor{};
  if (!GetCursorPos(&Cursor)) return;
  vcl::TWinControl* Window = vcl::FindControl(WindowFromPoint(Cursor));
  if (!Window) return;
  const vcl::TPoint Local = Window->ScreenToClient(vcl::TPoint{Cursor.x, Cursor.y});
  vcl::TControl* Under = Window->ControlAtPos(Local, true, true, true);
  Application.HintMouseMessage(Under ? Under : Window);
  const vcl::TControl* HintControl = Application.HintControl();
  Application.SetHint(HintControl ? HintControl->Hint : std::string());
}

void TPlugHelper::GetMainFormHandle(HWND& Handle) { Handle = MainWindow; }

// --- unit initialisation ----------------------------------------------------------------------
// The C++ heap is thread-safe from the start and the adapter formats no numbers, so of the
// process-wide set-up only the library folder, the helper and the idle event remain.

void InitNativePlugUnit() {
  if (PlugHelper) return;
  StoredLibraryFolder = FolderOfThisModule();
  PlugHelper = new TPlugHelper;
  Application.OnIdle = vcl::TNotifyEvent::Bind<&TPlugHelper::ApplicationIdle>(PlugHelper);
  Application.HookIdle();
}

// Runs at unload, possibly inside the loader lock: it only unhooks and frees memory.
void FinalizeNativePlugUnit() {
  Application.UnhookIdle();
  Application.OnIdle = {};
  Application.SetHandle(nullptr);
  Application.OnGetMainFormHandle = {};
  Application.OnHint = {};
  delete PlugHelper;
  PlugHelper = nullptr;
  StoredLibraryFolder.clear();
}

const std::string& LibraryFolder() { return StoredLibraryFolder; }
