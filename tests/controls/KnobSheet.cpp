// Knob sheet layout: a cell per knob, 72 design pixels apart, on the editor's panel colour.
#include "KnobSheet.h"

#include <cmath>

#include "QuickDispMetrics.h"

namespace knobsheet {

using namespace knob;

namespace {

// A knob is centred in its cell: one of 56 leaves (72 - 56) / 2 = 8 design pixels on each side,
// one of 48 leaves 12.
constexpr int32_t Cell = 72;
constexpr int32_t Columns = 12;
constexpr uint32_t Background = 0xFF464C50;  // $AARRGGBB of the bitmap

void DrawCell(TDIB& Dib, const TDispMetrics& M, int32_t Column, int32_t Row, int32_t Size,
              const TVectorWheelStyle& Style, const TVectorWheelState& State) {
  // Position and size are scaled apart, and the far edges are X + S and Y + S, so knobs of one
  // Size cover the same number of pixels in each column; scaling both edges could round them
  // differently.
  const int32_t X = M.Scaled(static_cast<float>(Column * Cell + (Cell - Size) / 2));
  const int32_t Y = M.Scaled(static_cast<float>(Row * Cell + (Cell - Size) / 2));
  const int32_t S = M.Scaled(static_cast<float>(Size));
  PaintVectorWheel(Dib, {X, Y, X + S, Y + S}, M, Style, State);
}

// The generic look the style rows vary one property of: the editor's knob at three quarters.
TVectorWheelStyle RowBase() { return EditorKnobStyle(false); }

}  // namespace

TVectorWheelStyle EditorKnobStyle(bool Volume) {
  TVectorWheelStyle S;
  S.Angles = {1.5 * Pi, 1.5 * Pi};
  S.RailStyle = VWR_FlatGauge;
  S.CapStyle = VWC_SoftBump2;
  S.GearStyle = VWG_Dented;
  S.GearTexture = VWGT_SmoothGlossy;
  S.PointerStyle = VWP_LongLine;
  S.FillColor = Volume ? 16763982 : 15621250;
  S.FillPressedColor = Volume ? 14592064 : 16732787;
  S.RailColor = 3683374;
  S.GearColor = 0xFF4D483F;
  S.CapColor = 6973282;
  // Derived from RailColor, which therefore has to be set first; the OR makes the alpha byte
  // opaque.
  S.GearOutColor = Shade(S.RailColor, ShadeAmount(S.RailColor, -80)) | 0xFF000000u;
  S.GearSize = 0.9f;
  S.CapSize = 0.85f;
  S.GearShadowSize = 0.2f;
  S.CapShadowSize = -1.0f;
  S.DentSize = 0.07f;
  S.DentGap = -0.3f;
  S.DentCount = 5;
  S.Ruler = BuildRuler(8, 0, 0);
  return S;
}

TVectorWheelState EditorKnobState(bool Volume, int32_t Value) {
  TVectorWheelState St;
  St.Min = Volume ? 0 : -128;
  St.Max = Volume ? 320 : 128;
  St.Value = Value;
  // The cast prevents an integer division: 64 on the balance knob gives (64 + 128) / 256 = 0.75.
  // Nothing clamps here, so a Value outside Min..Max gives a Position outside 0..1.
  St.Position = static_cast<double>(Value - St.Min) / (St.Max - St.Min);
  St.Options = wwAutoSize | wwPause | wwSmoothing | (Volume ? 0u : uint32_t{wwCentered});
  St.Pauses = {Volume ? 256 : 0};
  return St;
}

std::unique_ptr<TDIB> RenderKnobSheet(float Scale) {
  TDispMetrics M;
  M.SetPPI(static_cast<int32_t>(std::lround(96 * Scale)), static_cast<int32_t>(std::lround(96 * Scale)));
  // The two editor rows, then the rows taken by the Each calls below: 1 + 1 + 1 + 2 + 1 + 1 = 7.
  // Another call needs a larger number, or its cells land below the bitmap.
  const int32_t Rows = 2 + 7;
  auto Dib = std::make_unique<TDIB>(M.Scaled(Columns * Cell), M.Scaled(Rows * Cell), 32, true);
  Dib->FillRect({0, 0, Dib->Width(), Dib->Height()}, Background, 256);

  // The editor's knobs: min, middle, max, pressed at three quarters, pointer-over on the pause.
  for (int Volume = 0; Volume < 2; ++Volume) {
    const TVectorWheelStyle Style = EditorKnobStyle(Volume != 0);
    const int32_t Min = Volume ? 0 : -128, Max = Volume ? 320 : 128, Mid = (Min + Max) / 2;
    // Balance gives -128, 0, 128, 64, 0 and volume 0, 160, 320, 240, 256. The balance knob's
    // middle is also its pause, so its second and fifth cells differ only in the glow.
    const int32_t Values[] = {Min, Mid, Max, Min + (Max - Min) * 3 / 4, Volume ? 256 : 0};
    for (int I = 0; I < 5; ++I) {
      TVectorWheelState St = EditorKnobState(Volume != 0, Values[I]);
      if (I == 3) {
        St.Pressed = true;
        St.GlowLevel = 1;
      }
      if (I == 4) St.GlowLevel = 1;  // the highlight on pointer-over
      DrawCell(*Dib, M, I, Volume, 56, Style, St);
    }
  }

  // One row per style enumeration, each cell changing one property of the base look.
  const TVectorWheelState Three = EditorKnobState(false, 64);
  int32_t Row = 2;
  // Style and state start afresh for each cell, so what Apply changes does not carry over to the
  // next one. Apply runs last and can override the angles too.
  auto Each = [&](int32_t Count, auto&& Apply) {
    for (int32_t I = 0; I < Count; ++I) {
      TVectorWheelStyle S = RowBase();
      S.Angles = AnglesForGap(1.0 / 7);
      TVectorWheelState St = Three;
      Apply(S, St, I);
      DrawCell(*Dib, M, I % Columns, Row + I / Columns, 48, S, St);
    }
    // Rounds up to whole rows: 23 cells take (23 + 11) / 12 = 2 rows, 11 cells take 1.
    Row += (Count + Columns - 1) / Columns;
  };
  Each(11, [](TVectorWheelStyle& S, TVectorWheelState&, int32_t I) {
    S.RailStyle = static_cast<TVectorWheelRailStyle>(I);
    S.Ruler = BuildRuler(8, 2, 0);
  });
  Each(4, [](TVectorWheelStyle& S, TVectorWheelState&, int32_t I) {
    S.GearStyle = static_cast<TVectorWheelGearStyle>(I);
    S.GearTexture = VWGT_Glossy;
  });
  Each(12, [](TVectorWheelStyle& S, TVectorWheelState&, int32_t I) {
    S.GearStyle = VWG_Cog;
    S.GearTexture = static_cast<TVectorWheelGearTexture>(I);
  });
  Each(23, [](TVectorWheelStyle& S, TVectorWheelState&, int32_t I) { S.CapStyle = static_cast<TVectorWheelCapStyle>(I); });
  Each(9, [](TVectorWheelStyle& S, TVectorWheelState& St, int32_t I) {
    S.PointerStyle = static_cast<TVectorWheelPointerStyle>(I);
    St.GlowLevel = 0.5f;
  });
  Each(6, [](TVectorWheelStyle& S, TVectorWheelState& St, int32_t I) {
    S.PauseStepStyle = static_cast<TVectorWheelPauseStepStyle>(I);
    St.Pauses = {-64, 0, 64};
    // Three was built for 64, so its Position of 0.75 still fits; a different value here would
    // need a new Position as well.
    St.Value = 64;
  });
  Dib->SetOpaque({0, 0, Dib->Width(), Dib->Height()});
  return Dib;
}

// Comparing floats exactly works because 1.0 and 1.5 have exact binary forms. A scale other than
// these two gets the x2 name.
std::string SheetFileName(float Scale) {
  return Scale == 1.0f ? "knobs-x1.png" : Scale == 1.5f ? "knobs-x1_5.png" : "knobs-x2.png";
}

}  // namespace knobsheet
