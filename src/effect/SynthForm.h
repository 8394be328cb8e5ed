// The effect's editor: a 227 x 148 panel (design pixels) with the balance and volume knobs, a
// value caption under each, and a stereo peak meter on a decibel scale between them whose scale,
// bars and peak-hold marks the form paints itself. The effect builds one form per instance,
// hidden; pmShowEditor embeds SynthPanel in the host's window. The layout is built in code from
// the stored values; the controls are scaled to the main display metrics.
//
// Interface thread only. The form owns its components and ScaleFont; it borrows Plug (the
// instance, which owns the form) and the shared menu module. Meter values run 0..65536 (the
// meter's Max); rows are pixels of the meter from its top. Colours given to the bitmap are
// $AARRGGBB; colours of controls are $00BBGGRR.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CommonQuickControls.h"
#include "CommonQuickControlsWheels.h"
#include "DIBmp.h"
#include "QuickDispMetrics.h"
#include "QuickFont.h"
#include "WAVScope.h"
#include "WPControl.h"

class TTestPlug;

// Colours of the meter's face ($AARRGGBB, opaque).
inline constexpr uint32_t MeterBackTop = 0xFF464C50;
inline constexpr uint32_t MeterBackBottom = 0xFF2D3134;
inline constexpr uint32_t MeterGreen = 0xFFB1DC4A;   // below -6 dB
inline constexpr uint32_t MeterOrange = 0xFFF6BF46;  // -6 dB to 0 dB
inline constexpr uint32_t MeterRed = 0xFFFD7830;     // above 0 dB
inline constexpr uint32_t MeterHoldColor = 0xFFC89C25;  // 0xF0C44D darkened by 40 per channel
inline constexpr int32_t MeterHoldAlpha = 160;

class TSynthEditorForm : public TPluginSupportForm {
 public:
  explicit TSynthEditorForm(vcl::TComponent* Owner);
  ~TSynthEditorForm() override;
  const char* ClassName() const override { return "TSynthEditorForm"; }

  // ---- components (owned by the form; all but the panel are children of SynthPanel)
  TWPControlForm* SynthPanel;
  TVectorGradient* VectorGradient1;
  TQuickLabel* PanWheelLabel;
  TQuickLabel* VolWheelLabel;
  TQuickLabel* PanLabel;
  TQuickLabel* VolLabel;
  TVectorWheel* PanWheel;
  TVectorWheel* VolWheel;
  TWAVVolumeter* PeakMeter;

  // ---- fields
  float DbPixels = 0;        // pixels per decibel of the meter
  int32_t ScaleHeight = 0;   // design height of the meter less both margins
  int32_t ZeroDbPixels = 0;  // the 0 dB mark above the bottom of the scale
  int32_t Minus6Row = 0;     // row of the -6 dB mark; every paint sets it
  int32_t ZeroDbValue = 0;   // the meter value of 0 dB
  std::unique_ptr<TQuickFont> ScaleFont;
  TTestPlug* Plug = nullptr;  // set by the effect's construction
  TCustomSelector* Knobs[2] = {};  // the knob of each parameter number

  // The knob of parameter Index, or nullptr.
  TCustomSelector* Knob(int32_t Index) const { return Index >= 0 && Index < 2 ? Knobs[Index] : nullptr; }

  // ---- events
  void FormCreate(vcl::TObject* Sender);
  // Both knobs: the host hears the change, then the effect takes it and the caption follows.
  void CutoffWheelChange(vcl::TObject* Sender);
  // Both knobs: the value text goes to the host as a hint, and the caption follows.
  void PanWheelMouseMove(vcl::TObject* Sender, vcl::TShiftState Shift, int32_t X, int32_t Y);
  // Index 0: PanLabel shows the balance text; 1: VolLabel shows the volume text; others nothing.
  void UpdateCaption(int32_t Index, int32_t Value);
  // One animation tick: the effect's block peaks go to the meter (each taken, marked -1) and the
  // meter ticks. An infinite peak is clamped to the top of the scale; NaN counts as silence.
  void FeedMeter();
  // The meter's paint: background, decibel scale, peak-hold marks and the three-zone bars.
  void PeakMeterPaint(vcl::TObject* Sender);

  // What pfUpdateEditor does: the knob shows Value (clamped to its range) without its change
  // event, and the caption follows.
  void ShowParameter(int32_t Index, int32_t Value);

 private:
  void BuildLayout();
  void SetupWheel(TVectorWheel* Wheel);
  void SetupCaptionLabel(TQuickLabel* Label, bool ValueCaption);
  void ScaleToMainMetrics();
  void PaintMeterScale(TDIB& DIB, const TDispMetrics& M, int32_t W, int32_t& Row0);
  void PaintMeterChannel(TDIB& DIB, const TDispMetrics& M, int32_t Channel, int32_t Row0);
};
