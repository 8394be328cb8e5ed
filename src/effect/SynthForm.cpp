/*
 * Builds the editor window in code, ties its two knobs to the plug-in's parameters and draws the
 * peak meter. A knob change travels through CutoffWheelChange to the host and the plug-in, while
 * ShowParameter carries a value the other way, to knob and caption. FeedMeter collects the peaks
 * that the audio side leaves behind and hands them to the meter as levels. PeakMeterPaint later
 * draws from the positions held in the meter, using colour limits that its own scale pass has just
 * set.
 */
#include "SynthForm.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "BalanceGainLaw.h"
#include "EditorValues.h"
#include "SynthRes.h"
#include "TestPlug.h"

// The platform headers (through the plug-in class) map DrawText to their own call; here it is the
// font unit's.
#ifdef DrawText
#undef DrawText
#endif

namespace {

// Platform colours ($00BBGGRR) of the stored layout.
constexpr vcl::TColor PanelColor = 9012347;      // RGB 123, 132, 137
constexpr vcl::TColor GradientColor = 10526880;  // RGB 160, 160, 160
constexpr vcl::TColor MediumGrey = 0xA4A0A0;
constexpr vcl::TColor Grey = 0x808080;
constexpr uint32_t KnobRailColor = 3683374;
// The cast wraps a negative number modulo 2^32, which keeps its bit pattern.
constexpr uint32_t KnobGearColor = static_cast<uint32_t>(-11712449);
constexpr uint32_t KnobCapColor = 6973282;
constexpr double KnobAngle = 4.712389;  // 3 pi / 2: the scale starts and ends at the bottom

constexpr TQuickLabelOptions CaptionOptions = loVCenterUpper | loEndEllipsis | loTransparent | loNoClicks | loNoMoveUp;

// The meter's stored height; the scale is computed from it at design size.
constexpr int32_t MeterDesignHeight = 118;

// The cast does not saturate, so the value has to lie within the int32 range; the callers here
// pass pixel sizes and small weights.
int32_t RoundEven(double Value) { return static_cast<int32_t>(balance::RoundHalfEven(Value)); }

// Scale marks run from +3 dB (mark -1) down to -39 dB (mark 13) in 3 dB steps.
constexpr int32_t FirstMark = -1;
constexpr int32_t LastMark = 13;

}  // namespace

TSynthEditorForm::TSynthEditorForm(vcl::TComponent* Owner) : TPluginSupportForm(Owner) {
  BuildLayout();
  // Needs the panel, meter and knobs that BuildLayout has just made. It runs before the scaling so
  // that the meter still has its stored height of 118 when the decibel scale is computed.
  FormCreate(this);
  ScaleToMainMetrics();
}

TSynthEditorForm::~TSynthEditorForm() {
  // A menu still open on one of this form's knobs closes before the knob goes.
  if (TSynthResModule* Module = SynthResModule())
    if (Module->WheelMenu->Active() && Module->MenuForm() == this) Module->WheelMenu->CloseWindow(nullptr);
}

// ---- layout ---------------------------------------------------------------------------------------

