// The Windows half: settings read from the real registry (redirected to a scratch key of this
// process), the monitor queries, real cursors created from a drawn glyph, and the helpers.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "CursorGlyphFont.h"
#include "FoundationTestSupport.h"
#include "Forms.h"
#include "QuickDispMetrics.h"
#include "QuickDispMetricsCursors.h"
#include "QuickDispMetricsWin32.h"
#include "QuickFont.h"
#include "QuickFontModule.h"
#include "QuickRegistry.h"
#include "TestPaths.h"

namespace {

// Writes a DWORD into the key the unit reads its settings from. The values are read at start-up,
// so this has to come before InitDispMetricsUnit.
void SetNumber(fdtest::TPathSettings& Reg, const char* Name, uint32_t Value) {
  Reg.SetRaw(TRegRoot::CurrentUser, SharedGeneralKey, Name, REG_DWORD, &Value, sizeof(Value));
}

// Leaves starting the unit to each test, so that registry values can be written first. Registry is
// a member, so it is constructed before SetUp and destroyed after TearDown, and the redirection
// covers the unit's whole life.
class DispMetricsRegistry : public ::testing::Test {
 protected:
  void SetUp() override { SetDisplayQueries(PlatformDisplayQueries()); }
  void TearDown() override { FinalizeDispMetricsUnit(); }
  fdtest::TPathSettings Registry;  // HKCU redirected to a scratch key for this test
};

TEST_F(DispMetricsRegistry, MissingValuesGiveTheDefaults) {
  InitDispMetricsUnit();
  const TInterfaceSettings& S = InterfaceSettings();
  EXPECT_EQ(S.InputDeviceType, 0);
  EXPECT_EQ(S.AnimationLevel, 2);
  EXPECT_EQ(S.SmoothingFactor, 128);
  EXPECT_TRUE(S.MenuTransparency);
  EXPECT_EQ(S.CursorsPPI, 0);
  EXPECT_TRUE(S.LineScaleFlag);
  EXPECT_FALSE(S.HighVisibility);
  // No "Main PPI": the screen's pixels per inch (96 in this prefix).
  EXPECT_EQ(MainMetrics->PPI, PlatformDisplayQueries().ScreenPPI());
  EXPECT_EQ(PopupMetrics->PPI, MainMetrics->PPI);
}

TEST_F(DispMetricsRegistry, EveryValueIsApplied) {
  // Each value differs from its default, so one that was not read would show up below. The PPIs
  // also differ from one another, which would expose values applied to the wrong instance.
  const std::pair<const char*, uint32_t> Values[] = {
      {"Input device type", 2}, {"Fancy animations", 3}, {"Smoothing factor", 64},
      {"Menu transparency", 0}, {"Main PPI", 144},       {"Popups PPI", 120},
      {"Toolbars PPI", 168},    {"Cursors PPI", 192},    {"Rounded PPI", 250},
      {"True PPI", 200},        {"PPI flags", 0},        {"High Visibility", 1},
  };
  for (const auto& [Name, Value] : Values) SetNumber(Registry, Name, Value);
  InitDispMetricsUnit();
  const TInterfaceSettings& S = InterfaceSettings();
  EXPECT_EQ(S.InputDeviceType, 2);
  EXPECT_EQ(S.AnimationLevel, 3);
  EXPECT_EQ(S.MenuShadowMargin, 2);
  EXPECT_EQ(S.SmoothingFactor, 64);
  EXPECT_FALSE(S.MenuTransparency);
  EXPECT_EQ(S.CursorsPPI, 192);
  EXPECT_FALSE(S.LineScaleFlag);
  EXPECT_TRUE(S.HighVisibility);
  // Xvfb's desktop is 1200 pixels high: limit 225, above every value here.
  EXPECT_EQ(MainMetrics->PPI, 144);
  EXPECT_FLOAT_EQ(MainMetrics->LineScale, 1.0f);  // "PPI flags" 0 halves 1.5 to 1
  EXPECT_EQ(PopupMetrics->PPI, 120);
  EXPECT_EQ(ToolbarMetrics->PPI, 168);
  EXPECT_EQ(RoundedMetrics->PPI, 288);  // (250 + 48) div 96 * 96
  EXPECT_EQ(MainMetrics->TruePPI, 200);
  // 200 * 2 / 96 = 4.17, rounded down.
  EXPECT_EQ(TrueTwiceScale, 4);
  EXPECT_TRUE(ScalingNotice().empty());
}

TEST_F(DispMetricsRegistry, TextValuesAndOutOfRangeNumbersAreTakenAsTheyCome) {
  const std::wstring Text = L"400";
  // The size counts bytes and includes the terminating zero: (3 + 1) * 2 = 8 for this text.
  Registry.SetRaw(TRegRoot::CurrentUser, SharedGeneralKey, "Main PPI", REG_SZ, Text.c_str(),
                  static_cast<uint32_t>((Text.size() + 1) * sizeof(wchar_t)));
  SetNumber(Registry, "Popups PPI", 50);  // below 96: follows main
  InitDispMetricsUnit();
  // 400 is clamped to 384 by SetPPI, but the desktop limit of 225 comes first.
  const int32_t Height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  const int32_t Limit = std::max(96, Height * 96 / 512);
  TDispMetrics Expected;
  // The limit is applied first and the rounding to steps second. On a desktop of 1200 pixels
  // min(400, 225) = 225 and SetPPI makes it 240. The true PPI passed here has no effect on the
  // field compared.
  Expected.SetPPI(std::min(400, Limit), 96);
  EXPECT_EQ(MainMetrics->PPI, Expected.PPI);
  EXPECT_EQ(PopupMetrics->PPI, Expected.PPI);
  // A notice appears only when the limit actually cut the request of 400.
  EXPECT_EQ(ScalingNotice().empty(), Limit >= 400);
}

// ---- monitor DPI -------------------------------------------------------------------------------

TEST(DispMetricsMonitor, StartupMonitorDPIMatchesTheSystem) {
  SetDisplayQueries(PlatformDisplayQueries());
  InitDispMetricsUnit();
  // Asks GDI directly, as an independent source for the value. The screen DC has to be released
  // again, hence the lambda with its local copy of the result.
  const int32_t Expected = [] {
    HDC Screen = GetDC(nullptr);
    const int32_t Dpi = GetDeviceCaps(Screen, LOGPIXELSY);
    ReleaseDC(nullptr, Screen);
    return Dpi;
  }();
  // The prefix's LogPixels; the per-monitor query answers the same value here.
  EXPECT_EQ(StartupMonitorDPI, Expected);
  EXPECT_EQ(MainMetrics->TruePPI, Expected);
  // VP_EXPECT_DPI names the LogPixels the test runner set up for this process.
  if (const char* Want = std::getenv("VP_EXPECT_DPI")) {
    EXPECT_EQ(StartupMonitorDPI, std::atoi(Want));
    EXPECT_EQ(MainMetrics->PPI, std::atoi(Want));
  }
  FinalizeDispMetricsUnit();
}

// ---- cursors -----------------------------------------------------------------------------------

// A solid arrow with its tip (the origin) one pixel inside the outline.
class TArrowGlyph : public TCursorGlyphSource {
 public:
  // Size 16 gives a body of 8 x 16 and an outline of 10 x 18 with its origin at (1, 1), so the
  // outline reaches one pixel beyond the body on each side. Row Y covers Y / 2 + 1 pixels, at most
  // the full width.
  bool RenderGlyph(char Ch, int32_t PixelSize, TCursorGlyphPass Pass, TCursorGlyph& Out) override {
    if (Ch == 'A') return false;  // the cross has no glyph: the platform's stays
    const int32_t Rim = Pass == TCursorGlyphPass::Outline ? 1 : 0;
    Out.Width = PixelSize / 2 + 2 * Rim;
    Out.Height = PixelSize + 2 * Rim;
    Out.OriginX = Rim;
    Out.OriginY = Rim;
    Out.Coverage.assign(static_cast<size_t>(Out.Width) * Out.Height, 0);
    for (int32_t Y = 0; Y < Out.Height; ++Y) {
      for (int32_t X = 0; X < Out.Width && X <= Y / 2; ++X) Out.Coverage[Y * Out.Width + X] = 255;
    }
    return true;
  }
};

// Valid stays false for a null or destroyed handle, which is how the tests detect that a cursor is
// gone.
struct TCursorFacts {
  bool Valid = false;
  int32_t HotX = 0, HotY = 0, Width = 0;
};

// GetIconInfo hands out copies of the cursor's bitmaps that the caller owns, so both are deleted
// before returning. Width stays 0 for a cursor without a colour bitmap.
TCursorFacts FactsOf(void* Cursor) {
  TCursorFacts F;
  ICONINFO Info{};
  if (!Cursor || !GetIconInfo(static_cast<HCURSOR>(Cursor), &Info)) return F;
  F.Valid = true;
  F.HotX = static_cast<int32_t>(Info.xHotspot);
  F.HotY = static_cast<int32_t>(Info.yHotspot);
  BITMAP Bitmap{};
  if (Info.hbmColor && GetObjectW(Info.hbmColor, sizeof(Bitmap), &Bitmap)) F.Width = Bitmap.bmWidth;
  if (Info.hbmColor) DeleteObject(Info.hbmColor);
  if (Info.hbmMask) DeleteObject(Info.hbmMask);
  return F;
}

TEST(DispMetricsCursors, RealCursorsAreInstalledAndRestoredAtUnload) {
  // Declared first so that both the write below and the start-up of the unit use the scratch key.
  fdtest::TPathSettings Registry;
  SetNumber(Registry, "Cursors PPI", 96);  // 32-pixel cursors, glyph height 16
  SetDisplayQueries(PlatformDisplayQueries());
  // These are the system's shared cursors: repeated loads return the same handle, so they can be
  // compared by handle and are not destroyed here.
  const HCURSOR Arrow = LoadCursorW(nullptr, IDC_ARROW);
  const HCURSOR Cross = LoadCursorW(nullptr, IDC_CROSS);
  EXPECT_EQ(ToolkitCursor(-2), Arrow);  // before start-up: the platform's

  TArrowGlyph Glyph;
  // With the source set before start-up, InitDispMetricsUnit builds the cursors itself and no
  // separate build call is needed.
  SetCursorGlyphSource(&Glyph);
  InitDispMetricsUnit();

  void* Built = ToolkitCursor(-2);
  ASSERT_NE(Built, nullptr);
  EXPECT_NE(Built, Arrow);
  EXPECT_EQ(Built, BuiltCursor(-2));
  EXPECT_EQ(vcl::Screen().Cursors(-2), Built);  // what a control showing the arrow gets
  TCursorImage Image;
  BOOL Shadow = FALSE;
  // The expected image is composed with the user's current shadow setting, because room for a
  // shadow can change the side of the image.
  SystemParametersInfoW(SPI_GETCURSORSHADOW, 0, &Shadow, 0);
  ASSERT_TRUE(RenderCursorImage(Glyph, 'Z', 16, Shadow != FALSE, -1, Image));
  const TCursorFacts Facts = FactsOf(Built);
  ASSERT_TRUE(Facts.Valid);
  EXPECT_EQ(Facts.HotX, Image.HotX);
  EXPECT_EQ(Facts.HotY, Image.HotY);
  EXPECT_EQ(Facts.HotX, 1);
  EXPECT_EQ(Facts.HotY, 2);
  EXPECT_EQ(Facts.Width, Image.Side);
  EXPECT_EQ(ToolkitCursor(-3), Cross);    // no glyph: the platform's cross stays
  EXPECT_NE(ToolkitCursor(200), nullptr);  // a toolkit index
  EXPECT_EQ(ToolkitCursor(204), Arrow);    // 204 has no glyph and no platform cursor of its own

  std::vector<void*> Created;
  // The handles are gathered while the unit is running, since BuiltCursor returns null once it has
  // been finalized.
  for (int32_t Index : ReplacedCursorIndices()) {
    if (void* C = BuiltCursor(Index)) Created.push_back(C);
  }
  // One fewer than the list, because index -3 uses 'A', which this source refuses.
  EXPECT_EQ(Created.size(), ReplacedCursorIndices().size() - 1);

  FinalizeDispMetricsUnit();
  SetCursorGlyphSource(nullptr);
  EXPECT_EQ(ToolkitCursor(-2), Arrow);
  // 200 has no platform cursor to return to, so it falls back to the arrow.
  EXPECT_EQ(ToolkitCursor(200), Arrow);
  EXPECT_EQ(vcl::Screen().Cursors(-2), Arrow);
  EXPECT_EQ(BuiltCursor(-2), nullptr);
  for (void* C : Created) EXPECT_FALSE(FactsOf(C).Valid) << "cursor left alive at unload";
}

TEST(DispMetricsCursors, WithoutAGlyphSourceThePlatformCursorsStay) {
  fdtest::TPathSettings Registry;
  SetDisplayQueries(PlatformDisplayQueries());
  InitDispMetricsUnit();
  EXPECT_EQ(ToolkitCursor(-2), LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(ToolkitCursor(-21), LoadCursorW(nullptr, IDC_HAND));
  // Relies on no glyph source being left over from another test, which is why the tests that set
  // one remove it again.
  for (int32_t Index : ReplacedCursorIndices()) EXPECT_EQ(BuiltCursor(Index), nullptr) << Index;
  FinalizeDispMetricsUnit();
}

// Opaque white, opaque black and any visible pixels of a cursor's colour image.
struct TCursorPixels {
  // Visible counts every pixel with some alpha, including a shadow and soft edges, so it can
  // exceed White and Black together.
  int32_t Visible = 0, White = 0, Black = 0;
};

TCursorPixels PixelsOf(void* Cursor) {
  TCursorPixels P;
  ICONINFO Info{};
  if (!Cursor || !GetIconInfo(static_cast<HCURSOR>(Cursor), &Info)) return P;
  BITMAP Bitmap{};
  if (Info.hbmColor && GetObjectW(Info.hbmColor, sizeof(Bitmap), &Bitmap)) {
    BITMAPINFO Format{};
    Format.bmiHeader.biSize = sizeof(Format.bmiHeader);
    Format.bmiHeader.biWidth = Bitmap.bmWidth;
    // A negative height asks for the rows from top to bottom. At 32 bits per pixel the rows need
    // no padding, so width * height words hold the image exactly.
    Format.bmiHeader.biHeight = -Bitmap.bmHeight;
    Format.bmiHeader.biPlanes = 1;
    Format.bmiHeader.biBitCount = 32;
    Format.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> Pixels(static_cast<size_t>(Bitmap.bmWidth) * Bitmap.bmHeight);
    HDC Screen = GetDC(nullptr);
    const int Rows = GetDIBits(Screen, Info.hbmColor, 0, Bitmap.bmHeight, Pixels.data(), &Format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, Screen);
    // GetDIBits returns the number of rows it copied. After a partial or failed read all counts
    // stay zero, which fails the lower bounds in the test.
    if (Rows == Bitmap.bmHeight) {
      for (uint32_t Pixel : Pixels) {
        P.Visible += (Pixel >> 24) != 0;
        P.White += Pixel == 0xFFFFFFFFu;
        P.Black += Pixel == 0xFF000000u;
      }
    }
  }
  if (Info.hbmColor) DeleteObject(Info.hbmColor);
  if (Info.hbmMask) DeleteObject(Info.hbmMask);
  return P;
}

// Turns an absolute path such as /a/b into Z:\a\b. This relies on the root of the file system
// being mapped to drive Z:, as Wine does by default.
std::string WindowsPath(std::string Path) {
  for (char& C : Path)
    if (C == '/') C = '\\';
  return "Z:" + Path;
}

// The library's own source: the cursor font of this tree's artwork, drawn by its font module.
TEST(DispMetricsCursors, TheCursorFontGivesRealCursorsUntilUnload) {
  fdtest::TPathSettings Registry;
  SetNumber(Registry, "Cursors PPI", 96);
  SetDisplayQueries(PlatformDisplayQueries());
  const std::string Shared = WindowsPath(vptest::BinaryDir() + "/dist/Shared/");
  // The font unit is shut down first, so that the following start takes up the new module path.
  // The folder list is cleared so that the cursor font can come only from the folder added here.
  DoneQuickFontUnit();
  SetFontCacheModulePath(Shared + "RivizIdorOvevo.dll");
  InitQuickFontUnit();
  ClearFontFolders();
  AddFontFolder(Shared + "Artwork\\Fonts");
  const HCURSOR Arrow = LoadCursorW(nullptr, IDC_ARROW);

  InitDispMetricsUnit();
  // Comes after the metrics unit has started: it supplies the glyph source, and the cursors are
  // then built from it.
  InitCursorGlyphFontUnit();
  for (const int32_t Index : {0, -2, -21, 200}) {
    SCOPED_TRACE(Index);
    void* Built = BuiltCursor(Index);
    ASSERT_NE(Built, nullptr);
    EXPECT_EQ(ToolkitCursor(Index), Built);
    const TCursorFacts Facts = FactsOf(Built);
    EXPECT_EQ(Facts.Width, 32);
    const TCursorPixels Pixels = PixelsOf(Built);
    EXPECT_GT(Pixels.White, 10);  // the body
    EXPECT_GT(Pixels.Black, 10);  // the rim
    // The cursor must cover less than half of the 32 x 32 image, 512 pixels, which rules out an
    // image that is filled or lacks transparency.
    EXPECT_LT(Pixels.Visible, 32 * 32 / 2);
  }
  // The arrow's tip is its hot spot, in the top-left corner.
  const TCursorFacts Default = FactsOf(BuiltCursor(0));
  EXPECT_LE(Default.HotX, 4);
  EXPECT_LE(Default.HotY, 4);

  std::vector<void*> Created;
  for (int32_t Index : ReplacedCursorIndices()) {
    if (void* C = BuiltCursor(Index)) Created.push_back(C);
  }
  // Unloading the font unit alone must already return the platform cursors and destroy the built
  // ones, while the metrics unit is still running.
  FinalizeCursorGlyphFontUnit();
  EXPECT_EQ(ToolkitCursor(0), Arrow);
  EXPECT_EQ(ToolkitCursor(-2), Arrow);
  for (void* C : Created) EXPECT_FALSE(FactsOf(C).Valid) << "cursor left alive at unload";
  FinalizeDispMetricsUnit();
  DoneQuickFontUnit();
  SetFontCacheModulePath("");
}

// The colour image of a cursor as straight $AARRGGBB words, rows top-down; empty on failure.
std::vector<uint32_t> ColourPixelsOf(void* Cursor, int32_t& Side) {
  std::vector<uint32_t> Pixels;
  ICONINFO Info{};
  Side = 0;
  if (!Cursor || !GetIconInfo(static_cast<HCURSOR>(Cursor), &Info)) return Pixels;
  BITMAP Bitmap{};
  if (Info.hbmColor && GetObjectW(Info.hbmColor, sizeof(Bitmap), &Bitmap) && Bitmap.bmWidth == Bitmap.bmHeight) {
    BITMAPINFO Format{};
    Format.bmiHeader.biSize = sizeof(Format.bmiHeader);
    Format.bmiHeader.biWidth = Bitmap.bmWidth;
    Format.bmiHeader.biHeight = -Bitmap.bmHeight;
    Format.bmiHeader.biPlanes = 1;
    Format.bmiHeader.biBitCount = 32;
    Format.bmiHeader.biCompression = BI_RGB;
    Pixels.resize(static_cast<size_t>(Bitmap.bmWidth) * Bitmap.bmHeight);
    HDC Screen = GetDC(nullptr);
    if (GetDIBits(Screen, Info.hbmColor, 0, Bitmap.bmHeight, Pixels.data(), &Format, DIB_RGB_COLORS) == Bitmap.bmHeight)
      Side = Bitmap.bmWidth;
    else
      Pixels.clear();
    ReleaseDC(nullptr, Screen);
  }
  if (Info.hbmColor) DeleteObject(Info.hbmColor);
  if (Info.hbmMask) DeleteObject(Info.hbmMask);
  return Pixels;
}

// A pointing cursor clicks at its tip: the hot spot read back from the cursor is the topmost pixel
// of the white body (at least a quarter covered), nothing of the body lies above it in its
// column, and for the arrows nothing lies left of it either. At the standard 32-pixel cursors and
// at 64-pixel ones, whose glyph pixels are two screen pixels.
TEST(DispMetricsCursors, PointingCursorsHaveTheirHotSpotOnTheTip) {
  const std::string Shared = WindowsPath(vptest::BinaryDir() + "/dist/Shared/");
  // The font module is set up once for both cursor sizes. The metrics and cursor units are
  // restarted inside the loop, because the cursor PPI is read at start-up.
  DoneQuickFontUnit();
  SetFontCacheModulePath(Shared + "RivizIdorOvevo.dll");
  InitQuickFontUnit();
  ClearFontFolders();
  AddFontFolder(Shared + "Artwork\\Fonts");
  struct TCase {
    int32_t Index;
    bool LeftEdge;  // an arrow: its left edge runs straight down from the tip
  } Cases[] = {{0, true}, {-2, true}, {-20, true}, {-12, true}, {-13, true}, {-16, true}, {208, true},
               {-21, false}, {-10, false}, {210, false}};
  // 96 gives 32-pixel cursors with glyphs of 16, 192 gives 64-pixel cursors with glyphs of 32.
  for (const int32_t CursorsPPI : {96, 192}) {
    fdtest::TPathSettings Registry;
    SetNumber(Registry, "Cursors PPI", CursorsPPI);
    SetDisplayQueries(PlatformDisplayQueries());
    InitDispMetricsUnit();
    InitCursorGlyphFontUnit();
    for (const TCase& C : Cases) {
      SCOPED_TRACE(testing::Message() << "cursor " << C.Index << ", Cursors PPI " << CursorsPPI);
      void* Cursor = BuiltCursor(C.Index);
      ASSERT_NE(Cursor, nullptr);
      const TCursorFacts Facts = FactsOf(Cursor);
      int32_t Side = 0;
      const std::vector<uint32_t> Pixels = ColourPixelsOf(Cursor, Side);
      ASSERT_GT(Side, 0);
      EXPECT_EQ(Side, Facts.Width);
      // The body is white and both rim and shadow are black, so the red channel alone tells how
      // much body a pixel holds; 64 of 255 is the quarter. Points outside the image count as
      // empty, which allows the look above a hot spot in row 0.
      auto Body = [&](int32_t X, int32_t Y) {
        return X >= 0 && Y >= 0 && X < Side && Y < Side && ((Pixels[Y * Side + X] >> 16) & 0xFF) >= 64;
      };
      // Both start one past the last valid coordinate, so an image without any body pixel cannot
      // match the hot spot.
      int32_t Top = Side, Left = Side;
      for (int32_t Y = 0; Y < Side; ++Y)
        for (int32_t X = 0; X < Side; ++X)
          if (Body(X, Y)) Top = std::min(Top, Y), Left = std::min(Left, X);
      EXPECT_TRUE(Body(Facts.HotX, Facts.HotY)) << "hot spot " << Facts.HotX << "," << Facts.HotY;
      EXPECT_FALSE(Body(Facts.HotX, Facts.HotY - 1));
      EXPECT_EQ(Facts.HotY, Top);
      if (C.LeftEdge) {
        EXPECT_EQ(Facts.HotX, Left);
      }
    }
    // The cursor font unit goes first, then the metrics unit, the reverse of the start order. The
    // next round begins without cursors or settings from this one.
    FinalizeCursorGlyphFontUnit();
    FinalizeDispMetricsUnit();
  }
  DoneQuickFontUnit();
  SetFontCacheModulePath("");
}

// ---- helpers -----------------------------------------------------------------------------------

struct TRecorded {
  UINT Message;
  WPARAM WParam;
  POINT At;
};
// A global because the window procedure is a plain callback with no object to store into. Both
// windows write here, so the order of entries is the order of delivery.
std::vector<TRecorded> Recorded;

LRESULT CALLBACK RecordingProc(HWND Window, UINT Message, WPARAM W, LPARAM L) {
  if ((Message >= WM_MOUSEFIRST && Message <= WM_MOUSELAST)) {
    // The coordinates are signed 16-bit halves. Without the cast to SHORT, a point left of or
    // above the window would read as a large positive number.
    Recorded.push_back({Message, W, POINT{static_cast<SHORT>(LOWORD(L)), static_cast<SHORT>(HIWORD(L))}});
    return 0;
  }
  return DefWindowProcW(Window, Message, W, L);
}

class WindowHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW Class{};
    Class.lpfnWndProc = &RecordingProc;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.lpszClassName = L"VpFormsHelperTest";
    // The class stays registered for the life of the process. For the second test of this fixture
    // the call fails and is ignored, and the windows use the class that is already there.
    RegisterClassW(&Class);
    // The windows are at different places, so one screen point has different client coordinates in
    // each. They are popups without a frame and are never shown.
    First = CreateWindowExW(0, Class.lpszClassName, L"", WS_POPUP, 100, 100, 50, 50, nullptr, nullptr, Class.hInstance, nullptr);
    Second = CreateWindowExW(0, Class.lpszClassName, L"", WS_POPUP, 300, 200, 50, 50, nullptr, nullptr, Class.hInstance, nullptr);
    ASSERT_TRUE(First && Second);
    Recorded.clear();
  }
  void TearDown() override {
    DestroyWindow(First);
    DestroyWindow(Second);
  }
  HWND First = nullptr, Second = nullptr;
};

