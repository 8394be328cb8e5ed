// One editor knob (56 x 56 design pixels at scale 2, every layer through the knob painter) against
// the renderer-only knob of the renderer benchmark (rim ring, cap with a radial gradient, outline
// band, pointer line) drawn at the same scale into the same pixels, in the same run; and against
// its own renderer calls, recorded once and replayed straight into the renderer, which is what
// the knob's layers cost without the painter (the bound of the first ratio).
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "AggRenderer.h"
#include "BenchRatio.h"
#include "DIBmp.h"
#include "QuickDispMetrics.h"
#include "VectorWheelPaint.h"

namespace {

using namespace knob;

// Installed as the renderer factory before the measured bitmaps are made, and again after the
// recording. It must match the factory's signature and calling convention.
dovrender::IRenderer* DOV_RENDERER_CALL NewRenderer() { return dovagg::CreateRenderer(); }

// The look is fixed, so the timed paints, the recorded one and the compared one go through the
// same layers. Changing a field here changes both ratios.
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
  // The path runs ten times per sample on the bitmap's own renderer, so the scale must start from
  // identity: without the resets, a scale of 2 would become 4, then 8. The reset at the end leaves
  // no scale behind for the knob painter.
  r.ResetTransform();
  r.Scale(Scale, Scale);
  r.SetLineColor(0xFF202020);
  r.ResetPath();
  // The two ellipses run in opposite directions so their windings cancel inside the inner one.
  // What is left is a ring 27.5 - 23.3 = 4.2 units wide, or 8.4 pixels at scale 2.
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
  // The sine is subtracted because rows grow downwards, which makes the pointer aim up and to the
  // right. At 0.8 radians and length 18 it ends near (40.0, 14.6).
  r.LineTo(27.5 + 18 * std::cos(0.8), 27.5 - 18 * std::sin(0.8));
  r.SetLineColor(0xFFFFFFFF);
  r.SetLineWidth(2.4);
  r.DrawPath(dovrender::kDrawStroke);
  r.ResetTransform();
}

