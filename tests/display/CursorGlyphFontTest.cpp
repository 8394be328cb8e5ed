// The cursor glyph source against the real font-cache module (loaded by path from this tree's
// dist folder) and the built cursor font: both passes, the glyph origin as the hot spot, missing
// font, module or glyph, the composed cursor image, and the unit's install and removal.
#include "CursorGlyphFont.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <string>
#include <vector>

#include "QuickDispMetrics.h"
#include "QuickFont.h"
#include "QuickFontModule.h"
#include "ShippedFiles.h"
#include "TestPaths.h"

namespace {

using vptest::FontModuleFile;
constexpr char Sep = vptest::PathSeparator;
std::string SharedDist() { return vptest::SharedDistDir(); }
std::string ArtworkFonts() { return vptest::ArtworkFontsDir(); }
std::string NoSuchFolder() { return SharedDist() + "no-such-font-folder" + Sep; }

int NoticeCount = 0;
void CountNotice(const char*, const char*) { ++NoticeCount; }

int32_t CoveredPixels(const TCursorGlyph& G) {
  int32_t N = 0;
  for (uint8_t C : G.Coverage) N += C > 0;
  return N;
}

// The real module, and the artwork fonts behind a folder without them: the cursor font is found
// by looking through the folders from the last to the first.
class CursorGlyphFontTest : public ::testing::Test {
 protected:
  void SetUp() override { UseModule(SharedDist() + FontModuleFile); }
  void TearDown() override {
    FinalizeCursorGlyphFontUnit();
    FinalizeDispMetricsUnit();
    SetCursorGlyphSource(nullptr);
    SetCursorPlatform(nullptr);
    DoneQuickFontUnit();
    SetFontCacheModulePath("");
    SetFontCacheMissingNotice(nullptr);
  }
  static void UseModule(const std::string& Path) {
    DoneQuickFontUnit();
    SetFontCacheModulePath(Path);
    NoticeCount = 0;
    SetFontCacheMissingNotice(&CountNotice);
    InitQuickFontUnit();
    ClearFontFolders();
    AddFontFolder(ArtworkFonts());
    AddFontFolder(NoSuchFolder());
  }
};

TEST_F(CursorGlyphFontTest, BothPassesRenderWithTheOutlineAroundTheBody) {
  struct TCase {
    char Ch;
    int32_t Size;
    double BodyWidth, BodyHeight;  // design pixels at 16 pixels per em, scaled
  };
  const TCase Cases[] = {{'Z', 16, 10.6, 17.2}, {'Z', 32, 10.6, 17.2}, {'M', 16, 0, 0}};
  TCursorGlyphFont Font;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Ch << " at " << C.Size);
    TCursorGlyph Outline, Body;
    ASSERT_TRUE(Font.RenderGlyph(C.Ch, C.Size, TCursorGlyphPass::Outline, Outline));
    ASSERT_TRUE(Font.RenderGlyph(C.Ch, C.Size, TCursorGlyphPass::Body, Body));
    for (const TCursorGlyph* G : {&Outline, &Body}) {
      ASSERT_EQ(G->Coverage.size(), static_cast<size_t>(G->Width) * G->Height);
      EXPECT_GT(CoveredPixels(*G), 0);
    }
    EXPECT_GT(CoveredPixels(Outline), CoveredPixels(Body));
    if (C.BodyWidth > 0) {
      EXPECT_NEAR(Body.Width, C.BodyWidth * C.Size / 16, 2.0);
      EXPECT_NEAR(Body.Height, C.BodyHeight * C.Size / 16, 2.0);
    }
    // Placed by their origins, the outline reaches beyond the body on all four sides...
    EXPECT_LE(-Outline.OriginX, -Body.OriginX - 1);
    EXPECT_LE(-Outline.OriginY, -Body.OriginY - 1);
    EXPECT_GE(Outline.Width - Outline.OriginX, Body.Width - Body.OriginX + 1);
    EXPECT_GE(Outline.Height - Outline.OriginY, Body.Height - Body.OriginY + 1);
    // ...and every solid body pixel lies on it.
    for (int32_t Y = 0; Y < Body.Height; ++Y) {
      for (int32_t X = 0; X < Body.Width; ++X) {
        if (Body.Coverage[Y * Body.Width + X] < 128) continue;
        const int32_t OX = X + Outline.OriginX - Body.OriginX, OY = Y + Outline.OriginY - Body.OriginY;
        ASSERT_TRUE(OX >= 0 && OY >= 0 && OX < Outline.Width && OY < Outline.Height) << X << "," << Y;
        EXPECT_GT(Outline.Coverage[OY * Outline.Width + OX], 0) << X << "," << Y;
      }
    }
  }
  // Sizes beyond the font's range are clamped to 1..1000, not refused.
  for (const auto& [Asked, Clamped] : {std::pair{0, 1}, std::pair{-20, 1}, std::pair{5000, 1000}}) {
    SCOPED_TRACE(Asked);
    TCursorGlyph A, B;
    const bool Drawn = Font.RenderGlyph('Z', Asked, TCursorGlyphPass::Body, A);
    EXPECT_EQ(Drawn, Font.RenderGlyph('Z', Clamped, TCursorGlyphPass::Body, B));
    EXPECT_EQ(A.Width, B.Width);
    EXPECT_EQ(A.Height, B.Height);
  }
}

