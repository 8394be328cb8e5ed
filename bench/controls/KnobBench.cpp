// One editor knob (56 x 56 design pixels at scale 2, every layer through the knob painter) against
// the renderer-only knob of the renderer benchmark (rim ring, cap with a radial gradient, outline
// band, pointer line) drawn at the same scale into the same pixels, in the same run.
#include <cmath>
#include <cstdint>
#include <vector>

#include "AggRenderer.h"
#include "BenchRatio.h"
#include "DIBmp.h"
#include "QuickDispMetrics.h"
#include "VectorWheelPaint.h"

namespace {

using namespace knob;

dovrender::IRenderer* DOV_RENDERER_CALL NewRenderer() { return dovagg::CreateRenderer(); }

TVectorWheelStyle EditorStyle() {
  TVectorWheelStyle S;
  S.Angles = {1.5 * Pi, 1.5 * Pi};
  S.RailStyle = VWR_FlatGauge;
  S.CapStyle = VWC_SoftBump2;
  S.GearStyle = VWG_Dented;
  S.GearTexture = VWGT_SmoothGlossy;
  S.PointerStyle = VWP_LongLine;
  S.FillColor = 16763982;
  S.FillPressedColor = 14592064;
  S.RailColor = 3683374;
  S.GearColor = 0xFF4D483F;
  S.CapColor = 6973282;
  S.CapSize = 0.85f;
  S.GearShadowSize = 0.2f;
  S.CapShadowSize = -1.0f;
  S.DentSize = 0.07f;
  S.DentGap = -0.3f;
  S.DentCount = 5;
  return S;
}

// The renderer benchmark's knob path sequence, scaled by the transformation.
void RendererKnob(dovrender::IRenderer& r, double Scale) {
  r.ResetTransform();
  r.Scale(Scale, Scale);
  r.SetLineColor(0xFF202020);
  r.ResetPath();
  r.AddEllipse(27.5, 27.5, 27.5, 27.5, dovrender::kEllipseClockwise);
  r.AddEllipse(27.5, 27.5, 23.3, 23.3, dovrender::kEllipseCounterClockwise);
  r.DrawPath(dovrender::kDrawFillWithLine);
  r.ResetPath();
  r.AddEllipse(27.5, 27.5, 22, 22, dovrender::kEllipseClockwise);
  r.SetRadialGradient(22, 20, 30, 0, 0, 1, dovrender::kFillPaint);
  r.SetLineColor(0xC0000000);
  r.SetStrokeBand(0.7, 1.4);
  r.DrawPath(dovrender::kDrawFillThenStroke);
  r.ResetPath();
  r.MoveTo(27.5, 27.5);
  r.LineTo(27.5 + 18 * std::cos(0.8), 27.5 - 18 * std::sin(0.8));
  r.SetLineColor(0xFFFFFFFF);
  r.SetLineWidth(2.4);
  r.DrawPath(dovrender::kDrawStroke);
  r.ResetTransform();
}

}  // namespace

int main() {
  SetDIBRendererFactory(&NewRenderer);
  TDispMetrics M;
  M.SetPPI(192, 192);
  const int32_t S = M.Scaled(56);
  TDIB Dib(S, S, 32, true);
  const TVectorWheelStyle Style = EditorStyle();
  TVectorWheelState State;
  State.Max = 320;
  State.Value = 200;
  State.Position = 200.0 / 320;
  State.Pauses = {256};
  State.Options = wwPause | wwSmoothing;
  dovrender::IRenderer* R = Dib.Renderer();
  if (!R) return 1;
  const int Inner = 10;
  double Knob = 1e30, Bound = 1e30;
  for (int Round = 0; Round < 30; ++Round) {
    Knob = std::min(Knob, vpbench::MinSeconds([&] {
      for (int I = 0; I < Inner; ++I) PaintVectorWheel(Dib, {0, 0, S, S}, M, Style, State);
    }, 10));
    Bound = std::min(Bound, vpbench::MinSeconds([&] {
      for (int I = 0; I < Inner; ++I) RendererKnob(*R, 2);
    }, 10));
  }
  vpbench::Report("Controls/editor_knob_56x56_x2/vs_renderer_knob", Knob / Bound, vpbench::Goal::AtMost, 2.0);
  return 0;
}
