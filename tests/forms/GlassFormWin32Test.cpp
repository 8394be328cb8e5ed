// Frameless forms in real windows under Wine: a vector form and a glass form on screen at scales
// 1 and 2 against reviewed references (the picture is written to the build tree on a mismatch), a
// real drag (xdotool) in the caption moving the window, a real drag at the right border resizing
// it, the close button closing and freeing the form, and a form freed while its border animation
// runs leaving no window and no registration behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

#include "DIBmp.h"
#include "GlassForm.h"
#include "QuickAnim.h"
#include "QuickDispMetrics.h"
#include "QuickFont.h"
#include "QuickFontModule.h"
#include "ShippedFiles.h"
#include "ReferenceImage.h"
#include "TestPaths.h"
#include "XdoToolWin32.h"

namespace {

using vcl::TRect;

std::string Pointer(int32_t X, int32_t Y) { return vptest::PointerMoveArgs(X, Y); }

// A press at (X, Y), the pointer moved through each of Path, and the release.
void XdoDrag(int32_t X, int32_t Y, std::initializer_list<std::pair<int32_t, int32_t>> Path) {
  vptest::RunXdoTool(Pointer(X, Y));
  vptest::RunXdoTool("mousedown 1");
  for (const auto& [PX, PY] : Path) vptest::RunXdoTool(Pointer(PX, PY));
  vptest::RunXdoTool("mouseup 1");
}

RECT WindowRect(vcl::TWindowHandle Window) {
  RECT R{};
  GetWindowRect(static_cast<HWND>(Window), &R);
  return R;
}

std::unique_ptr<TDIB> ScreenPicture(const RECT& R) {
  const int32_t W = R.right - R.left, H = R.bottom - R.top;
  auto Shot = std::make_unique<TDIB>(W, H, 32, false);
  HDC Screen = GetDC(nullptr);
  BitBlt(static_cast<HDC>(Shot->DC()), 0, 0, W, H, Screen, R.left, R.top, SRCCOPY);
  ReleaseDC(nullptr, Screen);
  GdiFlush();
  Shot->SetOpaque(vcl::TRect{0, 0, W, H});
  return Shot;
}

// Compares Shot with reference Name of tests/forms/reference: every pixel within 8 per channel.
void ExpectMatchesReference(TDIB& Shot, const std::string& Name) {
  EXPECT_TRUE(vptest::MatchesReference(Shot, "tests/forms/reference", Name, vptest::TImageTolerance::Pixels(8, 0)));
}

// A close button standing in the caption strip (a windowed control: it paints in its own window):
// a click closes its form.
class TCloseButton : public TQuickCustomControl {
 public:
  explicit TCloseButton(vcl::TWinControl* Parent) : TQuickCustomControl(nullptr) {
    ControlStyle |= vcl::csClickEvents | vcl::csCaptureMouse;
    SetParent(Parent);
  }
  void Click() override {
    if (auto* Form = vcl::GetParentForm(this)) Form->Close();
  }

 protected:
  void Paint() override {
    TDIB* DIB = QuickCanvas().DIB;
    if (!DIB) return;
    DIB->FillRect(TRect{0, 0, Width(), Height()}, 0xFFC04040, 256);
    const int32_t M = Width() / 4, T = std::max(1, Width() / 8);
    for (int32_t I = M; I < Width() - M; ++I) {
      DIB->FillRect(TRect{I, I, I + T, I + T}, 0xFFFFFFFF, 256);
      DIB->FillRect(TRect{Width() - I - T, I, Width() - I, I + T}, 0xFFFFFFFF, 256);
    }
  }
};

// A vector form with a caption strip and a close button, laid out at the scale of Metrics.
class TTestVectorForm : public TVectorForm {
 public:
  explicit TTestVectorForm(TDispMetrics& Metrics) : TVectorForm(nullptr) {
    QuickCanvas().DispMetrics = &Metrics;
    auto S = [&Metrics](float V) { return Metrics.Scaled(V); };
    ScreenSnap = false;
    SetColor(0x00604830);
    SetMinMax(TRect{S(80), S(60), 8192, 8192});
    SetWindowBorder(TRect{S(6), S(6), S(6), S(6)});
    SetBounds(120, 100, S(240), S(150));
    Close = new TCloseButton(this);
    Close->SetBounds(Width() - S(6) - S(14) - S(6), S(6) + S(4), S(14), S(14));
    OnClose = vcl::TCloseEvent::Bind<&TTestVectorForm::FreeOnClose>(this);
  }
  TCloseButton* Close = nullptr;
  bool* Freed = nullptr;
  ~TTestVectorForm() override {
    if (Freed) *Freed = true;
  }

