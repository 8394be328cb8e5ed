// The native plug-in adapter: TNativeVelvoPlug implements the host operations every plug-in on
// the toolkit shares (construction handshake, application binding, idle, progress texts, the
// audio renderer, tear-down) and leaves state, names, parameters and the render to its
// descendant. TPlugHelper is the one process-wide object all instances share. Everything here
// runs on the host's interface thread; the render reads only AudioRenderer->MaxGainStep.
// Texts inside the adapter are UTF-8.
//
// Editor services: while an instance's editor is shown its EditorTick runs on the shared animation
// timer, and while any editor is shown the helper's hint tracker does too; the hint router sends
// each hint to the host of the editor that owns the hint control. The adapter also forwards the
// host's menu navigation to the open popup menu and draws the editor preview into a host buffer.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "Controls.h"
#include "Menus.h"
#include "QuickLists.h"
#include "SoundProcs.h"
#include "VP_PathManager.h"
#include "VP_PlugClass.h"

class TNativeVelvoPlug;
class TPluginSupportForm;

// A side input or output registered with the host (none is registered in this system).
struct TRegisteredSideIO {
  int32_t Index;
  int32_t Handle;
};
static_assert(sizeof(TRegisteredSideIO) == 8);

class TRegisteredSideIOList {
 public:
  TRegisteredSideIOList(TNativeVelvoPlug* Owner, uint8_t Kind);

  TNativeVelvoPlug* Owner;
  uint8_t Kind;                          // 0 side inputs, 1 side outputs
  std::vector<TRegisteredSideIO> Items;
  int32_t RegisterMessage;               // hmRegisterSideInput, hmRegisterSideOutput, or -1
};

class TNativeVelvoPlug : public TVelvoPlug {
 public:
  // Runs the construction handshake with the host; throws when the library's units are not
  // initialised or Host is null (CreatePlugInstance then answers 0).
  TNativeVelvoPlug(int32_t Tag, TPlugHost* Host);

  void VP_STDCALL DestroyInstance() override;                                            // 0
  int32_t VP_STDCALL HandleMessage(int32_t ID, int32_t Index, intptr_t Value) override;  // 1
  void VP_STDCALL Notify() override;                                                     // 2
  int32_t VP_STDCALL HandleEvent(int32_t EventID, int32_t EventValue, int32_t Flags) override;  // 5

  // Operations the host never sees (slots 20 to 22).
  virtual void ShowHintText(const std::string& Text);  // to the host's HostHint
  virtual void GetNamePath(std::string& Text);         // the long name followed by "\"
  virtual void EditorTick();

  // Freed by DestroyInstance; declared after slot 22 so the slots above keep their places.
  virtual ~TNativeVelvoPlug();

  intptr_t HostDispatch(int32_t ID, int32_t Index, intptr_t Value);
  void ShowText(const std::string& Text);              // hmShowText
  // The progress hook: "^." and a letter "a".."u" for Position of Total, then the caption;
  // the caption alone when Total is 0 or less.
  void ReportProgress(int32_t Position, int32_t Total);

  std::unique_ptr<TAudioRenderer> AudioRenderer;  // 44100 Hz until pmSampleRate
  void* ScratchBuffer = nullptr;                  // a heap block for descendants (malloc), freed here
  int32_t ScratchSize = 0;
  int32_t Event1Value = 0;                        // the last EventValue of HandleEvent(1, ...)
  std::string HostString;                         // the hmQueryString answer
  TPluginSupportForm* Editor = nullptr;           // the editor form, created by the descendant; freed here
  bool PreviewTaken = false;
  bool KeepTickWhenHidden = false;
  std::unique_ptr<TPathManagerWrapper> PathManager;
  std::unique_ptr<TRegisteredSideIOList> SideInputs;
  std::unique_ptr<TRegisteredSideIOList> SideOutputs;

  // Whether Control belongs to this instance's editor: Editor is its owner, or its window (a
  // windowless control's parent window) is the editor panel or lies inside it.
  bool OwnsControl(const vcl::TControl* Control) const;

 private:
  // pmShowEditor, the adapter's part: the shown-editor list and the timer registrations.
  void EditorShown(intptr_t ParentWindow);
  void EditorHidden();
  // pmEditorPreview: draws the editor panel into the host's 24-bit bottom-up buffer.
  void DrawPreview(PreviewRequest& Request);
  // Closes the open popup menu when it was opened on a component of this instance's editor.
  void CloseOwnMenu();
  // Leaves the animation timer, the shown editors, the instances and the progress hook; idempotent.
  void LeaveProcessLists();
};

// The process-wide part of the adapter, created by the unit's initialisation.
class TPlugHelper : public vcl::TObject {
 public:
  TPlugHelper();
  ~TPlugHelper() override;

  HWND MainWindow = nullptr;   // the last hmGetMainWindow answer
  TQuickList Instances;        // TNativeVelvoPlug*, every live instance in order of construction
  TQuickList ShownEditors;     // TNativeVelvoPlug*, instances whose editor is shown, in order of showing

  TNativeVelvoPlug* Instance(int32_t Index) const;
  TNativeVelvoPlug* ShownEditor(int32_t Index) const;

  void ApplicationIdle(vcl::TObject* Sender);      // hmIdle through the oldest instance
  void ApplicationHint(vcl::TObject* Sender);      // the application's hint to a shown editor's host
  void GetMainFormHandle(HWND& Handle);            // answers MainWindow
  // The hint tracker's tick: unless a control holds the mouse capture, the control under the
  // cursor (disabled ones included) becomes the application's hint control and its hint the
  // application's hint, which fires ApplicationHint when the text changes. The cursor is read only
  // when it may have moved onto another control (see the source); HintQueryDue forces a reading.
  void TrackHint();
  bool HintQueryDue = true;
  // Recheck period for controls that change under a still pointer.
  static constexpr uint32_t kHintRecheckMs = 250;
  // The shown editor (searched from the one shown last) that owns Control; entry 0 when none does.
  TNativeVelvoPlug* HintTarget(const vcl::TControl* Control) const;

 private:
  uint32_t HintQueryMessagePos_ = 0;  // GetMessagePos at the last reading of the cursor
  uint32_t HintQueryTime_ = 0;        // GetTickCount at the last reading
};

extern TPlugHelper* PlugHelper;  // null outside InitNativePlugUnit .. FinalizeNativePlugUnit

// Fills Menu (a popup menu's root item) with the host's entries for parameter ParamIndex: the
// first Keep items stay (item Keep - 1 is hidden when it is a separator), later ones are deleted,
// then one item per hmParamMenuEntry answer follows, with Tag = the entry number and OnClick.
// A host that never ends its list is cut off after kMaxParamMenuEntries entries.
inline constexpr int32_t kMaxParamMenuEntries = 1024;
void BuildParamMenu(TNativeVelvoPlug* Plug, vcl::TMenuItem* Menu, int32_t ParamIndex, vcl::TNotifyEvent OnClick,
                    int32_t Keep);

// Unit initialisation and finalisation (the library calls them in its unit order).
void InitNativePlugUnit();
void FinalizeNativePlugUnit();

// The folder of the file this code was loaded from, with its trailing "\"; set by the unit's
// initialisation.
const std::string& LibraryFolder();