void TSynthEditorForm::BuildLayout() {
  // The form stays in the loading state until its own Loaded() call at the end of this method,
  // after those of its components.
  SetLoading(true);
  Name = "SynthForm";
  SetBorderStyle(vcl::bsNone);
  SetCaption("SynthForm");
  Scaled = false;
  SetColor(vcl::clBlack);
  SetClientSize(227, 148);

  // The form owns the components and the panel is the parent of the visible controls. Ownership
  // lets the closing loop over Components reach them, and the parent link lets FormCreate find the
  // knobs among the panel's controls.
  SynthPanel = new TWPControlForm(this);
  SynthPanel->SetLoading(true);
  SynthPanel->Name = "SynthPanel";
  SynthPanel->SetBounds(0, 0, 227, 148);
  SynthPanel->SetNoFlicker(true);
  SynthPanel->SetTransparent(false);
  SynthPanel->SetColor(PanelColor);
  SynthPanel->SetParentShowHint(true);
  SynthPanel->SetParent(this);

  VectorGradient1 = new TVectorGradient(this);
  VectorGradient1->SetLoading(true);
  VectorGradient1->Name = "VectorGradient1";
  VectorGradient1->SetBounds(0, 0, 227, 148);
  VectorGradient1->SetAlign(vcl::alClient);
  VectorGradient1->Look.Radius = 1.0f;
  VectorGradient1->Look.Aspect = 1.0f;
  VectorGradient1->Look.Lightness = 0.6f;
  VectorGradient1->Look.Tension = 0.3333333f;
  VectorGradient1->Look.Color = GradientColor;
  VectorGradient1->SetParent(SynthPanel);

  PanWheelLabel = new TQuickLabel(this);
  PanWheelLabel->Name = "PanWheelLabel";
  PanWheelLabel->SetBounds(5, 16, 87, 22);
  SetupCaptionLabel(PanWheelLabel, false);
  PanWheelLabel->SetCaption("Balance");

  VolWheelLabel = new TQuickLabel(this);
  VolWheelLabel->Name = "VolWheelLabel";
  VolWheelLabel->SetBounds(134, 16, 83, 22);
  SetupCaptionLabel(VolWheelLabel, false);
  VolWheelLabel->SetCaption("Volume");

  PanLabel = new TQuickLabel(this);
  PanLabel->Name = "PanLabel";
  PanLabel->SetBounds(18, 110, 58, 24);
  SetupCaptionLabel(PanLabel, true);
  PanLabel->SetCaption("BALANCE");

  VolLabel = new TQuickLabel(this);
  VolLabel->Name = "VolLabel";
  VolLabel->SetBounds(128, 110, 96, 24);
  SetupCaptionLabel(VolLabel, true);
  VolLabel->SetCaption("VOLUME");

  PanWheel = new TVectorWheel(this);
  PanWheel->Name = "PanWheel";
  PanWheel->SetBounds(20, 48, 56, 56);
  // The tag is the parameter index: FormCreate files the knob under it, and the event handlers
  // pass it on as Index.
  PanWheel->Tag = 0;
  PanWheel->Hint = "|^b^aBalance";
  SetupWheel(PanWheel);
  PanWheel->SetOptions(knob::wwAutoSize | knob::wwCentered | knob::wwPause | knob::wwSmoothing);
  PanWheel->SetMoveSpeed(8);
  // Range and starting value match the balance entry of kParamKnobs and the initial ParamValue in
  // the effect core. BalanceText divides by 128, so a different range needs a change there as
  // well.
  PanWheel->SetMin(-128);
  PanWheel->SetMax(128);
  PanWheel->SetDefaultValue(0);
  PanWheel->SetValue(0);
  PanWheel->SetFillColor(15621250);
  PanWheel->SetFillPressedColor(16732787);

  VolWheel = new TVectorWheel(this);
  VolWheel->Name = "VolWheel";
  VolWheel->SetBounds(148, 48, 56, 56);
  VolWheel->Tag = 1;
  VolWheel->Hint = "|^b^aVolume";
  SetupWheel(VolWheel);
  VolWheel->SetOptions(knob::wwAutoSize | knob::wwPause | knob::wwSmoothing);
  VolWheel->SetMoveSpeed(10);
  VolWheel->SetMin(0);
  VolWheel->SetMax(320);
  VolWheel->SetValue(256);
  VolWheel->SetDefaultValue(256);
  VolWheel->SetFillColor(16763982);
  VolWheel->SetFillPressedColor(14592064);

  PeakMeter = new TWAVVolumeter(this);
  PeakMeter->SetLoading(true);
  PeakMeter->Name = "PeakMeter";
  PeakMeter->SetBounds(89, 16, 46, MeterDesignHeight);
  PeakMeter->Tag = -1;
  PeakMeter->Meter().Options = wvFullImage;
  PeakMeter->SetOrientation(trVertical);
  PeakMeter->Meter().Snap = 1;
  // The same full scale of 65536 that MeterScaleOf uses to place 0 dB; the two have to agree for
  // the levels to fit.
  PeakMeter->SetMax(65536);
  PeakMeter->Meter().DecaySpeed = 65536;
  PeakMeter->Meter().ClipDuration = 20;
  PeakMeter->Meter().HoldDuration = 120;
  PeakMeter->OnPaint = vcl::TNotifyEvent::Bind<&TSynthEditorForm::PeakMeterPaint>(this);
  PeakMeter->SetParent(SynthPanel);

  // The stored values are in place: every component finishes loading, the form last.
  for (int32_t I = 0; I < ComponentCount(); ++I) Components(I)->Loaded();
  Loaded();
}

