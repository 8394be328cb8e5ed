// A renderer for the frame tests that draws nothing and records what it is asked: path
// operations, joins, paint colours and the transformation (scales and translations composed).
// Install with UseRecordingRenderer(); the bitmap's renderer is then Recording().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DIBmp.h"
#include "DovRenderer.h"

namespace btnframes_test {

struct TPathOp {
  char Kind;                 // 'M' move, 'L' line, 'Q' quadratic, 'C' cubic, 'E' ellipse, 'Z' close
  std::vector<double> Args;  // as passed: points in x, y order
};

class TRecordingRenderer final : public dovrender::IRenderer {
 public:
  static inline TRecordingRenderer* Last = nullptr;

  std::vector<TPathOp> Path;
  std::vector<int32_t> Joins;
  std::vector<int32_t> Draws;
  int32_t FillColorCalls = 0, LineColorCalls = 0;
  double ScaleX = 1, ScaleY = 1, MoveX = 0, MoveY = 0;  // point -> point * scale + move
  int16_t Ramps[2][dovrender::kRampEntries * dovrender::kRampChannels] = {};

  TRecordingRenderer() { Last = this; }
  void DOV_RENDERER_CALL Free() override {
    if (Last == this) Last = nullptr;
    delete this;
  }
  void DOV_RENDERER_CALL Attach(uint8_t*, int32_t, int32_t, int32_t) override {}
  void DOV_RENDERER_CALL SetFillColor(uint32_t) override { ++FillColorCalls; }
  void DOV_RENDERER_CALL SetLineColor(uint32_t) override { ++LineColorCalls; }
  void DOV_RENDERER_CALL SetLineWidth(double) override {}
  void DOV_RENDERER_CALL SetLineJoin(int32_t Join) override { Joins.push_back(Join); }
  void DOV_RENDERER_CALL ResetTransform() override { ScaleX = ScaleY = 1, MoveX = MoveY = 0; }
  void DOV_RENDERER_CALL Scale(double X, double Y) override {
    ScaleX *= X, ScaleY *= Y, MoveX *= X, MoveY *= Y;
  }
  void DOV_RENDERER_CALL Translate(double X, double Y) override { MoveX += X, MoveY += Y; }
  void DOV_RENDERER_CALL ResetPath() override { Path.clear(); }
  void DOV_RENDERER_CALL MoveTo(double X, double Y) override { Path.push_back({'M', {X, Y}}); }
  void DOV_RENDERER_CALL LineTo(double X, double Y) override { Path.push_back({'L', {X, Y}}); }
  void DOV_RENDERER_CALL QuadTo(double CX, double CY, double X, double Y) override {
    Path.push_back({'Q', {CX, CY, X, Y}});
  }
  void DOV_RENDERER_CALL CubicTo(double C1X, double C1Y, double C2X, double C2Y, double X, double Y) override {
    Path.push_back({'C', {C1X, C1Y, C2X, C2Y, X, Y}});
  }
  void DOV_RENDERER_CALL AddEllipse(double CX, double CY, double RX, double RY, int32_t D) override {
    Path.push_back({'E', {CX, CY, RX, RY, static_cast<double>(D)}});
  }
  void DOV_RENDERER_CALL ClosePath() override { Path.push_back({'Z', {}}); }
  void DOV_RENDERER_CALL DrawPath(int32_t Mode) override { Draws.push_back(Mode); }
  int16_t* DOV_RENDERER_CALL GradientRamp(int32_t Index) override { return Ramps[Index ? 1 : 0]; }
  void DOV_RENDERER_CALL SetLinearGradient(double, double, double, double, int32_t) override {}
  void DOV_RENDERER_CALL SetRadialGradient(double, double, double, int32_t, int32_t, double, int32_t) override {}
  void DOV_RENDERER_CALL SetClipBox(int32_t, int32_t, int32_t, int32_t) override {}
  int32_t DOV_RENDERER_CALL HitTest(double, double, int32_t) override { return 0; }
  void DOV_RENDERER_CALL SetResolutionScale(double) override {}
  void DOV_RENDERER_CALL SetStrokeBand(double, double) override {}

  // The path's operation letters, e.g. "MLLLZ".
  std::string Kinds() const {
    std::string S;
    for (const TPathOp& Op : Path) S += Op.Kind;
    return S;
  }
};

inline dovrender::IRenderer* DOV_RENDERER_CALL NewRecordingRenderer() { return new TRecordingRenderer; }
inline void UseRecordingRenderer() { SetDIBRendererFactory(NewRecordingRenderer); }
// The renderer of a bitmap made while the recording factory is installed.
inline TRecordingRenderer& Recording(TDIB& DIB) { return *static_cast<TRecordingRenderer*>(DIB.Renderer()); }

}  // namespace btnframes_test