// Records the calls of a paint and replays them into another renderer. A ramp handed out is
// copied into the replay at the next call, when the painter has filled it.
class TRecorder final : public dovrender::IRenderer {
 public:
  // Calls run in the order they were recorded, and the list is left unchanged, so one recording
  // can be replayed any number of times. A ramp still pending after the last recorded call is not
  // replayed.
  void Replay(dovrender::IRenderer& R) const {
    for (const auto& Call : Calls_) Call(R);
  }
  // The recorder lives on main's stack and its list is needed after the scratch bitmap is gone, so
  // a release must leave it intact.
  void DOV_RENDERER_CALL Free() override {}
  // Deliberately not recorded: replaying it would point the target renderer at the scratch
  // bitmap's pixels, which no longer exist by then.
  void DOV_RENDERER_CALL Attach(uint8_t*, int32_t, int32_t, int32_t) override {}
  // Arguments are captured by value, here and in the methods below, because the closures run long
  // after the recorded call has returned.
  void DOV_RENDERER_CALL SetFillColor(uint32_t C) override { Add([=](auto& R) { R.SetFillColor(C); }); }
  void DOV_RENDERER_CALL SetLineColor(uint32_t C) override { Add([=](auto& R) { R.SetLineColor(C); }); }
  void DOV_RENDERER_CALL SetLineWidth(double W) override { Add([=](auto& R) { R.SetLineWidth(W); }); }
  void DOV_RENDERER_CALL SetLineJoin(int32_t J) override { Add([=](auto& R) { R.SetLineJoin(J); }); }
  void DOV_RENDERER_CALL ResetTransform() override { Add([](auto& R) { R.ResetTransform(); }); }
  void DOV_RENDERER_CALL Scale(double X, double Y) override { Add([=](auto& R) { R.Scale(X, Y); }); }
  void DOV_RENDERER_CALL Translate(double X, double Y) override { Add([=](auto& R) { R.Translate(X, Y); }); }
  void DOV_RENDERER_CALL ResetPath() override { Add([](auto& R) { R.ResetPath(); }); }
  void DOV_RENDERER_CALL MoveTo(double X, double Y) override { Add([=](auto& R) { R.MoveTo(X, Y); }); }
  void DOV_RENDERER_CALL LineTo(double X, double Y) override { Add([=](auto& R) { R.LineTo(X, Y); }); }
  void DOV_RENDERER_CALL QuadTo(double A, double B, double X, double Y) override {
    Add([=](auto& R) { R.QuadTo(A, B, X, Y); });
  }
  void DOV_RENDERER_CALL CubicTo(double A, double B, double C, double D, double X, double Y) override {
    Add([=](auto& R) { R.CubicTo(A, B, C, D, X, Y); });
  }
  void DOV_RENDERER_CALL AddEllipse(double X, double Y, double RX, double RY, int32_t Dir) override {
    Add([=](auto& R) { R.AddEllipse(X, Y, RX, RY, Dir); });
  }
  void DOV_RENDERER_CALL ClosePath() override { Add([](auto& R) { R.ClosePath(); }); }
  void DOV_RENDERER_CALL DrawPath(int32_t Mode) override { Add([=](auto& R) { R.DrawPath(Mode); }); }
  // One buffer serves every index, so an earlier ramp must be stored before the caller overwrites
  // it: asking for ramp 0 and then ramp 1 records 0 first. The index must not be negative, since a
  // negative value means that nothing is pending.
  int16_t* DOV_RENDERER_CALL GradientRamp(int32_t Index) override {
    FlushRamp();
    PendingIndex_ = Index;
    return Pending_.data();
  }
  void DOV_RENDERER_CALL SetLinearGradient(double X1, double Y1, double X2, double Y2, int32_t I) override {
    Add([=](auto& R) { R.SetLinearGradient(X1, Y1, X2, Y2, I); });
  }
  void DOV_RENDERER_CALL SetRadialGradient(double X, double Y, double Rad, int32_t A, int32_t B, double S,
                                           int32_t I) override {
    Add([=](auto& R) { R.SetRadialGradient(X, Y, Rad, A, B, S, I); });
  }
  void DOV_RENDERER_CALL SetClipBox(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override {
    Add([=](auto& R) { R.SetClipBox(X1, Y1, X2, Y2); });
  }
  // A query draws nothing, so it is not recorded and always answers 0.
  int32_t DOV_RENDERER_CALL HitTest(double, double, int32_t) override { return 0; }
  void DOV_RENDERER_CALL SetResolutionScale(double S) override { Add([=](auto& R) { R.SetResolutionScale(S); }); }
  void DOV_RENDERER_CALL SetStrokeBand(double O, double W) override { Add([=](auto& R) { R.SetStrokeBand(O, W); }); }

 private:
  using TRamp = std::array<int16_t, dovrender::kRampEntries * dovrender::kRampChannels>;
  // Flushing first puts a filled ramp ahead of the call that may use it. Every recorded call has
  // to come through here, or the replay would draw with the ramp of an earlier moment.
  template <class F> void Add(F&& Call) {
    FlushRamp();
    Calls_.emplace_back(std::forward<F>(Call));
  }
  void FlushRamp() {
    if (PendingIndex_ < 0) return;
    const int32_t Index = PendingIndex_;
    // The closure owns a copy of the ramp, because the shared buffer is reused for the next one.
    const TRamp Ramp = Pending_;
    PendingIndex_ = -1;
    Calls_.emplace_back([=](dovrender::IRenderer& R) {
      // A renderer that returns no ramp buffer is skipped. The copy runs on each replay, so it
      // counts in the timed cost, just as filling the ramp does for the painter.
      if (int16_t* Into = R.GradientRamp(Index)) std::copy(Ramp.begin(), Ramp.end(), Into);
    });
  }
  std::vector<std::function<void(dovrender::IRenderer&)>> Calls_;
  TRamp Pending_{};
  // -1 means that no ramp is waiting to be stored.
  int32_t PendingIndex_ = -1;
};

// The factory takes no arguments, so the recorder reaches it through this pointer. It owns nothing
// and must be set before the recording factory is installed.
TRecorder* Recording = nullptr;
dovrender::IRenderer* DOV_RENDERER_CALL RecordingRenderer() { return Recording; }

}  // namespace