// ValueCaption selects the font of the two labels whose text UpdateCaption rewrites; the fixed
// titles pass false.
void TSynthEditorForm::SetupCaptionLabel(TQuickLabel* Label, bool ValueCaption) {
  Label->SetLoading(true);
  Label->Tag = -1;
  Label->SetAlignment(taCenter);
  Label->SetOptions(CaptionOptions);
  TQuickFont& Font = Label->QuickFont();
  if (ValueCaption) {
    Font.SetName("OpenSans-CondLight");
    Font.SetHeight(14.0f);
    Font.SetAspect(1.0f);
    Font.SetWeight(0.5f);
    Font.SetSharpness(1.0f);
    Font.XSpacing = 0.5;
    Font.YSpacing = 1.0;
    Font.MaxXSpacing = 8.0;
    Font.SetColor(Grey);
  } else {
    Font.SetName("P_DigitWheel");
    Font.SetColor(MediumGrey);
  }
  Label->SetEnabled(false);
  Label->SetParent(SynthPanel);
}

// What both knobs share.
void TSynthEditorForm::SetupWheel(TVectorWheel* Wheel) {
  Wheel->SetLoading(true);
  Wheel->SetSlowMotionDiv(4);
  Wheel->SetHotSideX(3);
  Wheel->SetHotSideY(3);
  // The module is ensured here already, because the knobs are built before FormCreate runs. Its
  // menu is not this form's own, which is why the destructor has to close it.
  Wheel->SetPopupMenu(EnsureSynthResModule()->WheelMenu);
  Wheel->OnMouseMove = vcl::TMouseMoveEvent::Bind<&TSynthEditorForm::PanWheelMouseMove>(this);
  // Both knobs share these two handlers, which tell them apart by the sender's Tag.
  Wheel->OnChange = vcl::TNotifyEvent::Bind<&TSynthEditorForm::CutoffWheelChange>(this);
  Wheel->SetRulerSmallSteps(0);
  Wheel->SetRailColor(KnobRailColor);
  Wheel->SetRailRingColor(knob::NoColor);
  Wheel->SetStartAngle(KnobAngle);
  Wheel->SetEndAngle(KnobAngle);
  Wheel->SetRailStyle(knob::VWR_FlatGauge);
  Wheel->SetCapStyle(knob::VWC_SoftBump2);
  Wheel->SetGearStyle(knob::VWG_Dented);
  Wheel->SetGearTexture(knob::VWGT_SmoothGlossy);
  Wheel->SetPointerStyle(knob::VWP_LongLine);
  Wheel->SetGearColor(KnobGearColor);
  Wheel->SetCapColor(KnobCapColor);
  Wheel->SetGearSize(0.9f);
  Wheel->SetCapSize(0.85f);
  Wheel->SetGearShadowSize(0.2f);
  Wheel->SetCapShadowSize(-1.0f);
  Wheel->SetDentSize(0.07f);
  Wheel->SetDentGap(-0.3f);
  Wheel->SetDentCount(5);
  Wheel->SetFXWhen(knob::TFXWhen::FX_OnOver);
  Wheel->PreciseHitTest = true;
  Wheel->SetParent(SynthPanel);
}

// The form is not scaled by the platform: its controls follow the main display metrics.
void TSynthEditorForm::ScaleToMainMetrics() { ApplyDisplayMetrics(this); }

// ---- events ---------------------------------------------------------------------------------------

