/*
 * Builds the popup menu shared by the knobs and routes its clicks. The handlers keep no target of
 * their own: each looks up WheelMenu->PopupComponent, whose Tag is the parameter number and whose
 * Owner is the editor form, and through that form's Plug it reaches the host. WheelMenuPopup must
 * run before the menu is shown, because it sets the root Tag and rebuilds the host entries that
 * EditEventsMenuClick later answers.
 */
#include "SynthRes.h"

#include "CommonQuickControlsWheels.h"
#include "SynthForm.h"
#include "TestPlug.h"
#include "VP_NativePlug.h"

namespace {

TSynthResModule* Module = nullptr;

}  // namespace

TSynthResModule::TSynthResModule(vcl::TComponent* Owner) : vcl::TComponent(Owner) {
  Name = "SynthResModule";
  WheelMenu = new TQuickPopupMenu(this);
  WheelMenu->Name = "WheelMenu";
  WheelMenu->OnPopup = vcl::TNotifyEvent::Bind<&TSynthResModule::WheelMenuPopup>(this);

  ResetMenu = static_cast<TQuickMenuItem*>(WheelMenu->CreateMenuItem(this));
  ResetMenu->Name = "ResetMenu";
  ResetMenu->Caption = "&Reset";
  ResetMenu->OnClick = vcl::TNotifyEvent::Bind<&TSynthResModule::ResetMenuClick>(this);
  // ResetMenu and N19 must stay the first two items, because SynthMenuKeep counts them as the
  // entries to keep.
  WheelMenu->Items()->Add(ResetMenu);

  N19 = static_cast<TQuickMenuItem*>(WheelMenu->CreateMenuItem(this));
  N19->Name = "N19";
  N19->Caption = vcl::cLineCaption;
  WheelMenu->Items()->Add(N19);

  SynthResModuleCreate();
}

void TSynthResModule::SynthResModuleCreate() { WheelMenu->TintColour = static_cast<int32_t>(SynthMenuTint); }

TCustomSelector* TSynthResModule::MenuKnob() const { return dynamic_cast<TCustomSelector*>(WheelMenu->PopupComponent); }

TSynthEditorForm* TSynthResModule::MenuForm() const {
  vcl::TComponent* Component = WheelMenu->PopupComponent;
  // A component without an owner, or owned by something other than an editor, gives nullptr.
  return Component ? dynamic_cast<TSynthEditorForm*>(Component->Owner()) : nullptr;
}

void TSynthResModule::WheelMenuPopup(vcl::TObject*) {
  vcl::TComponent* Component = WheelMenu->PopupComponent;
  if (!Component) return;
  vcl::TMenuItem* Root = WheelMenu->Items();
  Root->Tag = Component->Tag;
  TSynthEditorForm* Form = MenuForm();
  // A menu opened on something outside an editor keeps only its own items.
  BuildParamMenu(Form ? Form->Plug : nullptr, Root, static_cast<int32_t>(Component->Tag),
                 vcl::TNotifyEvent::Bind<&TSynthResModule::EditEventsMenuClick>(this), SynthMenuKeep);
}

void TSynthResModule::ResetMenuClick(vcl::TObject*) {
  if (TCustomSelector* Knob = MenuKnob()) Knob->ResetToDefault();
}

void TSynthResModule::EditEventsMenuClick(vcl::TObject* Sender) {
  vcl::TComponent* Component = WheelMenu->PopupComponent;
  TSynthEditorForm* Form = MenuForm();
  auto* Item = dynamic_cast<vcl::TMenuItem*>(Sender);
  if (!Component || !Form || !Form->Plug || !Item) return;
  Form->Plug->HostDispatch(hmParamMenuChoice, static_cast<int32_t>(Component->Tag), Item->Tag);
}

TSynthResModule* EnsureSynthResModule() {
  if (!Module) Module = new TSynthResModule(nullptr);
  return Module;
}

TSynthResModule* SynthResModule() { return Module; }

void FinalizeSynthResUnit() {
  TSynthResModule* Own = Module;
  // The pointer is cleared before the delete, so SynthResModule() returns nullptr while the
  // destructor runs.
  Module = nullptr;
  delete Own;
}