int main() {
  SetDIBRendererFactory(&NewRenderer);
  TDispMetrics M;
  // 192 pixels per inch is twice the usual 96, so 56 design pixels become 112. The bound is drawn
  // with a scale of 2 to match: its 55-unit rim covers 110 of them.
  M.SetPPI(192, 192);
  const int32_t S = M.Scaled(56);
  TDIB Dib(S, S, 32, true);
  const TVectorWheelStyle Style = EditorStyle();
  TVectorWheelState State;
  State.Max = 320;
  State.Value = 200;
  // The position is the value as a share of the maximum, 0.625 here, and has to be changed
  // together with the two fields above.
  State.Position = 200.0 / 320;
  State.Pauses = {256};
  State.Options = wwPause | wwSmoothing;
  dovrender::IRenderer* R = Dib.Renderer();
  if (!R) return 1;
  // Both sides repeat their work equally often, so the count cancels out of the ratio.
  const int Inner = 10;
  double Knob = 1e30, Bound = 1e30;
  for (int Round = 0; Round < 30; ++Round) {
    // The sides take turns within each round and keep their fastest time, so a slow spell of the
    // machine does not weigh on one side alone.
    Knob = std::min(Knob, vpbench::MinSeconds([&] {
      for (int I = 0; I < Inner; ++I) PaintVectorWheel(Dib, {0, 0, S, S}, M, Style, State);
    }, 10));
    Bound = std::min(Bound, vpbench::MinSeconds([&] {
      for (int I = 0; I < Inner; ++I) RendererKnob(*R, 2);
    }, 10));
  }
  vpbench::Report("Controls/editor_knob_56x56_x2/vs_renderer_knob", Knob / Bound, vpbench::Goal::AtMost, 2.0);

  // The same knob's renderer calls, recorded through a bitmap whose renderer is the recorder.
  TRecorder Recorder;
  Recording = &Recorder;
  // The factory is switched before the scratch bitmap is created, so that its renderer is the
  // recorder. The block ends that bitmap's life while the recorder still exists.
  SetDIBRendererFactory(&RecordingRenderer);
  {
    TDIB Scratch(S, S, 32, true);
    PaintVectorWheel(Scratch, {0, 0, S, S}, M, Style, State);
  }
  // Put back before the next two bitmaps are made, since they need renderers that really draw.
  SetDIBRendererFactory(&NewRenderer);
  // The replay paints the knob's pixels.
  TDIB Painted(S, S, 32, true), Replayed(S, S, 32, true);
  // Both bitmaps start from the same cleared pixels, so the comparison also covers those the knob
  // leaves untouched.
  Painted.FillRect({0, 0, S, S}, 0, 256);
  Replayed.FillRect({0, 0, S, S}, 0, 256);
  PaintVectorWheel(Painted, {0, 0, S, S}, M, Style, State);
  if (dovrender::IRenderer* Into = Replayed.Renderer()) Recorder.Replay(*Into);
  // Rows are compared one at a time over their 4 * 112 = 448 pixel bytes, which keeps any padding
  // at the row ends out of it. A difference ends the run before the second ratio is reported, as
  // the replay would then not be the same work.
  for (int32_t Y = 0; Y < S; ++Y)
    if (std::memcmp(Painted.GetBits() + static_cast<intptr_t>(Y) * Painted.WidthBytes(),
                    Replayed.GetBits() + static_cast<intptr_t>(Y) * Replayed.WidthBytes(), 4 * static_cast<size_t>(S)) != 0)
      return 1;
  double Calls = 1e30;
  // The painter is timed afresh, so that both halves of the second ratio come from the same
  // rounds.
  Knob = 1e30;
  for (int Round = 0; Round < 30; ++Round) {
    Knob = std::min(Knob, vpbench::MinSeconds([&] {
      for (int I = 0; I < Inner; ++I) PaintVectorWheel(Dib, {0, 0, S, S}, M, Style, State);
    }, 10));
    Calls = std::min(Calls, vpbench::MinSeconds([&] {
      // The replay draws through the renderer of the bitmap the painter uses, so both sides touch
      // the same pixels.
      for (int I = 0; I < Inner; ++I) Recorder.Replay(*R);
    }, 10));
  }
  // The painter's own work may add at most 15 percent to the cost of its renderer calls.
  vpbench::Report("Controls/editor_knob_56x56_x2/vs_own_renderer_calls", Knob / Calls, vpbench::Goal::AtMost, 1.15);
  return 0;
}
