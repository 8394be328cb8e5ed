// DrawFrame: the calls it makes (a recording renderer) and the pixels it draws (the renderer
// library), for the outline contrast rule, the base colour choices, the content rectangle, the
// joins it leaves behind and frames too small for their rims.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "AggRenderer.h"
#include "BtnFrames.h"
#include "QuickDispMetrics.h"

using vcl::TRect;

namespace {

// ---- a renderer that records its calls ----------------------------------------------------------

struct TCall {
  std::string Op;
  // Colours and modes are stored as doubles too. A double holds 32-bit integers exactly, so they
  // can be compared without a tolerance.
  std::vector<double> Args;
};

// Stands in for the renderer and turns drawing calls into a list that tests can search. Free,
// Attach, SetClipBox, HitTest and SetResolutionScale leave no entry, so they do not disturb the
// expected sequences.
class TRecorder final : public dovrender::IRenderer {
 public:
  std::vector<TCall> Calls;
  // The buffers that GradientRamp hands out for the caller to fill. They are not reset between
  // tests, so entries are meaningful only for a path that really uses a gradient.
  int16_t Ramps[2][dovrender::kRampEntries * dovrender::kRampChannels] = {};

  // Does nothing, because the recorder is a global object and must survive the bitmaps that use
  // it.
  void DOV_RENDERER_CALL Free() override {}
  void DOV_RENDERER_CALL Attach(uint8_t*, int32_t, int32_t, int32_t) override {}
  void DOV_RENDERER_CALL SetFillColor(uint32_t C) override { Add("SetFillColor", {double(C)}); }
  void DOV_RENDERER_CALL SetLineColor(uint32_t C) override { Add("SetLineColor", {double(C)}); }
  void DOV_RENDERER_CALL SetLineWidth(double W) override { Add("SetLineWidth", {W}); }
  void DOV_RENDERER_CALL SetLineJoin(int32_t J) override { Add("SetLineJoin", {double(J)}); }
  void DOV_RENDERER_CALL ResetTransform() override { Add("ResetTransform", {}); }
  void DOV_RENDERER_CALL Scale(double X, double Y) override { Add("Scale", {X, Y}); }
  void DOV_RENDERER_CALL Translate(double X, double Y) override { Add("Translate", {X, Y}); }
  void DOV_RENDERER_CALL ResetPath() override { Add("ResetPath", {}); }
  void DOV_RENDERER_CALL MoveTo(double X, double Y) override { Add("MoveTo", {X, Y}); }
  void DOV_RENDERER_CALL LineTo(double X, double Y) override { Add("LineTo", {X, Y}); }
  void DOV_RENDERER_CALL QuadTo(double A, double B, double C, double D) override { Add("QuadTo", {A, B, C, D}); }
  void DOV_RENDERER_CALL CubicTo(double A, double B, double C, double D, double E, double F) override {
    Add("CubicTo", {A, B, C, D, E, F});
  }
  void DOV_RENDERER_CALL AddEllipse(double A, double B, double C, double D, int32_t E) override {
    Add("AddEllipse", {A, B, C, D, double(E)});
  }
  void DOV_RENDERER_CALL ClosePath() override { Add("ClosePath", {}); }
  // Also keeps the line paint's ramp entries 0 and 255 as they are when the path is drawn.
  void DOV_RENDERER_CALL DrawPath(int32_t Mode) override {
    // Resulting layout: argument 0 is the mode, 1 to 4 are the channels of the first ramp entry
    // and 5 to 8 those of the last. They are copied now because a later path may refill the same
    // buffer.
    std::vector<double> Args{double(Mode)};
    for (int Entry : {0, dovrender::kRampEntries - 1})
      for (int Ch = 0; Ch < dovrender::kRampChannels; ++Ch)
        Args.push_back(Ramps[0][Entry * dovrender::kRampChannels + Ch]);
    Add("DrawPath", std::move(Args));
  }
  // Index 0 is the line paint's ramp, which DrawPath records; any other index shares the second
  // buffer.
  int16_t* DOV_RENDERER_CALL GradientRamp(int32_t Index) override { return Ramps[Index == 0 ? 0 : 1]; }
  void DOV_RENDERER_CALL SetLinearGradient(double A, double B, double C, double D, int32_t I) override {
    Add("SetLinearGradient", {A, B, C, D, double(I)});
  }
  void DOV_RENDERER_CALL SetRadialGradient(double A, double B, double C, int32_t D, int32_t E, double F,
                                           int32_t I) override {
    Add("SetRadialGradient", {A, B, C, double(D), double(E), F, double(I)});
  }
  void DOV_RENDERER_CALL SetClipBox(int32_t, int32_t, int32_t, int32_t) override {}
  int32_t DOV_RENDERER_CALL HitTest(double, double, int32_t) override { return 0; }
  void DOV_RENDERER_CALL SetResolutionScale(double) override {}
  void DOV_RENDERER_CALL SetStrokeBand(double O, double W) override { Add("SetStrokeBand", {O, W}); }