// The origin is the hot spot: a pointing cursor has its tip there, a symmetric one its centre.
TEST_F(CursorGlyphFontTest, TheOriginIsTheHotSpotOfTheGlyph) {
  struct TCase {
    char Ch;
    bool Centred;  // otherwise the tip: the ink starts at the origin
  };
  const TCase Cases[] = {{'Z', false}, {'R', false}, {'n', false}, {'M', true}, {'A', true}, {'G', true}};
  TCursorGlyphFont Font;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Ch);
    TCursorGlyph Body;
    ASSERT_TRUE(Font.RenderGlyph(C.Ch, 16, TCursorGlyphPass::Body, Body));
    EXPECT_GE(Body.OriginX, 0);
    EXPECT_GE(Body.OriginY, 0);
    EXPECT_LE(Body.OriginX, Body.Width);
    EXPECT_LE(Body.OriginY, Body.Height);
    if (C.Centred) {
      EXPECT_NEAR(Body.OriginX, Body.Width / 2.0, 1.5);
      EXPECT_NEAR(Body.OriginY, Body.Height / 2.0, 1.5);
    } else {
      EXPECT_LE(Body.OriginX, 1);
      EXPECT_LE(Body.OriginY, 1);
      EXPECT_GT(Body.Coverage[Body.OriginY * Body.Width + Body.OriginX], 0);  // the tip pixel
    }
  }
}

TEST_F(CursorGlyphFontTest, MissingFontModuleOrGlyphGivesNothing) {
  TCursorGlyph Out;
  {
    // The module would draw a fallback text face: an 'Z' of it is no cursor.
    TCursorGlyphFont Missing("NoSuchCursors.qvfont");
    EXPECT_FALSE(Missing.RenderGlyph('Z', 16, TCursorGlyphPass::Outline, Out));
    EXPECT_TRUE(Out.Coverage.empty());
  }
  {
    TCursorGlyphFont Font;
    for (const char Ch : {' ', '~', '\0'}) {  // no glyph, an empty .notdef, no character
      EXPECT_FALSE(Font.RenderGlyph(Ch, 16, TCursorGlyphPass::Body, Out)) << int(Ch);
      EXPECT_TRUE(Out.Coverage.empty());
    }
  }
  UseModule(SharedDist() + "no-such-module-file");
  TCursorGlyphFont Font;
  EXPECT_FALSE(Font.RenderGlyph('Z', 16, TCursorGlyphPass::Outline, Out));
  EXPECT_EQ(NoticeCount, 1);
}

TEST_F(CursorGlyphFontTest, ComposedCursorHasABlackRimAWhiteBodyAndTheTipAsHotSpot) {
  TCursorGlyphFont Font;
  TCursorImage Image;
  ASSERT_TRUE(RenderCursorImage(Font, 'Z', 16, false, -1, Image));
  EXPECT_EQ(Image.Side, 32);  // fits the standard cell
  // The tip, just inside the black rim of the top-left corner, is on the cursor.
  EXPECT_LE(Image.HotX, 4);
  EXPECT_LE(Image.HotY, 4);
  EXPECT_EQ(Image.Pixels[Image.HotY * Image.Side + Image.HotX] >> 24, 0xFFu);
  int32_t White = 0, Black = 0;
  for (uint32_t P : Image.Pixels) {
    White += P == 0xFFFFFFFFu;
    Black += P == 0xFF000000u;
  }
  EXPECT_GT(White, 20);
  EXPECT_GT(Black, 20);
}

class TRecordingCursors : public TCursorPlatform {
 public:
  void CursorSize(int32_t& W, int32_t& H) override { W = H = 32; }
  bool CursorShadow() override { return false; }
  void* CreateCursor(const TCursorImage&) override { return reinterpret_cast<void*>(++Next); }
  void DestroyCursor(void*) override { ++Destroyed; }
  void InstallCursor(int32_t Index, void* C) override {
    if (C) Installed[Index] = C;
    else Installed.erase(Index);
  }
  intptr_t Next = 0;
  int Destroyed = 0;
  std::map<int32_t, void*> Installed;
};

TEST_F(CursorGlyphFontTest, TheUnitInstallsTheFontAndRemovesItAtUnload) {
  TRecordingCursors Platform;
  SetCursorPlatform(&Platform);
  InitDispMetricsUnit();
  EXPECT_TRUE(Platform.Installed.empty());  // no glyph source yet

  InitCursorGlyphFontUnit();
  // Every index with a glyph but 204 (none) gets a cursor from the font.
  EXPECT_EQ(Platform.Installed.size(), ReplacedCursorIndices().size());
  EXPECT_NE(BuiltCursor(0), nullptr);
  EXPECT_NE(BuiltCursor(-2), nullptr);

  FinalizeCursorGlyphFontUnit();
  EXPECT_TRUE(Platform.Installed.empty());
  EXPECT_EQ(Platform.Destroyed, static_cast<int>(Platform.Next));
  BuildCursors();  // the source is gone: the platform cursors stay
  EXPECT_TRUE(Platform.Installed.empty());
}

}  // namespace