void TSynthEditorForm::FormCreate(vcl::TObject*) {
  EnsureSynthResModule();
  ScaleFont = std::make_unique<TQuickFont>();
  ScaleFont->SetName("Arial");
  ScaleFont->SetHeight(9);
  // The new flag is added to those already set, so the others survive.
  ScaleFont->SetFontFlags(ScaleFont->FontFlags() | 0x100);

  // When the canvas has no metrics, a default object takes their place; binding to a const
  // reference keeps it alive until the function ends.
  const TDispMetrics& M = QuickCanvas().DispMetrics ? *QuickCanvas().DispMetrics : TDispMetrics();
  const editor::TMeterScale Scale = editor::MeterScaleOf(PeakMeter->Height(), M.Scaled(3));
  DbPixels = Scale.DbPixels;
  ScaleHeight = Scale.ScaleHeight;
  ZeroDbPixels = Scale.ZeroDbPixels;
  Minus6Row = Scale.Minus6Row;
  ZeroDbValue = Scale.ZeroDbValue;

  for (int32_t I = 0; I < SynthPanel->ControlCount(); ++I) {
    vcl::TControl* Control = SynthPanel->Controls(I);
    auto* Selector = dynamic_cast<TCustomSelector*>(Control);
    // The tag test keeps the index within 0..1, so a selector tagged -1 is passed over.
    if (Selector && Control->Tag >= 0 && Control->Tag < 2) Knobs[Control->Tag] = Selector;
  }
  SetPaintHost(SynthPanel, true);
}

// Without a plug-in the event is dropped. The host hears of the change first, then the plug-in
// takes the value. It is in the knob's own units, hence no pfNormalized among the flags.
void TSynthEditorForm::CutoffWheelChange(vcl::TObject* Sender) {
  auto* Knob = dynamic_cast<TCustomSelector*>(Sender);
  if (!Knob || !Plug) return;
  const int32_t Index = static_cast<int32_t>(Knob->Tag);
  const int32_t Value = Knob->Value();
  Plug->Host->Table->ParameterChanged(Plug->Host, Plug->HostTag, Index, Value);
  Plug->AccessParameter(Index, Value, pfSet | pfFromEditor | pfUpdateEditor);
}

// Refreshes the texts only and changes no parameter. The hint needs the plug-in, but the caption
// is updated without one too.
void TSynthEditorForm::PanWheelMouseMove(vcl::TObject* Sender, vcl::TShiftState, int32_t, int32_t) {
  auto* Knob = dynamic_cast<TCustomSelector*>(Sender);
  if (!Knob) return;
  const int32_t Index = static_cast<int32_t>(Knob->Tag);
  const int32_t Value = Knob->Value();
  if (Plug) {
    if (Index == 0) Plug->ShowHintText("Balance " + editor::BalanceText(Value));
    else if (Index == 1) Plug->ShowHintText("Volume " + editor::VolumeText(Value));
  }
  UpdateCaption(Index, Value);
}

void TSynthEditorForm::UpdateCaption(int32_t Index, int32_t Value) {
  if (Index == 0) PanLabel->SetCaption(editor::BalanceText(Value));
  else if (Index == 1) VolLabel->SetCaption(editor::VolumeText(Value));
}

// Writes the caption itself, since CutoffWheelChange does not touch it. The caption follows even
// when no knob is filed under Index.
void TSynthEditorForm::ShowParameter(int32_t Index, int32_t Value) {
  if (TCustomSelector* Selector = Knob(Index)) Selector->SetValue(Value);
  UpdateCaption(Index, Value);
}

void TSynthEditorForm::FeedMeter() {
  if (!Plug) return;
  // Rebuilt from the values FormCreate stored. Minus6Row is left out because MeterValueOfPeak does
  // not read it.
  editor::TMeterScale Scale;
  Scale.DbPixels = DbPixels;
  Scale.ScaleHeight = ScaleHeight;
  Scale.ZeroDbPixels = ZeroDbPixels;
  Scale.ZeroDbValue = ZeroDbValue;
  for (int32_t Channel = 0; Channel < 2; ++Channel) {
    // Reading and marking as taken are one atomic step, so a peak that Render stores in between
    // cannot be wiped unseen. If no block has been rendered since the last call, this returns -1,
    // which MeterValueOfPeak turns into 0. Render overwrites the word, so the value is that of the
    // latest block.
    const float Peak = Plug->Effect.Peak[Channel].exchange(-1.0f, std::memory_order_relaxed);
    PeakMeter->SetLevel(Channel, static_cast<float>(editor::MeterValueOfPeak(Peak, Scale)));
  }
  // Comes after both channels have their new level, so that one tick serves the pair.
  PeakMeter->Tick();
}