 protected:
  void PaintFrame(TDIB& DIB) override {
    TVectorForm::PaintFrame(DIB);
    const TRect& B = WindowBorder();
    const int32_t Caption = QuickCanvas().DispMetrics->Scaled(22);
    DIB.FillRect(TRect{B.Left, B.Top, Width() - B.Right, B.Top + Caption}, 0xFF283848, 256);
  }

 private:
  void FreeOnClose(vcl::TObject*, vcl::TCloseAction& Action) { Action = vcl::caFree; }
};

class TTestGlassForm : public TBaseGlassForm {
 public:
  explicit TTestGlassForm(TDispMetrics& Metrics) : TBaseGlassForm(nullptr) {
    QuickCanvas().DispMetrics = &Metrics;
    auto S = [&Metrics](float V) { return Metrics.Scaled(V); };
    ScreenSnap = false;
    SetColor(0x00F0C080);
    SetMinMax(TRect{S(80), S(60), 8192, 8192});
    SetWindowBorder(TRect{S(4), S(4), S(4), S(4)});
    SetBounds(420, 100, S(200), S(120));
    OnPaint = vcl::TNotifyEvent::Bind<&TTestGlassForm::PaintContent>(this);
    SetAlpha(160);
  }

 private:
  void PaintContent(vcl::TObject*) {
    TDIB* DIB = QuickCanvas().DIB;
    const int32_t S = QuickCanvas().DispMetrics->Scaled(20);
    DIB->FillRect(TRect{S, S, Width() - S, Height() - S}, 0xFF204060, 256);
  }
};

class GlassForms : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DoneQuickFontUnit();
    SetFontCacheModulePath(vptest::SharedDistDir() + vptest::FontModuleFile);
    SetFontCacheMissingNotice([](const char*, const char*) {});
    InitQuickFontUnit();
  }
  static void TearDownTestSuite() { DoneQuickFontUnit(); }
  void SetUp() override {
    SavedThreshold_ = TrueTwiceScale;
    SetAnimInterval(16);
    SetAnimationLevel(2);
    vptest::RunXdoTool(Pointer(900, 700));
  }
  void TearDown() override {
    SetAnimationLevel(2);
    TrueTwiceScale = SavedThreshold_;
  }
  // Shows Form on its own where its bounds put it.
  static void ShowStandAlone(TCustomWPForm& Form) {
    Form.Position = vcl::poDesigned;
    Form.Show();
  }
  // Shows Form, makes it the active window and waits until its focus glow has settled.
  template <typename TForm>
  void ShowActive(TForm& Form) {
    ShowStandAlone(Form);
    SetForegroundWindow(static_cast<HWND>(Form.WindowHandle()));
    for (int I = 0; I < 100 && !(Form.FormActive() && Form.ActiveGlow() == 1 && Form.BorderAnim() == 1); ++I) {
      vptest::PumpMessagesFor(20);
    }
    vptest::PumpMessagesFor(100);
  }
  TDispMetrics Metrics_;
  int32_t SavedThreshold_ = 0;
};

class GlassFormPictures : public GlassForms, public ::testing::WithParamInterface<int32_t> {};