TEST_F(WindowHelpers, SynthesizedClickGoesDownToOneAndUpToTheOther) {
  struct TCase {
    // Up and Keys describe the release message. In Flags, 4 stands for Shift and 1 for Ctrl, so 5
    // sets both. For the extra buttons the high word of WParam names the button.
    int32_t Kind, Flags;
    UINT Down, Up;
    WPARAM Keys;
  };
  const TCase Cases[] = {
      {sbLeft, 0, WM_LBUTTONDOWN, WM_LBUTTONUP, 0},
      {sbRight, 4, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_SHIFT},
      {sbMiddle, 1, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_CONTROL},
      {sbExtra1, 5, WM_XBUTTONDOWN, WM_XBUTTONUP, MK_SHIFT | MK_CONTROL | (XBUTTON1 << 16)},
      {sbExtra2, 0, WM_XBUTTONDOWN, WM_XBUTTONUP, XBUTTON2 << 16},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Kind);
    Recorded.clear();
    SynthesizeClick(First, Second, POINT{110, 120}, C.Kind, C.Flags);
    // No message loop runs here, so both messages must have been delivered during the call itself
    // and not merely queued.
    ASSERT_EQ(Recorded.size(), 2u);
    EXPECT_EQ(Recorded[0].Message, C.Down);
    EXPECT_EQ(Recorded[1].Message, C.Up);
    EXPECT_EQ(Recorded[1].WParam, C.Keys);
    EXPECT_NE(Recorded[0].WParam & ~C.Keys, 0u);  // the button's own flag on the way down
    // The same screen point in each window's client coordinates.
    POINT InFirst{110, 120}, InSecond{110, 120};
    ScreenToClient(First, &InFirst);
    ScreenToClient(Second, &InSecond);
    // The first window starts at (100, 100), so the point is (10, 20) there. The second starts at
    // (300, 200), which gives (-190, -80) and exercises the signed coordinates.
    EXPECT_EQ(Recorded[0].At.x, InFirst.x);
    EXPECT_EQ(Recorded[0].At.y, InFirst.y);
    EXPECT_EQ(Recorded[1].At.x, InSecond.x);
    EXPECT_EQ(Recorded[1].At.y, InSecond.y);
  }
}