  int Count(const std::string& Op) const {
    int N = 0;
    // The comparison yields 0 or 1, so the sum is the number of matches.
    for (const TCall& C : Calls) N += C.Op == Op;
    return N;
  }
  // The first call of Op (an empty call when there is none).
  TCall First(const std::string& Op) const {
    for (const TCall& C : Calls)
      if (C.Op == Op) return C;
    return {};
  }
  // Gives an empty call when Op was not recorded, so callers check Count before they index Args.
  TCall Last(const std::string& Op) const {
    TCall Found;
    for (const TCall& C : Calls)
      if (C.Op == Op) Found = C;
    return Found;
  }

 private:
  void Add(const char* Op, std::vector<double> Args) { Calls.push_back({Op, std::move(Args)}); }
};

// The factory below is a plain function with no context to carry, so the recorder it returns has
// to be global. All tests share it, which is why TRecorded clears the list.
TRecorder Recorder;
dovrender::IRenderer* DOV_RENDERER_CALL RecorderFactory() { return &Recorder; }
dovrender::IRenderer* DOV_RENDERER_CALL AggFactory() { return dovagg::CreateRenderer(); }

const TDispMetrics& Metrics96() {
  // Static, because Frame stores a pointer to it in geometries that outlive this call.
  static const TDispMetrics M;
  return M;
}

// Sets what most tests vary and leaves the other fields, such as Color2, Color3, Flash and the
// corners, at their defaults for the test to change.
TFrameGeometry Frame(uint8_t Style, float X1, float Y1, float X2, float Y2, uint32_t Color1,
                     TQuickBorderStyleEx Ex = 0, float Mix = 0) {
  TFrameGeometry G;
  G.Style = Style;
  G.X1 = X1, G.Y1 = Y1, G.X2 = X2, G.Y2 = Y2;
  G.Color1 = Color1;
  G.BorderEx = Ex;
  G.Mix = Mix;
  G.Metrics = &Metrics96();
  return G;
}

// A bitmap whose renderer is the recorder, with the calls of its creation forgotten.
struct TRecorded {
  TDIB DIB{64, 64, 32, true};
  TRecorded() {
    // The order matters: the factory is set first, then Renderer() makes the bitmap create its
    // renderer from it, and the calls made by that creation are dropped last. What remains in the
    // list afterwards comes from the test's own drawing.
    SetDIBRendererFactory(RecorderFactory);
    DIB.Renderer();
    Recorder.Calls.clear();
  }
  // Puts the factory back so that the recorder does not leak into later tests. This body runs
  // before the DIB member is destroyed.
  ~TRecorded() { SetDIBRendererFactory(nullptr); }
};

// A cleared bitmap drawn with the renderer library.
struct TPainted {
  TDIB DIB;
  TPainted(int32_t W, int32_t H) : DIB(W, H, 32, true) {
    SetDIBRendererFactory(AggFactory);
    // All bytes become 0, so a pixel that nothing has touched reads as 0 and differs from opaque
    // black, 0xFF000000.
    DIB.FillRect(TRect{0, 0, W, H}, 0, 256);
  }
  ~TPainted() { SetDIBRendererFactory(nullptr); }
  uint32_t At(int32_t X, int32_t Y) {
    DIB.GetBits();
    return *reinterpret_cast<const uint32_t*>(DIB.PixelPtr(X, Y));
  }
};

// A missing call gives a conspicuous value instead of an access to an empty vector. It is not 0,
// because one test expects exactly 0 as the colour.
uint32_t ColorArg(const TCall& C) { return C.Args.empty() ? 0xDEADBEEFu : static_cast<uint32_t>(C.Args[0]); }

// The small offset, 2^-16, by which DrawFrame moves the edges of the content rectangle.
constexpr float Step = 1.0f / 65536;

// ---- the outline styles ---------------------------------------------------------------------------

TEST(BtnFramesDraw, OutlineStyleWithoutBorderKindDoesNothing) {
  TRecorded R;
  TFrameGeometry G = Frame(FS_SoberOutlineTransparent, 10, 12, 50, 30, 0x00336699);
  DrawFrame(G, R.DIB);
  // An empty list means that not even renderer state was changed, which is stricter than counting
  // drawn paths.
  EXPECT_TRUE(Recorder.Calls.empty());
  // DrawFrame returns the content rectangle in the same fields that held the frame, so unchanged
  // values show that it left early.
  EXPECT_EQ(G.X1, 10);
  EXPECT_EQ(G.Y1, 12);
  EXPECT_EQ(G.X2, 50);
  EXPECT_EQ(G.Y2, 30);
}

TEST(BtnFramesDraw, HiddenOutlineStylesReturnOnlyTheContentRectangle) {
  for (uint8_t Style : {FS_SoberOutlineTransparent, FS_SoberOutlineSwitch, FS_SoberOutlineFill, FS_SoberPlainFadeIn}) {
    TRecorded R;
    // Mix is 0 here, and with a border kind given the rectangle is still computed although nothing
    // is drawn.
    TFrameGeometry G = Frame(Style, 10, 12, 50, 30, 0x00336699, BorderExBit(bsxDouble), 0);
    DrawFrame(G, R.DIB);
    EXPECT_EQ(Recorder.Count("DrawPath"), 0) << int{Style};
    // Square corners: shrunk by the line width, moved by 2^-16, grown back.
    EXPECT_FLOAT_EQ(G.X1, 10 + Step);
    EXPECT_FLOAT_EQ(G.Y1, 12 + Step);
    EXPECT_FLOAT_EQ(G.X2, 50 - Step);
    EXPECT_FLOAT_EQ(G.Y2, 30 - Step);
  }
}

// ---- content rectangle ---------------------------------------------------------------------------

TEST(BtnFramesDraw, ContentRectangleOfAStadium) {
  // 100 x 20 with a gap of one pixel: the shape 96 x 16 gives the rounded corners an inset of
  // m / 4 = 2, then the rectangle grows back by the line width.
  TRecorded R;
  TFrameGeometry G = Frame(FS_Sober, 0, 0, 100, 20, 0x00808080, BorderExBit(bsxSingle));
  // The inset depends on the corner shapes, so all of them are rounded. For the left edge: 2 to
  // the shape, plus the inset 2, less the line width 1, gives 3; the right edge mirrors this at
  // 100 - 3 = 97.
  for (uint8_t& C : G.Corners) C = BC_Rounded_Full;
  DrawFrame(G, R.DIB);
  EXPECT_NEAR(G.X1, 3, 1e-4);
  EXPECT_NEAR(G.Y1, 3, 1e-4);
  EXPECT_NEAR(G.X2, 97, 1e-4);
  EXPECT_NEAR(G.Y2, 17, 1e-4);
}

// ---- outline colours -----------------------------------------------------------------------------

TEST(BtnFramesDraw, OutlineIsBlackWithAlphaWithinTheContrastLimits) {
  struct TStyle {
    uint8_t Style;
    uint32_t MinAlpha;  // a2
  } Styles[] = {{FS_Sober, 60}, {FS_SoberFlat, 60}, {FS_SoberCombo, 50}, {FS_Channel, 70}, {FS_SoberDarkBottom, 60}};
  // Plain black is left out, because an outline over it is expected to vanish; the next test
  // covers that.
  const uint32_t Behind[] = {0x00FFFFFF, 0x00808080, 0x00204080, 0x00010101};
  const uint32_t Faces[] = {0x00000000, 0x00808080, 0x00FFFFFF, 0x00336699};
  for (const TStyle& S : Styles)
    for (float Mix : {0.0f, 1.0f})
      for (uint32_t Color2 : Behind)
        // (FS_SoberCombo's pressed outline is a gradient from that colour: see below.)
        if (S.Style != FS_SoberCombo || Mix < 1)
        for (uint32_t Color1 : Faces) {
          TRecorded R;
          TFrameGeometry G = Frame(S.Style, 2, 2, 40, 20, Color1, BorderExBit(bsxSingle), Mix);
          G.Color2 = Color2;
          DrawFrame(G, R.DIB);
          // With bsxSingle the first line colour is the outline itself. A double border sets the
          // colour of its inner line first.
          const uint32_t Outline = ColorArg(Recorder.First("SetLineColor"));
          SCOPED_TRACE(testing::Message() << "style " << int{S.Style} << " mix " << Mix << " behind " << std::hex
                                          << Color2 << " face " << Color1);
          EXPECT_EQ(Outline & 0x00FFFFFFu, 0u);
          EXPECT_GE(Outline >> 24, S.MinAlpha);
          EXPECT_LE(Outline >> 24, 255u);
        }
}

// With black behind the frame the whole colour word must be 0, alpha included, so the minimum
// alphas of the previous test do not apply.
TEST(BtnFramesDraw, OutlineOverBlackIsInvisible) {
  for (uint8_t Style : {FS_Sober, FS_SoberCombo, FS_Channel}) {
    TRecorded R;
    TFrameGeometry G = Frame(Style, 2, 2, 40, 20, 0x00808080, BorderExBit(bsxSingle));
    G.Color2 = 0;
    DrawFrame(G, R.DIB);
    EXPECT_EQ(ColorArg(Recorder.First("SetLineColor")), 0u) << int{Style};
  }
}

TEST(BtnFramesDraw, OutlineColourNumbers) {
  // Grey 128 on white, FS_Sober up: k = 1.925, c = -12, S = grey 116; F / U = 256 - 116 * 196 / 255.
  struct TCase {
    TQuickBorderStyleEx Ex;
    uint32_t Want;
  } Cases[] = {
      {BorderExBit(bsxSingle), 166u << 24},
      {BorderExBit(bsxSingle) | BorderExBit(bsxOpaque), 0xFF595959u},  // white less F >> 22 = 166
  };
  for (const TCase& C : Cases) {
    TRecorded R;
    TFrameGeometry G = Frame(FS_Sober, 2, 2, 40, 20, 0x00808080, C.Ex);
    G.Color2 = 0x00FFFFFF;
    DrawFrame(G, R.DIB);
    EXPECT_EQ(ColorArg(Recorder.First("SetLineColor")), C.Want) << std::hex << C.Ex;
  }
}

TEST(BtnFramesDraw, RoomAndBlackFillDrawNoOutline) {
  for (TQuickBorderStyleEx Ex : {BorderExBit(bsxRoom), BorderExBit(bsxBlackFill)}) {
    TRecorded R;
    // bsxSingle is set as well, so the missing outline is due to the other flag and not to the
    // lack of a border kind.
    TFrameGeometry G = Frame(FS_Sober, 2, 2, 40, 20, 0x00808080, Ex | BorderExBit(bsxSingle));
    DrawFrame(G, R.DIB);
    EXPECT_EQ(Recorder.Count("DrawPath"), 1) << Ex;  // the face only
  }
}

// A ramp entry as a colour word (channels red, green, blue, alpha in 1/128 byte steps).
uint32_t RampEntryColor(const TCall& Draw, int Entry) {
  // Entry counts the recorded entries, not ramp positions: 0 is the first ramp entry and 1 the
  // last, read from arguments 5 to 8. A channel stored as 32640 gives 32640 / 128 = 255.
  uint32_t C = 0;
  for (int Ch = 0; Ch < 4; ++Ch)
    C |= static_cast<uint32_t>(std::lround(Draw.Args[1 + Entry * 4 + Ch] / 128)) << (8 * Ch);
  return C;
}

TEST(BtnFramesDraw, PressedComboOutlineDarkensDownward) {
  // Grey 128 on white: the outline ramp runs from the limited black to the face less Round(48k) = 92.
  TRecorded R;
  TFrameGeometry G = Frame(FS_SoberCombo, 2, 2, 40, 20, 0x00808080, BorderExBit(bsxSingle), 1);
  G.Color2 = 0x00FFFFFF;
  DrawFrame(G, R.DIB);
  // The outline is drawn before the face, so the first path is the stroke whose ramp is examined.
  const TCall Line = Recorder.First("DrawPath");
  ASSERT_EQ(Line.Args[0], dovrender::kDrawStroke);
  // 48 * 1.925 = 92.4 rounds to 92, and 128 - 92 = 36, or 0x24.
  EXPECT_EQ(RampEntryColor(Line, 1), 0xFF242424u);  // 128 - Round(48 * 1.925)
  EXPECT_EQ(RampEntryColor(Line, 0) & 0x00FFFFFFu, 0u);
  EXPECT_GE(RampEntryColor(Line, 0) >> 24, 50u);
  // Both ends have x = 2, so the gradient runs straight down over the frame's full height, from y
  // = 2 to y = 20.
  const TCall Gradient = Recorder.First("SetLinearGradient");
  EXPECT_EQ(Gradient.Args, (std::vector<double>{2, 2, 2, 20, dovrender::kLinePaint}));
}

// ---- FS_Pad's base colour --------------------------------------------------------------------------

float Gain(uint32_t C) {
  return static_cast<float>(3.85 * (0.299 * (C & 0xFF) + 0.587 * ((C >> 8) & 0xFF) + 0.114 * ((C >> 16) & 0xFF)) / 256);
}

// The base colour is not visible in the calls directly, so it is checked through the outline
// derived from it. A Color3 of 0 means that there is none, and then flash and mix do not alter the
// base. Otherwise a flash lightens Color3 by Round(96 * Flash), and without a flash Mix blends
// from Color3 to Color1.
TEST(BtnFramesDraw, PadBaseColour) {
  struct TCase {
    uint32_t Color1, Color3;
    float Flash, Mix;
    uint32_t Base;
  } Cases[] = {
      {0x00204060, 0, 0, 0, 0x00204060},
      {0x00204060, 0, 0.5f, 0, 0x00204060},  // no third colour: the flash is ignored
      {0x00204060, 0, 1, 0.5f, 0x00204060},
      {0x00204060, 0x00102030, 0.5f, 0, 0x00405060},     // Color3 lightened by Round(48)
      {0x00204060, 0x00102030, 0.25f, 0.5f, 0x00283848},  // Round(24)
      {0x00204060, 0x00102030, 0, 0.25f, 0x0014283C},     // a quarter of Color1, three of Color3
      {0x00FF0000, 0x000000FF, 0, 0.5f, 0x00800080},      // 127.5 rounds to even
  };
  for (const TCase& C : Cases) {
    TRecorded R;
    TFrameGeometry G = Frame(FS_Pad, 4, 4, 40, 40, C.Color1, 0, C.Mix);
    G.Color3 = C.Color3;
    G.Flash = C.Flash;
    DrawFrame(G, R.DIB);
    const uint32_t Base = C.Base | 0xFF000000u;
    // The outline is the base darkened by Round((4 * Mix + 20) * k). For 0x00204060 at Mix 0, k is
    // about 1.05 and the shift is 21, which gives 0xFF0B2B4B.
    const uint32_t Want = ShiftColor(Base, -static_cast<int32_t>(std::nearbyint((4 * C.Mix + 20) * Gain(Base))));
    EXPECT_EQ(ColorArg(Recorder.First("SetLineColor")), Want)
        << std::hex << C.Color1 << " " << C.Color3 << " flash " << C.Flash << " mix " << C.Mix;
  }
}

// ---- calls every frame makes ---------------------------------------------------------------------

bool AllFinite(const TCall& C) {
  for (double A : C.Args)
    if (!std::isfinite(A)) return false;
  return true;
}

// Runs all styles through border kinds, button states, boxes and corner shapes, and checks rules
// that hold for any frame instead of exact values. The boxes after the first are tiny, empty,
// inverted and half a pixel wide, where insets are larger than the frame itself.
TEST(BtnFramesDraw, EveryStyleLeavesRoundJoinsAndFiniteArguments) {
  const TQuickBorderStyleEx Kinds[] = {
      0,
      BorderExBit(bsxSingle) | BorderExBit(bsxMiter),
      BorderExBit(bsxDouble) | BorderExBit(bsxMiter) | BorderExBit(bsxOpaque) | BorderExBit(bsxGradient),
      BorderExBit(bsxDoubleAlt) | BorderExBit(bsxColor) | BorderExBit(bsxGradient),
      BorderExBit(bsxDoubleOutline),
  };
  struct TBoxCase {
    float X1, Y1, X2, Y2;
  } Boxes[] = {{2, 2, 60, 24}, {5, 5, 7, 6}, {5, 5, 5, 5}, {9, 9, 3, 4}, {0, 0, 0.5f, 30}};
  const uint8_t CornerSets[] = {BC_Square, BC_Rounded_Full, BC_Pad_Soft};
  for (int Style = 0; Style < BtnFrameStyleCount; ++Style)
    for (TQuickBorderStyleEx Ex : Kinds)
      for (float Mix : {0.0f, 0.5f, 1.0f})
        for (const TBoxCase& B : Boxes)
          for (uint8_t Corner : CornerSets) {
            TRecorded R;
            TFrameGeometry G = Frame(static_cast<uint8_t>(Style), B.X1, B.Y1, B.X2, B.Y2, 0x00336699, Ex, Mix);
            G.Color2 = 0x00C0C0C0;
            G.Color3 = 0x00104080;
            G.WheelLevel = Style == FS_DigiWheel ? 0.5f : 0;
            for (uint8_t& C : G.Corners) C = Corner;
            DrawFrame(G, R.DIB);
            SCOPED_TRACE(testing::Message() << "style " << Style << " ex " << Ex << " mix " << Mix << " box "
                                            << B.X1 << "," << B.Y1 << "," << B.X2 << "," << B.Y2 << " corner "
                                            << int{Corner});
            for (const TCall& C : Recorder.Calls) ASSERT_TRUE(AllFinite(C)) << C.Op;
            if (Recorder.Count("DrawPath") > 0) {
              // Ends the test before Last() below could return a call without arguments.
              ASSERT_GT(Recorder.Count("SetLineJoin"), 0);
              // The join is state that stays in the renderer. A frame drawn with bsxMiter has to
              // set it back, or the next drawing on the bitmap would get mitred corners.
              EXPECT_EQ(Recorder.Last("SetLineJoin").Args[0], dovrender::kJoinRound);
            }
            for (const TCall& C : Recorder.Calls)
              if (C.Op == "SetRadialGradient") {
                // Insets can exceed half of a small box, so this size has to be kept from turning
                // negative.
                EXPECT_GE(C.Args[2], 0.0);
              }
            EXPECT_TRUE(std::isfinite(G.X1) && std::isfinite(G.Y1) && std::isfinite(G.X2) && std::isfinite(G.Y2));
          }
}

TEST(BtnFramesDraw, InnerLineIsShiftedAndTheOriginRestored) {
  TRecorded R;
  // Gives the bitmap a translation of its own, so that the test can tell whether DrawFrame puts it
  // back.
  R.DIB.MoveOrigin(3, 4, 1);
  // Forgets the calls made by MoveOrigin, so the list starts with DrawFrame's own.
  Recorder.Calls.clear();
  TFrameGeometry G = Frame(FS_Sober, 2, 2, 40, 20, 0x00808080, BorderExBit(bsxDouble) | BorderExBit(bsxOpaque));
  G.Color2 = 0x00FFFFFF;
  DrawFrame(G, R.DIB);
  // Inner line, shifted down by u = 0.25, then the bitmap's own translation again.
  std::vector<TCall> Moves;
  for (const TCall& C : Recorder.Calls)
    if (C.Op == "Translate" || C.Op == "ResetTransform") Moves.push_back(C);
  ASSERT_EQ(Moves.size(), 3u);
  EXPECT_EQ(Moves[0].Op, "Translate");
  EXPECT_EQ(Moves[0].Args, (std::vector<double>{0, 0.25}));
  // ResetTransform removes the bitmap's translation together with the shift of the inner line, so
  // (3, 4) must be applied again afterwards.
  EXPECT_EQ(Moves[1].Op, "ResetTransform");
  EXPECT_EQ(Moves[2].Args, (std::vector<double>{3, 4}));
  EXPECT_EQ(Recorder.Count("DrawPath"), 3);  // inner line, main line, face
  // The inner line has 3/8 of the outline's alpha; an opaque outline keeps its own.
  std::vector<uint32_t> Lines;
  for (const TCall& C : Recorder.Calls)
    if (C.Op == "SetLineColor") Lines.push_back(ColorArg(C));
  ASSERT_GE(Lines.size(), 2u);
  // Integer arithmetic: 255 * 3 / 8 = 765 / 8 = 95.
  EXPECT_EQ(Lines[0] >> 24, 255u * 3 / 8);
  EXPECT_EQ(Lines[1] >> 24, 255u);
}

// ---- pixels --------------------------------------------------------------------------------------

TEST(BtnFramesDraw, SolidFaceStylesFillTheCentreWithTheBaseColour) {
  for (uint8_t Style : {FS_SoberFlat, FS_SoberLight, FS_ColorBtn, FS_SoberPlain, FS_SoberLightFill}) {
    TPainted P(48, 32);
    TFrameGeometry G = Frame(Style, 4, 4, 44, 28, 0x00336699, BorderExBit(bsxSingle));
    G.Color2 = 0x00FFFFFF;
    DrawFrame(G, P.DIB);
    // The point is the middle of the frame, well away from outline and rim. The base 0x00336699
    // appears with red and blue exchanged and full alpha.
    EXPECT_EQ(P.At(24, 16), 0xFF996633u) << int{Style};
  }
}

TEST(BtnFramesDraw, BlackFillCoversTheRoundedRectangle) {
  TPainted P(24, 20);
  TFrameGeometry G = Frame(FS_Sober, 2.4f, 2.6f, 17.5f, 13.4f, 0x00808080, BorderExBit(bsxBlackFill));
  DrawFrame(G, P.DIB);
  // Edges 2, 3, 18 (17.5 to even), 13; the face lies further in and there is no outline.
  EXPECT_EQ(P.At(2, 3), 0xFF000000u);
  // Right and bottom are exclusive: with edges at 18 and 13 the last black pixel is (17, 12), and
  // the checks below find its neighbours untouched.
  EXPECT_EQ(P.At(17, 12), 0xFF000000u);
  EXPECT_EQ(P.At(1, 3), 0u);
  EXPECT_EQ(P.At(18, 12), 0u);
  EXPECT_EQ(P.At(17, 13), 0u);
  // The face is painted over the black, so the middle must no longer be black.
  EXPECT_NE(P.At(10, 8), 0xFF000000u);
}

TEST(BtnFramesDraw, Pad2ColorDividerRows) {
  TPainted P(64, 40);
  // Color1 is pure red and Color3, set below, pure blue, so the two halves can be told apart by
  // comparing these channels.
  TFrameGeometry G = Frame(FS_Pad2Color, 0, 8, 60, 32, 0x000000C0, 0, 0.5f);
  G.Color3 = 0x00C00000;
  DrawFrame(G, P.DIB);
  // Content rectangle 8..32 (less 2^-16 each side): the rows 20 and 21 across x = 1 .. 57.
  const uint32_t Base = PlatformToOpaqueDIBColor(58 | 66 << 8 | 71 << 16);
  for (int32_t X : {1, 30, 57}) {
    EXPECT_EQ(P.At(X, 20), PlatformToOpaqueDIBColor(ShiftColor(58 | 66 << 8 | 71 << 16, -8))) << X;
    EXPECT_EQ(P.At(X, 21), Base) << X;
  }
  // Both halves lit by half: the upper one reddish, the lower one bluish.
  const uint32_t Upper = P.At(30, 14), Lower = P.At(30, 27);
  EXPECT_GT((Upper >> 16) & 0xFF, Upper & 0xFF);
  EXPECT_GT(Lower & 0xFF, (Lower >> 16) & 0xFF);
}

}  // namespace
