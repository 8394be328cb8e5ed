// The plug-in class of the balance effect: glues the portable core (BalanceEffect) to the host
// protocol through the native adapter. CreatePlugInstance constructs one per host instance.
// Parameter names go to the host in the system ANSI code page; everything else is UTF-8.
// The instance owns its editor form (the adapter's Editor), built hidden at construction; the
// knobs of the form hold the parameters' ranges.
#pragma once

#include "BalanceEffect.h"
#include "VP_NativePlug.h"

// The plug-in information record the host reads through TVelvoPlug::Info.
extern const PlugInfo VelvoPoiseInfo;

class TSynthEditorForm;

class TTestPlug : public TNativeVelvoPlug {
 public:
  // Runs the adapter's handshake, builds the editor (the parameters take its knobs' values), sets
  // both parameters again so that gains, knobs and captions agree and reports hmConstructed
  // (Value 1) to the host.
  TTestPlug(int32_t Tag, TPlugHost* Host);

  int32_t VP_STDCALL HandleMessage(int32_t ID, int32_t Index, intptr_t Value) override;
  int32_t VP_STDCALL TransferState(IStream* Stream, int32_t Save) override;
  void VP_STDCALL QueryName(int32_t Section, int32_t Index, int32_t Value, char* Name) override;
  int32_t VP_STDCALL AccessParameter(int32_t Index, int32_t Value, int32_t Flags) override;
  void VP_STDCALL RenderEffect(const float* Source, float* Dest, int32_t Length) noexcept override;
  // While the editor is shown: the block peaks go to the meter when a block was rendered since
  // the last tick, then the adapter's tick.
  void EditorTick() override;

  // The editor form (the adapter's Editor as the effect's form).
  TSynthEditorForm* SynthEditor() const;

  balance::TBalanceEffect Effect;

 private:
  int32_t SetAndShowParameter(int32_t Index, int32_t Value, int32_t Flags);
  void ReapplyParameters();
  void BuildEditor();
  void ShowEditor(intptr_t HostWindow);
  void SetRefreshInterval(intptr_t Milliseconds);
};