TEST_P(GlassFormPictures, MatchReferences) {
  const int32_t Scale = GetParam();
  Metrics_.SetPPI(96 * Scale, 96 * Scale);
  {
    // The picture is the form's own face: rim, glow and caption strip.
    TTestVectorForm Vector(Metrics_);
    Vector.Close->Hide();
    ShowActive(Vector);
    ASSERT_TRUE(Vector.FormActive());
    ExpectMatchesReference(*ScreenPicture(WindowRect(Vector.WindowHandle())),
                           "vectorform-" + std::to_string(Scale) + ".png");
  }
  {
    TTestGlassForm Glass(Metrics_);
    ShowActive(Glass);
    ExpectMatchesReference(*ScreenPicture(WindowRect(Glass.WindowHandle())),
                           "glassform-" + std::to_string(Scale) + ".png");
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, GlassFormPictures, ::testing::Values(1, 2));

TEST_F(GlassForms, DraggingTheCaptionMovesTheWindow) {
  TTestVectorForm Form(Metrics_);
  ShowActive(Form);
  const RECT Before = WindowRect(Form.WindowHandle());
  const int32_t X = Before.left + 80, Y = Before.top + 6 + 16;  // in the caption, below the top zone
  XdoDrag(X, Y, {{X + 1, Y}, {X + 30, Y + 10}, {X + 70, Y + 40}});
  const RECT After = WindowRect(Form.WindowHandle());
  EXPECT_EQ(After.left - Before.left, 70);
  EXPECT_EQ(After.top - Before.top, 40);
  EXPECT_EQ(After.right - After.left, Before.right - Before.left);
  EXPECT_EQ(Form.DragState(), dcNone);
}

TEST_F(GlassForms, DraggingTheRightBorderResizes) {
  TTestVectorForm Form(Metrics_);
  ShowActive(Form);
  const RECT Before = WindowRect(Form.WindowHandle());
  const int32_t X = Before.right - 6 - 4, Y = (Before.top + Before.bottom) / 2;  // the right zone
  // Steps smaller than the grab's distance to the edge keep the pointer over the window.
  XdoDrag(X, Y, {{X + 8, Y}, {X + 16, Y}, {X + 24, Y}, {X + 32, Y}, {X + 40, Y}, {X + 48, Y}, {X + 56, Y}, {X + 60, Y + 5}});
  const RECT After = WindowRect(Form.WindowHandle());
  EXPECT_EQ(After.left, Before.left);
  EXPECT_EQ(After.top, Before.top);
  EXPECT_EQ(After.right - Before.right, 60);
  EXPECT_EQ(After.bottom, Before.bottom);
  EXPECT_FALSE(Form.BorderHot());
}

TEST_F(GlassForms, TheCloseButtonClosesAndFreesTheForm) {
  auto* Form = new TTestVectorForm(Metrics_);
  bool Freed = false;
  Form->Freed = &Freed;
  ShowActive(*Form);
  const HWND Window = static_cast<HWND>(Form->WindowHandle());
  const vcl::TPoint Button = Form->ClientToScreen(
      vcl::TPoint{Form->Close->Left() + Form->Close->Width() / 2, Form->Close->Top() + Form->Close->Height() / 2});
  vptest::RunXdoTool(Pointer(Button.X, Button.Y));
  vptest::RunXdoTool("click 1");
  vptest::PumpMessagesFor(200);
  EXPECT_TRUE(Freed);
  EXPECT_FALSE(IsWindow(Window));
  if (!Freed) delete Form;
}

TEST_F(GlassForms, AFormFreedDuringItsAnimationLeavesNoWindow) {
  SetAnimationLevel(3);  // showing restarts the border animation
  auto* Form = new TTestVectorForm(Metrics_);
  ShowStandAlone(*Form);
  // No tick has been dispatched yet: the animation (900 ms) is registered and running.
  ASSERT_LT(Form->BorderAnim(), 1.0f) << "the border animation should still run";
  const HWND Window = static_cast<HWND>(Form->WindowHandle());
  delete Form;
  vptest::PumpMessagesFor(300);  // ticks of the shared timer after the form is gone
  EXPECT_FALSE(IsWindow(Window));
}

}  // namespace