// ---- the meter's paint ----------------------------------------------------------------------------

void TSynthEditorForm::PeakMeterPaint(vcl::TObject*) {
  TDIB* DIB = PeakMeter->QuickCanvas().DIB;
  if (!DIB) return;
  // A static fallback lets the reference bind straight to either object, without copying metrics
  // on each paint.
  static const TDispMetrics Unscaled;
  const TDispMetrics& M = PeakMeter->QuickCanvas().DispMetrics ? *PeakMeter->QuickCanvas().DispMetrics : Unscaled;
  const int32_t W = PeakMeter->Width(), H = PeakMeter->Height();
  const int32_t S = M.Scaled(1);

  DIB->FillRect(vcl::Rect(0, 0, W, H), 0xFF000000u, 256);
  // Inset by one scaled pixel on every side, which leaves the black fill showing as a frame.
  DIB->FillGradientV(vcl::Rect(S, S, W - S, H - S), MeterBackTop, 0, 256, MeterBackBottom);
  int32_t Row0 = 0;
  // Has to run before the channels: it sets Row0 and Minus6Row, where the bars change colour, and
  // the bars are then painted over the marks.
  PaintMeterScale(*DIB, M, W, Row0);
  for (int32_t Channel = 0; Channel < 2; ++Channel) PaintMeterChannel(*DIB, M, Channel, Row0);
}

// The decibel marks (+3 dB down to -39 dB) with their labels where there is room; sets Row0 (the
// row above the 0 dB mark) and Minus6Row.
void TSynthEditorForm::PaintMeterScale(TDIB& DIB, const TDispMetrics& M, int32_t W, int32_t& Row0) {
  const int32_t H = PeakMeter->Height();
  const int32_t Inset = RoundEven(0.2 * W);
  const int32_t Centre = W / 2;
  const int32_t LabelOffset = RoundEven(PanWheelLabel->QuickFont().Height() * 0.25 * 0.5) + M.Scaled(1);
  bool Labelled = false;
  int32_t LastLabelRow = 0;
  int32_t PreviousRow = 0;
  for (int32_t Mark = FirstMark; Mark <= LastMark; ++Mark) {
    // The row is worked out at design size and scaled afterwards. For a ScaleHeight of 112, the 0
    // dB mark falls on row 17 and the -6 dB mark on row 34 before scaling.
    const int32_t Row = M.Scaled(static_cast<float>(editor::ScaleMarkRow(Mark, ScaleHeight)));
    // The +3 dB mark never gets a label. After the first label, a mark needs more than 8 scaled
    // pixels below the last labelled row, so crowded marks stay bare.
    if (Mark >= 0 && (!Labelled || Row > LastLabelRow + M.Scaled(8))) {
      const int32_t Gap = Row - (PreviousRow + 1);
      const int32_t Largest = Mark < 4 ? M.Scaled(12) : M.Scaled(10);
      // Half the gap to the mark above, kept between 9 and 12 for marks 0 to 3 and between 9 and
      // 10 below them. Unscaled, a gap of 20 gives 10 and a gap of 8 gives 9. The outer clamp
      // keeps the font height at 1 or more.
      const int32_t Height = std::clamp(std::min(std::max(M.Scaled(9), RoundEven(Gap * 0.5)), Largest), 1, 1000);
      ScaleFont->SetHeight(static_cast<float>(Height));
      // Labels show the distance below 0 dB without a sign, so mark 4 reads 12. The text is plain
      // digits, which can be widened one character at a time.
      const std::string Digits = std::to_string(3 * Mark);
      const std::u16string Text(Digits.begin(), Digits.end());
      vcl::TRect R = vcl::Rect(M.Scaled(0.5f), Row + LabelOffset, W, H);
      DrawText(&DIB, ScaleFont.get(), Text, Mark == 0 ? 184 : 120, 0xFFFFFFFFu, 10, R);
      Labelled = true;
      LastLabelRow = Row;
    }
    if (Mark == 0) Row0 = Row - M.Scaled(1);
    if (Mark == 2) Minus6Row = Row;
    // Each mark brightens the background under two short lines, one per channel.
    const uint32_t Lit = Mark == 0 ? 0x80C0C0C0u : 0x80919191u;
    DIB.ShiftColors(vcl::Rect(Inset, Row, Centre - Inset, Row + 1), Lit, 0x80808080u);
    DIB.ShiftColors(vcl::Rect(Centre + Inset, Row, W - Inset, Row + 1), Lit, 0x80808080u);
    PreviousRow = Row;
  }
}

