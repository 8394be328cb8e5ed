// The plug-in class of the balance effect: glues the portable core (BalanceEffect) to the host
// protocol through the native adapter. CreatePlugInstance constructs one per host instance.
// Parameter names go to the host in the system ANSI code page; everything else is UTF-8.
#pragma once

#include "BalanceEffect.h"
#include "VP_NativePlug.h"

// The plug-in information record the host reads through TVelvoPlug::Info.
extern const PlugInfo VelvoPoiseInfo;

class TTestPlug : public TNativeVelvoPlug {
 public:
  // Runs the adapter's handshake, sets both parameters to their stored values and reports
  // hmConstructed (Value 1) to the host.
  TTestPlug(int32_t Tag, TPlugHost* Host);

  int32_t VP_STDCALL HandleMessage(int32_t ID, int32_t Index, intptr_t Value) override;
  int32_t VP_STDCALL TransferState(IStream* Stream, int32_t Save) override;
  void VP_STDCALL QueryName(int32_t Section, int32_t Index, int32_t Value, char* Name) override;
  int32_t VP_STDCALL AccessParameter(int32_t Index, int32_t Value, int32_t Flags) override;
  void VP_STDCALL RenderEffect(const float* Source, float* Dest, int32_t Length) noexcept override;

  balance::TBalanceEffect Effect;

 private:
  int32_t SetAndShowParameter(int32_t Index, int32_t Value, int32_t Flags);
  void ReapplyParameters();
};
