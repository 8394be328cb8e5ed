#include "VP_NativePlug.h"

#include <cstdlib>
#include <stdexcept>

#include "Application.h"
#include "Progress.h"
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
    Detach();
    throw;
  }
}

TNativeVelvoPlug::~TNativeVelvoPlug() {
  Detach();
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

void TNativeVelvoPlug::Detach() {
  if (!PlugHelper) return;
  PlugHelper->ShownEditors.Remove(this);
  PlugHelper->Instances.Remove(this);
  // The progress hook follows the oldest remaining instance.
  if (TNativeVelvoPlug* Next = PlugHelper->Instance(0))
    vcl::SetProgressHook(vcl::TProgressEvent::Bind<&TNativeVelvoPlug::ReportProgress>(Next));
  else
    vcl::SetProgressHook({});
}

void VP_STDCALL TNativeVelvoPlug::DestroyInstance() {
  GuardHostCall([&] {
    delete this;
    // The last instance's teardown runs on the interface thread, where waiting is safe: the
    // toolkit timers stop here so that nothing is left to wait for at unload.
    if (PlugHelper && PlugHelper->Instances.Count == 0) ShutdownQuickTimers();
  });
}

int32_t VP_STDCALL TNativeVelvoPlug::HandleMessage(int32_t ID, int32_t Index, intptr_t Value) {
  return GuardHostCall(0, [&] {
    if (ID == pmShowEditor) {
      if (Value != 0) {
        if (PlugHelper->ShownEditors.IndexOf(this) < 0) PlugHelper->ShownEditors.Add(this);
      } else {
        PlugHelper->ShownEditors.Remove(this);
      }
    }
    // pmMenuNavigate answers 0 while no popup menu is open, and none exists yet; pmEditorPreview
    // draws only while EditorHandle names an editor panel.
    return 0;
  });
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

// The shared animation timer's registrations of the helper are released here once that timer
// exists; the lists free themselves.
TPlugHelper::~TPlugHelper() = default;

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

// The hint goes to the host of the editor that owns the hint control; with no hint control
// (there are no controls yet), to the editor shown first.
void TPlugHelper::ApplicationHint(vcl::TObject*) {
  if (TNativeVelvoPlug* Target = ShownEditor(0)) Target->ShowHintText(vcl::GetLongHint(Application.Hint()));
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