// One channel's column: the peak-hold mark, then the bar, green below -6 dB, orange up to 0 dB
// and red above.
void TSynthEditorForm::PaintMeterChannel(TDIB& DIB, const TDispMetrics& M, int32_t Channel, int32_t Row0) {
  const TVolumeterMeter& Meter = PeakMeter->Meter();
  const int32_t W = PeakMeter->Width(), H = PeakMeter->Height();
  const int32_t S = M.Scaled(1);
  const int32_t Half = (W - S) / 2;
  // For width 46 at scale 1, Half is 22: channel 0 spans 4..18, moved by one below to 5..19, and
  // channel 1 spans 27..41. Both columns are then 14 wide and 5 from their outer edge.
  int32_t Left = (Half + S) * Channel + M.Scaled(3) + M.Scaled(1);
  int32_t Right = (Channel + 1) * Half + Channel * S - M.Scaled(3) - M.Scaled(1);
  if (Channel == 0) {
    Left += M.Scaled(1);
    Right += M.Scaled(1);
  }
  const int32_t Bottom = H - M.Scaled(2);

  const float Display = Meter.DisplayPos[Channel];
  const float Hold = Meter.HoldPos[Channel];
  // Adding almost a half before rounding works as a ceiling, so a partly covered row is left out:
  // 50.3 gives 51, and exactly 50 stays 50. The hold row below subtracts the same amount and so
  // works as a floor, with both 50.3 and 50.9 giving 50.
  int32_t BarTop = RoundEven(double(H) - Display + 0.4999999702);
  if (BarTop < 1) BarTop = 0;
  if (BarTop > H) BarTop = H;
  const int32_t HoldRow = RoundEven(double(H) - Hold - 0.4999999702);

  static constexpr int32_t Profile[4] = {0, 192, 192, 0};
  const double F = double(H) - Hold - HoldRow;
  // At most three rows from HoldRow down, so K stays in 0..2 and K + 1 within Profile. The mark
  // stops above the bar and is hidden once the bar reaches it.
  for (int32_t R = std::max(HoldRow, S); R <= std::min(BarTop - 1, HoldRow + 2); ++R) {
    const int32_t K = R - HoldRow;
    // The weight only decides whether a row is drawn; the alpha is the same for each. With F 0 the
    // weights are 192, 192 and 0, so two rows appear; with F 0.3 they are about 134, 192 and 58,
    // so all three do.
    if (RoundEven(Profile[K] * F + Profile[K + 1] * (1 - F)) > 0)
      DIB.FillRect(vcl::Rect(Left, R, Right, R + 1), MeterHoldColor, MeterHoldAlpha);
  }

  // Keeps the bar clear of the frame at the top, however high the level.
  BarTop = std::max(BarTop, 2 * S);
  // The colours are laid over one another, so the order matters: green over the whole bar, then
  // orange, then red. With BarTop 10, Row0 16 and Minus6Row 34, red covers 10 to 16, orange stays
  // visible from 16 to 34 and green from 34 down.
  DIB.FillRect(vcl::Rect(Left, BarTop, Right, Bottom), MeterGreen, 256);
  if (BarTop < Minus6Row) DIB.FillRect(vcl::Rect(Left, BarTop, Right, Minus6Row), MeterOrange, 256);
  if (BarTop < Row0) DIB.FillRect(vcl::Rect(Left, BarTop, Right, Row0), MeterRed, 256);
}