TEST_F(WindowHelpers, DropPendingMouseMoveRemovesOneMove) {
  PostMessageW(First, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
  PostMessageW(First, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  // A message of another kind is queued behind the moves, to show that only mouse moves are taken
  // and that the third call leaves this one alone.
  PostMessageW(First, WM_USER, 0, 0);
  EXPECT_TRUE(DropPendingMouseMove(First));
  EXPECT_TRUE(DropPendingMouseMove(First));
  EXPECT_FALSE(DropPendingMouseMove(First));
  MSG M{};
  EXPECT_TRUE(PeekMessageW(&M, First, 0, 0, PM_REMOVE));
  EXPECT_EQ(M.message, static_cast<UINT>(WM_USER));
}

TEST(WindowHelpersPlain, KeysFilesAndFolders) {
  BYTE Keys[256]{};
  ASSERT_TRUE(GetKeyboardState(Keys));
  BYTE Changed[256];
  std::copy(std::begin(Keys), std::end(Keys), Changed);
  // In a keyboard state the high bit means that the key is held and the low bit that it is
  // toggled.
  Changed[VK_SHIFT] = 0x80;
  Changed[VK_CONTROL] = 0x01;  // toggled only
  SetKeyboardState(Changed);
  EXPECT_TRUE(IsKeyDown(VK_SHIFT));
  EXPECT_FALSE(IsKeyDown(VK_CONTROL));
  // Restores the saved state, so that the changed keys do not affect later tests on this thread.
  SetKeyboardState(Keys);

  // Only bit 7 counts: 0xFF80 has it among others, while 0x7F has all the bits below it and still
  // gives false.
  EXPECT_TRUE(ButtonMessageBit(0x80));
  EXPECT_TRUE(ButtonMessageBit(0xFF80));
  EXPECT_FALSE(ButtonMessageBit(0x7F));

  const std::string Temp = TemporaryFolder();
  ASSERT_FALSE(Temp.empty());
  EXPECT_EQ(Temp.back(), '\\');
  // The process id and a random number keep parallel runs and leftovers of an earlier run from
  // meeting the same name, which would break the first check.
  const std::string File = Temp + "vp_forms_exists_" + std::to_string(GetCurrentProcessId()) + "_" +
                           std::to_string(std::random_device{}()) + ".txt";
  EXPECT_FALSE(FileExistsSilent(File));
  // An empty file is enough, and it is closed at once so that it can be deleted at the end.
  std::FILE* F = std::fopen(File.c_str(), "wb");
  ASSERT_NE(F, nullptr);
  std::fclose(F);
  EXPECT_TRUE(FileExistsSilent(File));
  EXPECT_FALSE(FileExistsSilent(Temp));  // a folder is no file
  EXPECT_FALSE(FileExistsSilent("q:\\no\\such\\drive.txt"));
  DeleteFileA(File.c_str());
  EXPECT_NE(LayeredWindowEntry(), nullptr);
}

}  // namespace
