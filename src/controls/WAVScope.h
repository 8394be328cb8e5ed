// TWAVVolumeter: the windowless peak meter for one or two channels. It keeps its model
// (TVolumeterMeter: levels, bars and hold marks), follows its size, and paints from a strip of
// three images in a bitmap list, after its OnPaint event (the editor paints it in that event and
// sets no list). A tick that moved a bar or hold mark repaints only the rows (columns when
// horizontal) between the old and new positions, straight to the window when it can
// (WAVScopeDirect.h), else by invalidating them; one that moved nothing repaints nothing.
//
// Threads: interface thread only. Owns its model; borrows the bitmap list (cleared when the list
// is freed). OnPaint is called from the paint and may not free the meter.
#pragma once

#include "BmpLists.h"
#include "QuickControls.h"
#include "WAVScopeMeter.h"

class TWAVVolumeter : public TQuickGraphicControl {
 public:
  explicit TWAVVolumeter(vcl::TComponent* Owner);
  const char* ClassName() const override { return "TWAVVolumeter"; }

  TVolumeterMeter& Meter() { return Meter_; }
  const TVolumeterMeter& Meter() const { return Meter_; }
  void SetLevel(int32_t Channel, float Value) { Meter_.SetLevel(Channel, Value); }
  void Tick() { Meter_.Tick(); }
  void SetOrientation(TVolumeterOrientation Value) { Meter_.SetOrientation(Value); }
  void SetMax(int32_t Value) { Meter_.SetMax(Value); }

  TDIBmpList* BmpList() const { return BmpList_; }
  void SetBmpList(TDIBmpList* Value);
  vcl::TNotifyEvent OnPaint;

  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
  void ChangeScale(int32_t M, int32_t D) override;

 protected:
  void Paint() override;
  void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;

 private:
  // Invalidates the model's dirty span across the meter, or the whole meter when a strip whose
  // cells are not the meter's length paints it (its rows are not the model's).
  void MeterMoved();
  TVolumeterMeter Meter_;
  TDIBmpList* BmpList_ = nullptr;
};
