// The editor's shared resources: one menu module per process holds the knobs' popup menu
// ("&Reset", a separator, then the host's entries for the knob's parameter). Every editor form
// shares it: the menu reads the plug-in and host tag from the form that owns the knob it was
// opened on, so two instances' menus never cross.
//
// Interface thread only. The first editor form creates the module (EnsureSynthResModule); the
// library's unit finalisation frees it (FinalizeSynthResUnit). The module owns its menu and items;
// it borrows the knob the menu is opened on (forgotten when the knob is freed).
#pragma once

#include <cstdint>

#include "Classes.h"
#include "QuickPopup.h"

class TCustomSelector;
class TSynthEditorForm;

// The tint of the knobs' menu ($00BBGGRR).
inline constexpr uint32_t SynthMenuTint = 0x88837A;
// The entries BuildParamMenu keeps: "&Reset" and the separator (hidden when host entries follow).
inline constexpr int32_t SynthMenuKeep = 2;

class TSynthResModule : public vcl::TComponent {
 public:
  explicit TSynthResModule(vcl::TComponent* Owner);
  const char* ClassName() const override { return "TSynthResModule"; }

  TQuickPopupMenu* WheelMenu;
  TQuickMenuItem* ResetMenu;
  TQuickMenuItem* N19;

  // Before the menu opens: the root item takes the knob's Tag and the host's entries for that
  // parameter follow "&Reset".
  void WheelMenuPopup(vcl::TObject* Sender);
  // "&Reset": the knob the menu was opened on goes back to its default (its change event tells
  // the host and the effect).
  void ResetMenuClick(vcl::TObject* Sender);
  // A host entry: hmParamMenuChoice with the knob's parameter and the entry number.
  void EditEventsMenuClick(vcl::TObject* Sender);

  // The knob the menu is open on (a selector control), or nullptr.
  TCustomSelector* MenuKnob() const;
  // The editor form that owns the knob the menu is open on, or nullptr.
  TSynthEditorForm* MenuForm() const;

 private:
  void SynthResModuleCreate();
};

// The process's module: created on the first call, nullptr after finalisation until the next.
TSynthResModule* EnsureSynthResModule();
TSynthResModule* SynthResModule();
void FinalizeSynthResUnit();
