// TQuickFont against the real font-cache module (loaded by path from this tree's dist folder) and
// the shipped artwork fonts: properties and their clamps, presets resolved through font folders,
// the installed-fonts table, measuring against drawing, and a missing module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "DIBmp.h"
#include "QuickFont.h"
#include "QuickFontModule.h"
#include "ShippedFiles.h"
#include "TestPaths.h"

namespace fs = std::filesystem;

namespace {

using vptest::FontModuleFile;
constexpr char Sep = vptest::PathSeparator;
std::string SharedDist() { return vptest::SharedDistDir(); }
std::string ArtworkFonts() { return vptest::ArtworkFontsDir(); }

// The missing-module notice is installed as a plain function without a context pointer, so its
// result has to live in globals. SetUp resets this count before each test.
int NoticeCount = 0;
void CountNotice(const char*, const char*) { ++NoticeCount; }
// A message box runs a message loop: code it dispatches may ask for the module meanwhile.
bool LoadedSeenInsideNotice = true;
// Counting comes before the query, so a query that raised a second notice would show up as a count
// above one. The flag starts out true, so it can be false only if this notice ran and was told
// that the module is not loaded.
void ReentrantNotice(const char*, const char*) {
  ++NoticeCount;
  LoadedSeenInsideNotice = FontCacheLoaded();
}

// Every test starts from the real module and one folder: the shipped artwork fonts.
class QuickFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Whatever an earlier test left is dropped first, then the module path and the notice are set,
    // and only then does UseFolders start the unit again. The installed-fonts table is emptied so
    // that the fonts of the machine running the test cannot change how a name resolves.
    DoneQuickFontUnit();
    SetFontCacheModulePath(SharedDist() + FontModuleFile);
    NoticeCount = 0;
    SetFontCacheMissingNotice(&CountNotice);
    SetInstalledFonts({});
    UseFolders({ArtworkFonts()});
  }
  void TearDown() override {
    for (const fs::path& P : Temporary) fs::remove_all(P);
    DoneQuickFontUnit();
  }

  // The order matters: the folder list is cleared after the unit starts, so just the given folders
  // remain, in the given order. Presets come last because their file names are resolved against
  // the folders known at that moment; adding a folder later would need the presets built again.
  static void UseFolders(const std::vector<std::string>& Folders) {
    InitQuickFontUnit();
    ClearFontFolders();
    for (const std::string& F : Folders) AddFontFolder(F);
    CreateStandardPresets();
  }

  // A new empty folder, removed after the test (returned with a separator).
  std::string TempFolder() {
    // The number of folders made so far is part of the name, so two calls in one test give
    // different folders. A leftover from an interrupted run with the same name is removed first,
    // since the tests count on certain files being absent.
    fs::path P = fs::temp_directory_path() /
                 ("quickfont-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  std::to_string(Temporary.size()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(P);
    fs::create_directories(P);
    Temporary.push_back(P);
    return P.string() + Sep;
  }
  static void CopyFont(const std::string& From, const std::string& To) {
    fs::copy_file(ArtworkFonts() + From, To, fs::copy_options::overwrite_existing);
  }

  std::vector<fs::path> Temporary;
};

int ChangeCount = 0;
// Gives the change event an object and a method to bind to; the count itself is global, so the
// test sets it to zero before making changes.
struct TChangeCounter {
  void Changed(vcl::TObject*) { ++ChangeCount; }
};

TEST_F(QuickFontTest, DefaultsAndClamps) {
  TQuickFont F;
  EXPECT_EQ(F.Name(), "arial");
  EXPECT_EQ(F.FileName(), ArtworkFonts() + "arial.ttf");
  EXPECT_EQ(F.Height(), 16);
  EXPECT_EQ(F.Size(), 12);
  EXPECT_EQ(F.Aspect(), 1);
  EXPECT_EQ(F.Sharpness(), 1);
  EXPECT_EQ(F.Filter(), QFF_Default);
  EXPECT_EQ(F.Hinting(), QFH_Default);
  EXPECT_EQ(F.FontFlags(), 0u);
  EXPECT_EQ(F.Color(), -1);
  EXPECT_EQ(F.YSpacing, 1);
  EXPECT_EQ(F.MaxXSpacing, 8);
  EXPECT_TRUE(F.StoresDescription());

  struct Case { bool BySize; float Value; float Height; float Size; };
  // Height and size keep a ratio of 4 to 3, and the height is what gets limited. A size of 9 gives
  // height 12; height -20 loses its sign and gives size 15; 5000 is cut to 1000, so size 750; 0.25
  // is raised to 1, so size 0.75.
  const Case Cases[] = {
      {true, 9, 12, 9}, {false, -20, 20, 15}, {false, 5000, 1000, 750}, {false, 0.25f, 1, 0.75f},
      {true, -3, 4, 3},
  };
  for (const Case& C : Cases) {
    if (C.BySize) F.SetSize(C.Value); else F.SetHeight(C.Value);
    EXPECT_FLOAT_EQ(F.Height(), C.Height) << C.Value;
    EXPECT_FLOAT_EQ(F.Size(), C.Size) << C.Value;
  }
  // Unlike a negative height, which loses its sign, a negative weight aspect is cut to zero.
  F.SetWeightAspect(-0.5f);
  EXPECT_EQ(F.WeightAspect(), 0);
}

TEST_F(QuickFontTest, SettersNotifyOncePerChangeAndColourKeepsTheFontRealised) {
  TQuickFont F;
  TChangeCounter Counter;
  F.OnChange = vcl::TNotifyEvent::Bind<&TChangeCounter::Changed>(&Counter);
  ChangeCount = 0;
  F.SetHeight(20);
  F.SetHeight(20);
  F.SetWeight(0.5f);
  F.SetWeight(0.5f);
  F.SetFilter(QFF_Blur);
  F.SetFilter(QFF_Blur);
  // Six calls give three notifications, because setting a value the font already has is silent.
  EXPECT_EQ(ChangeCount, 3);

  F.Realize();
  ASSERT_NE(F.Handle(), nullptr);
  FcFont* Before = F.Handle();
  F.SetColor(0x123456);
  F.SetColor(0x123456);
  // The count goes from 3 to 4: one for the first colour call, none for the repeated one, and none
  // for Realize.
  EXPECT_EQ(ChangeCount, 4);
  EXPECT_FALSE(F.Dirty());
  double W = 0, H = 0;
  // Measuring uses the realised font, so this is where a stale one would be replaced. The handle
  // is compared only afterwards for that reason.
  F.TextExtent(u"x", 0, W, H);
  EXPECT_EQ(F.Handle(), Before) << "a colour change must not re-create the font object";
  F.SetItalic(0.5f);
  EXPECT_TRUE(F.Dirty());
}

TEST_F(QuickFontTest, PresetNamesIgnoreCaseAndReplaceInPlace) {
  const char* Order[] = {"P_SmallBold", "P_Small", "P_Tiny", "P_Tiny2", "P_Normal", "P_NormalLight",
                         "P_NormalBold", "P_Large", "P_LargeBold", "P_TitleBar", "P_LargeTitleBar",
                         "P_DigitWheel", "P_Monospaced", "P_QVGlyphs", "P_WebSymbols"};
  // This has to be a fatal check, since the loop below dereferences a preset for each of the 15
  // indexes.
  ASSERT_EQ(PresetCount(), 15);
  for (int32_t I = 0; I < 15; ++I) EXPECT_EQ(Preset(I)->Name(), Order[I]);

  TQuickFont F;
  // Height 30 is set first to show that taking a preset's name overwrites the description already
  // there: the height becomes 11. The name keeps the caller's spelling, and the font then no
  // longer stores its own description.
  F.SetHeight(30);
  F.SetName("p_normal");
  EXPECT_EQ(F.Name(), "p_normal");
  EXPECT_EQ(F.Height(), 11);
  EXPECT_EQ(F.FileName(), Preset(FindPreset("P_Normal"))->FileName());
  EXPECT_FALSE(F.StoresDescription());

  // The preset list takes ownership of the replacement. Its name matches P_Small when case is
  // ignored, so it takes over index 1 and the count stays at 15; appending it would have shifted
  // lookups to a second entry.
  auto Replacement = std::make_unique<TQuickFont>();
  Replacement->Rename("P_SMALL");
  Replacement->SetHeight(42);
  RegisterPreset(std::move(Replacement));
  EXPECT_EQ(PresetCount(), 15);
  EXPECT_EQ(FindPreset("p_small"), 1);
  EXPECT_EQ(Preset(1)->Height(), 42);
  EXPECT_EQ(FindPreset("P_Nothing"), -1);
}

TEST_F(QuickFontTest, PresetsWithoutTheSystemFace) {
  const std::string Empty = TempFolder();
  // The empty folder goes first so that the two outcomes can be told apart: a file found in the
  // artwork folder gets that folder's path, and one found nowhere keeps the path in the empty
  // folder.
  UseFolders({Empty, ArtworkFonts()});
  const TQuickFont* Normal = Preset(FindPreset("P_Normal"));
  EXPECT_EQ(Normal->FileName(), ArtworkFonts() + "OpenSans-Regular.ttf");
  EXPECT_FLOAT_EQ(Normal->Weight(), -0.075f);
  EXPECT_FLOAT_EQ(Normal->Aspect(), 0.96f);
  const TQuickFont* Light = Preset(FindPreset("P_NormalLight"));
  EXPECT_EQ(Light->FileName(), Normal->FileName());
  // With no separate light file, the light preset shares the regular file and differs by a lower
  // weight, -0.2 against -0.075.
  EXPECT_FLOAT_EQ(Light->Weight(), -0.2f);
  const TQuickFont* Small = Preset(FindPreset("P_Small"));
  EXPECT_EQ(Small->XSpacing, 0.3);
  const TQuickFont* Tiny = Preset(FindPreset("P_Tiny"));
  // A file found nowhere keeps the first folder's candidate; the module falls back for it.
  EXPECT_EQ(Tiny->FileName(), Empty + "tahoma.ttf");
  EXPECT_FLOAT_EQ(Tiny->Weight(), 0.7f);
  EXPECT_EQ(Tiny->XSpacing, 1.7);
  EXPECT_FLOAT_EQ(Preset(FindPreset("P_Tiny2"))->Aspect(), 0.9f);
  EXPECT_FLOAT_EQ(Preset(FindPreset("P_LargeBold"))->Aspect(), 0.96f);
  EXPECT_FLOAT_EQ(Preset(FindPreset("P_LargeBold"))->Height(), 13);
  EXPECT_FLOAT_EQ(Preset(FindPreset("P_LargeBold"))->Weight(), 0.5f);
  EXPECT_EQ(Preset(FindPreset("P_Monospaced"))->FileName(), Empty + "lucon.ttf");
  EXPECT_EQ(Preset(FindPreset("P_DigitWheel"))->FileName(), ArtworkFonts() + "OpenSans-CondLight.ttf");
  const TQuickFont* Glyphs = Preset(FindPreset("P_QVGlyphs"));
  EXPECT_EQ(Glyphs->FileName(), ArtworkFonts() + "QVGlyphsEx.qvfont");
  EXPECT_EQ(Glyphs->FontFlags(), 0x20u);
  EXPECT_EQ(Glyphs->Hinting(), QFH_Internal);
  EXPECT_EQ(Glyphs->Filter(), QFF_Sharper);
  EXPECT_EQ(Preset(FindPreset("P_WebSymbols"))->FontFlags(), 0x120u);
}

TEST_F(QuickFontTest, PresetsWithTheSystemFaceInTheFirstFolder) {
  const std::string System = TempFolder();
  // Open Sans is copied under the system face's file names. The presets are chosen by whether
  // those files exist, so the glyphs inside make no difference here.
  CopyFont("OpenSans-Regular.ttf", System + "segoeui.ttf");
  CopyFont("OpenSans-Regular.ttf", System + "segoeuisl.ttf");
  UseFolders({System, ArtworkFonts()});
  const TQuickFont* Normal = Preset(FindPreset("P_Normal"));
  EXPECT_EQ(Normal->FileName(), System + "segoeui.ttf");
  // With the system face present, the corrections used for the substitute disappear: weight goes
  // from -0.075 to 0 and aspect from 0.96 to 1.
  EXPECT_EQ(Normal->Weight(), 0);
  EXPECT_EQ(Normal->Aspect(), 1);
  EXPECT_EQ(Preset(FindPreset("P_NormalLight"))->FileName(), System + "segoeuisl.ttf");
  EXPECT_EQ(Preset(FindPreset("P_NormalLight"))->Weight(), 0);
  EXPECT_EQ(Preset(FindPreset("P_Small"))->XSpacing, 0.1);
  EXPECT_FLOAT_EQ(Preset(FindPreset("P_Tiny"))->Weight(), 1.0f);
  EXPECT_EQ(Preset(FindPreset("P_Tiny"))->XSpacing, 2.0);
  EXPECT_EQ(Preset(FindPreset("P_NormalBold"))->Aspect(), 1);
  // This file was not copied either, so it keeps the first folder's path. What changes is the
  // candidate: consola.ttf when the system face is there, lucon.ttf when it is not.
  EXPECT_EQ(Preset(FindPreset("P_Monospaced"))->FileName(), System + "consola.ttf");
}

TEST_F(QuickFontTest, SetNameResolvesThroughTheTableAndTheFolders) {
  const std::string First = TempFolder();
  const std::string Second = TempFolder();
  const std::string Third = TempFolder();
  CopyFont("OpenSans-Regular.ttf", Second + "found.ttf");
  for (const std::string& Folder : {First, Second, Third}) CopyFont("OpenSans-Regular.ttf", Folder + "all.ttf");
  CopyFont("OpenSans-Regular.ttf", Second + "later.ttf");
  CopyFont("OpenSans-Regular.ttf", Third + "later.ttf");
  UseFolders({First, Second, Third});
  // The bold record comes first and names a file that does exist in the second folder. Picking it
  // by position or by existence would give found.ttf, so the expected fancy.ttf shows that the
  // regular style decides.
  SetInstalledFonts({{"Fancy Face", "found.ttf", fsBold}, {"Fancy Face", "fancy.ttf", 0}});
  struct Case { std::string Name; std::string File; };
  // The first folder's path is tried first, and the other folders are searched only if that file
  // is missing. So "all" stays in the first folder, although the third has it too, while "later"
  // is missing from the first and is taken from the third rather than the second.
  const Case Cases[] = {
      {"found", Second + "found.ttf"},                   // found by the folder search
      {"all", First + "all.ttf"},                        // the first folder's file stands
      {"later", Third + "later.ttf"},                    // the search runs from the last folder
      {"Fancy Face", First + "fancy.ttf"},               // regular face from the table, not found on disk
      {"absent.otf", First + "absent.otf"},              // extension kept
      {Second + "found.ttf", Second + "found.ttf"},      // a full path stands
  };
  for (const Case& C : Cases) {
    TQuickFont F;
    F.SetName(C.Name);
    EXPECT_EQ(F.FileName(), C.File) << C.Name;
    EXPECT_EQ(F.Name(), C.Name);
  }
}

TEST_F(QuickFontTest, FindFontFileBestMatch) {
  const std::vector<TFontRecord> Records = {
      {"Alpha", "alpha-b.ttf", fsBold}, {"Alpha", "alpha-i.ttf", fsItalic}, {"Alpha", "alpha.ttf", 0},
      {"Beta", "beta-bi.ttf", fsBold | fsItalic}, {"Beta", "beta-b.ttf", fsBold},
      {"Gamma", "gamma-bi.ttf", fsBold | fsItalic}, {"Gamma", "gamma.ttf", 0},
      {"Delta", "delta-u.ttf", fsUnderline},
  };
  struct Case { const char* Face; uint32_t Style; int32_t Result; const char* File; uint32_t Found; };
  // The result is 1 for an exact style, 2 for a substitute and 0 for an unknown face. For Gamma in
  // bold, the bold italic record has two style bits and the regular one none, each one away from
  // the single bit asked for, and the regular one wins. For regular Beta, the choice is between
  // two bits and one, so the bold file wins.
  const Case Cases[] = {
      {"Alpha", fsItalic, 1, "alpha-i.ttf", fsItalic},
      {"alpha", 0, 1, "alpha.ttf", 0},                               // faces ignore case
      {"Alpha", fsBold | fsItalic, 2, "alpha.ttf", 0},               // no same count: regular wins
      {"Beta", fsItalic, 2, "beta-b.ttf", fsBold},                   // same bit count
      {"Beta", 0, 2, "beta-b.ttf", fsBold},                          // nearest count
      {"Gamma", fsBold, 2, "gamma.ttf", 0},                          // regular beats an equal distance
      {"Delta", 0, 2, "delta-u.ttf", fsUnderline},                   // underline is not "regular" exactly
      {"Epsilon", 0, 0, "", 0},
  };
  for (const Case& C : Cases) {
    std::string File;
    uint32_t Found = 99;
    EXPECT_EQ(FindFontFileIn(Records, C.Face, C.Style, File, Found), C.Result) << C.Face << C.Style;
    // The file and style outputs are compared only when there was a match; for an unknown face
    // nothing is required of them.
    if (C.Result) {
      EXPECT_EQ(File, C.File) << C.Face << C.Style;
      EXPECT_EQ(Found, C.Found) << C.Face << C.Style;
    }
  }
}

TEST_F(QuickFontTest, FontRegistryValues) {
  struct Case { const char* Name; const char* Data; bool Taken; std::vector<TFontRecord> Records; };
  // A value is taken or refused as a whole, and a refused one adds no records. One value can yield
  // several faces sharing a file, as with Cambria. "Odd" is refused despite its .ttf file, because
  // of its type suffix, and "Dotted" because the only dot in its path belongs to the folder, not
  // to the file name.
  const Case Cases[] = {
      {"Arial (TrueType)", "arial.ttf", true, {{"Arial", "arial.ttf", 0}}},
      {"Arial Bold Italic (TrueType)", "ARIALBI.TTF", true, {{"Arial", "ARIALBI.TTF", 3}}},
      {"Cambria & Cambria Math (TrueType)", "cambria.ttc", true,
       {{"Cambria", "cambria.ttc", 0}, {"Cambria Math", "cambria.ttc", 0}}},
      {"Gabriola Strikeout Underline (OpenType)", "C:\\Fonts\\g.otf", true,
       {{"Gabriola", "C:\\Fonts\\g.otf", fsUnderline | fsStrikeOut}}},
      {"Modern (All res)", "modern.fon", false, {}},
      {"Courier 10,12,15", "coure.fon", false, {}},
      {"Odd (Type 1)", "odd.ttf", false, {}},
      {"Dotted (TrueType)", "C:\\my.fonts\\noext", false, {}},
  };
  for (const Case& C : Cases) {
    std::vector<TFontRecord> Records;
    EXPECT_EQ(ParseFontRegistryValue(C.Name, C.Data, Records), C.Taken) << C.Name;
    EXPECT_EQ(Records, C.Records) << C.Name;
  }
}

TEST_F(QuickFontTest, AssignFromFontMapsFacesToPresets) {
  struct Case { const char* Face; int32_t Height; bool Bold; const char* Name; float ExpectHeight; };
  // When a face maps to a preset, the preset's height replaces the requested one: MS Sans Serif at
  // 20 becomes P_Normal at 11. Other faces keep their own name, and the height may still be
  // adjusted, as with Arial from 12 to 13 and Segoe UI from 10 to 9.
  const Case Cases[] = {
      {"Tahoma", 9, true, "P_SmallBold", 9},   {"Tahoma", 11, true, "P_Normal", 11},
      {"Tahoma", -10, false, "P_Small", 9},    {"Tahoma", 13, false, "tahoma", 13},
      {"MS Sans Serif", 20, false, "P_Normal", 11}, {"Arial", 12, true, "P_NormalBold", 11},
      {"Arial", 12, false, "arial", 13},       {"Segoe UI", 10, false, "segoeui", 9},
      {"Segoe UI", 12, true, "segoeui", 13},
  };
  for (const Case& C : Cases) {
    TQuickFont F;
    F.AssignFromFont(TFontSpec{C.Face, 8, C.Height, C.Bold, false, 0x00FF00});
    EXPECT_EQ(F.Name(), C.Name) << C.Face << C.Height;
    EXPECT_FLOAT_EQ(F.Height(), C.ExpectHeight) << C.Face << C.Height;
    EXPECT_EQ(F.Color(), 0x00FF00);
  }
  TQuickFont Bold;
  Bold.AssignFromFont(TFontSpec{"Verdana", 8, 15, true, true, 0});
  // For a face without a preset, bold becomes extra weight at normal width, and italic a slant of
  // 0.5. The plain variant below gets no weight but is narrowed to 0.96 instead.
  EXPECT_FLOAT_EQ(Bold.Weight(), 1.0f / 3);
  EXPECT_EQ(Bold.Aspect(), 1);
  EXPECT_EQ(Bold.Italic(), 0.5f);
  TQuickFont Plain;
  Plain.AssignFromFont(TFontSpec{"Verdana", 8, 15, false, false, 0});
  EXPECT_FLOAT_EQ(Plain.Aspect(), 0.96f);
  EXPECT_EQ(Plain.Weight(), 0);

  TQuickFont Named;
  Named.SetColor(7);
  // AssignDefault fills only what is not set. Colour 7 survives this call, while -1 counts as
  // unset and is replaced by 5 in the next one.
  Named.AssignDefault(TFontSpec{"Tahoma", 8, 9, true, false, 5});
  EXPECT_EQ(Named.Name(), "arial");
  EXPECT_EQ(Named.Color(), 7);
  Named.SetColor(-1);
  Named.AssignDefault(TFontSpec{"Tahoma", 8, 9, true, false, 5});
  EXPECT_EQ(Named.Color(), 5);
  Named.Rename("");
  Named.AssignDefault(TFontSpec{"Tahoma", 8, 9, true, false, 6});
  EXPECT_EQ(Named.Name(), "P_SmallBold");
}

TEST_F(QuickFontTest, AssignCopiesTheDescriptionButNotTheColour) {
  TQuickFont Source;
  Source.SetName("P_LargeBold");
  Source.YOffset = 2;
  Source.SetColor(0x112233);
  TQuickFont Copy;
  Copy.Assign(&Source);
  EXPECT_EQ(Copy.Name(), "P_LargeBold");
  EXPECT_EQ(Copy.FileName(), Source.FileName());
  // This compares raw bytes, padding included, so the description has to be copied as a block;
  // copying it field by field could fail here.
  EXPECT_EQ(std::memcmp(&Copy.Description(), &Source.Description(), sizeof(FcFontDesc)), 0);
  EXPECT_EQ(Copy.XSpacing, Source.XSpacing);
  EXPECT_EQ(Copy.YOffset, 2);
  EXPECT_EQ(Copy.Color(), -1);
  Copy.AssignAll(Source);
  EXPECT_EQ(Copy.Color(), 0x112233);
}

// Bounds of the pixels with any alpha, in drawing coordinates of the bitmap.
vcl::TRect InkOf(TDIB& DIB) {
  // The limits start inverted, so a bitmap without ink returns Left at INT32_MAX and Right at
  // INT32_MIN. Callers use this to recognise that nothing was drawn. Right and Bottom are
  // exclusive.
  vcl::TRect Ink{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t Y = 0; Y < DIB.Height(); ++Y)
    for (int32_t X = 0; X < DIB.Width(); ++X) {
      // Bits() points at the pixel of the drawing origin, not at the bitmap's corner, so the
      // origin is subtracted. With the origin at (7, 4), the corner pixel has the drawing
      // coordinates (-7, -4).
      const uint8_t* P = DIB.Bits() + (Y - DIB.OriginY()) * DIB.WidthBytes() + (X - DIB.OriginX()) * 4;
      if (P[3] == 0) continue;
      Ink.Left = std::min(Ink.Left, X - DIB.OriginX());
      Ink.Top = std::min(Ink.Top, Y - DIB.OriginY());
      Ink.Right = std::max(Ink.Right, X - DIB.OriginX() + 1);
      Ink.Bottom = std::max(Ink.Bottom, Y - DIB.OriginY() + 1);
    }
  return Ink;
}

// Each row is cleared from its own left edge, OriginX pixels before the address that Bits() gives
// for it, and only for the visible width. The tests clear before drawing because InkOf counts
// every pixel with alpha as ink.
void Clear(TDIB& DIB) {
  for (int32_t Y = 0; Y < DIB.Height(); ++Y)
    std::memset(DIB.Bits() + (Y - DIB.OriginY()) * DIB.WidthBytes() - DIB.OriginX() * 4, 0, DIB.Width() * 4);
}

TEST_F(QuickFontTest, DrawnInkLiesInsideTheMeasuredBox) {
  TQuickFont F;
  F.SetName("P_Normal");
  F.YOffset = 3;
  double W = 0, H = 0;
  F.TextExtent(u"Quick Hq", 0, W, H);
  ASSERT_GT(W, 20);
  ASSERT_GT(H, 8);
  int32_t IW = 0, IH = 0;
  F.TextSize(u"Quick Hq", FC_TF_WORD_WRAP | FC_TF_HCENTER, IW, IH);
  // Width and height round differently: the width rounds halves up, the height uses the current
  // rounding mode, by default halves to even. A measure of 20.5 would give 21 as a width but 20 as
  // a height.
  EXPECT_EQ(IW, int32_t(std::floor(W + 0.5)));
  EXPECT_EQ(IH, int32_t(std::nearbyint(H)));

  TDIB DIB(160, 60, 32, true);
  DIB.MoveOrigin(7, 4, 0);
  DIB.SetClipRect(vcl::TRect{-7, -4, 150, 50}, 0);
  Clear(DIB);
  // Fractional coordinates make any snapping to whole pixels visible: the returned box has to
  // match them to within 1e-6.
  const double X = 12.25, Y = 9.5;
  TQFRectF Box{X, Y, X + 200, Y + 40};
  DrawTextF(&DIB, &F, u"Quick Hq", 256, 0xFF000000, FC_TF_RESULT_BOX, Box);
  EXPECT_NEAR(Box.Right - Box.Left, W, 1e-6);
  EXPECT_NEAR(Box.Bottom - Box.Top, H, 1e-6);
  EXPECT_NEAR(Box.Left, X, 1e-6);
  EXPECT_NEAR(Box.Top, Y, 1e-6) << "the box comes back in the caller's frame";
  const vcl::TRect Ink = InkOf(DIB);
  ASSERT_LT(Ink.Left, Ink.Right) << "nothing drawn";
  EXPECT_GE(Ink.Left, std::floor(Box.Left) - 1);
  EXPECT_LE(Ink.Right, std::ceil(Box.Right) + 1);
  // YOffset moves the ink but is not part of the returned box. The box top stays at 9.5, so with
  // an offset of 3 the ink may begin no higher than row 12. Sideways, one pixel of overhang is
  // allowed instead.
  EXPECT_GE(Ink.Top, std::floor(Box.Top + F.YOffset));
  EXPECT_LE(Ink.Bottom, std::ceil(Box.Bottom + F.YOffset));

  // The ink bounds the module reports are the pixels it drew.
  Clear(DIB);
  // The rectangle is both input and output, so the drawing needs a fresh one; Box by now holds the
  // measured result.
  TQFRectF InkBox{X, Y, X + 200, Y + 40};
  DrawTextF(&DIB, &F, u"Quick Hq", 256, 0xFF000000, FC_TF_RESULT_INK, InkBox);
  const vcl::TRect Drawn = InkOf(DIB);
  EXPECT_EQ((vcl::TRect{int32_t(std::nearbyint(InkBox.Left)), int32_t(std::nearbyint(InkBox.Top)),
                        int32_t(std::nearbyint(InkBox.Right)), int32_t(std::nearbyint(InkBox.Bottom))}),
            Drawn);
}

TEST_F(QuickFontTest, NothingIsDrawnWithoutAlphaOrOutsideTheClip) {
  TQuickFont F;
  F.SetName("P_Normal");
  TDIB DIB(80, 30, 32, true);
  Clear(DIB);
  vcl::TRect R{2, 2, 70, 28};
  const vcl::TRect Before = R;
  DrawText(&DIB, &F, u"Hidden", 0, 0xFFFFFFFF, 0, R);
  // Without a result mode the rectangle has to come back untouched.
  EXPECT_EQ(R, Before);
  EXPECT_GE(InkOf(DIB).Left, INT32_MAX) << "alpha 0 drew";

  // Alpha 0 with a result mode still measures.
  DrawText(&DIB, &F, u"Hidden", 0, 0xFFFFFFFF, FC_TF_RESULT_BOX, R);
  EXPECT_GT(R.Width(), 10);
  EXPECT_GE(InkOf(DIB).Left, INT32_MAX);

  // Clipping to a rectangle outside the bitmap's clip ends the call with an empty result and the
  // bitmap's clip restored.
  DIB.SetClipRect(vcl::TRect{0, 0, 40, 30}, 0);
  vcl::TRect Outside{50, 2, 79, 28};
  DrawText(&DIB, &F, u"Hidden", 256, 0xFFFFFFFF, FC_TF_CLIP | FC_TF_RESULT_BOX, Outside);
  // The rectangle starts at 50 and the clip ends at 40, so they do not overlap. The result shrinks
  // to zero size at the rectangle's own top left corner instead of keeping the old extent.
  EXPECT_EQ(Outside, (vcl::TRect{50, 2, 50, 2}));
  EXPECT_EQ(DIB.ClipRect(), (vcl::TRect{0, 0, 40, 30}));
  vcl::TRect Partly{30, 2, 79, 28};
  DrawText(&DIB, &F, u"WWWWWW", 256, 0xFFFFFFFF, FC_TF_CLIP, Partly);
  const vcl::TRect Ink = InkOf(DIB);
  // The rectangle from 30 to 79 and the clip from 0 to 40 leave columns 30 to 39, and the wide
  // text would run past them without clipping.
  EXPECT_GE(Ink.Left, 30);
  EXPECT_LE(Ink.Right, 40);
  EXPECT_EQ(DIB.ClipRect(), (vcl::TRect{0, 0, 40, 30}));
}

TEST_F(QuickFontTest, LineHeightStepsByAnOddAmount) {
  TQuickFont F;
  F.SetName("P_Normal");
  const float X = F.MetricsValue();
  ASSERT_GT(X, 3);
  for (double Factor : {0.0, 0.4, 1.0, 1.3, 2.0}) {
    const int32_t A = int32_t(std::nearbyint(X));
    const int32_t B = int32_t(std::nearbyint(X * 2.5 * Factor));
    const int32_t L = F.LineHeight(Factor);
    // The line height lies within one of the scaled value and differs from the rounded metric by
    // an odd number. With a metric of 10, factor 0.4 gives 10, so 9 or 11 is accepted; factor 1
    // gives 25, which is odd already and stands. The remainder is compared with 0 because it is -1
    // for negative odd differences.
    EXPECT_NE((L - A) % 2, 0) << Factor;
    EXPECT_LE(std::abs(L - B), 1) << Factor;
  }
}

TEST_F(QuickFontTest, AMissingModuleIsReportedOnceAndFontsStayUnrealised) {
  DoneQuickFontUnit();
  SetFontCacheModulePath(SharedDist() + "no-such-module-" + std::string(FontModuleFile));
  SetFontCacheMissingNotice(&ReentrantNotice);
  NoticeCount = 0;
  {
    TQuickFont F;
    F.SetName("P_Normal");
    // Starting at -1 shows that a failed measurement writes zeros instead of leaving the outputs
    // alone.
    double W = -1, H = -1;
    F.TextExtent(u"text", 0, W, H);
    EXPECT_EQ(W, 0);
    EXPECT_EQ(H, 0);
    EXPECT_EQ(F.Handle(), nullptr);
    EXPECT_EQ(F.MetricsValue(), 0);
    TDIB DIB(20, 20, 32, true);
    vcl::TRect R{1, 2, 15, 18};
    DrawText(&DIB, &F, u"text", 256, 0xFFFFFFFF, FC_TF_RESULT_BOX, R);
    // A requested result box is still filled in when the font cannot be realised: it collapses to
    // the rectangle's top left corner.
    EXPECT_EQ(R, (vcl::TRect{1, 2, 1, 2}));
    EXPECT_FALSE(FontCacheLoaded());
  }
  // The block above has ended the font's life before the module is released. The failure has to be
  // remembered across the release, or the next query would raise a second notice.
  ReleaseFontCacheModule();
  EXPECT_FALSE(FontCacheLoaded()) << "a second attempt";
  EXPECT_EQ(NoticeCount, 1);
  EXPECT_FALSE(LoadedSeenInsideNotice);
}

TEST_F(QuickFontTest, TheModuleIsLoadedWithAllFiveExports) {
  // No explicit load comes before this; asking for the exports is enough, and the zero count below
  // shows that it raised no notice.
  const TFontCacheExports& E = FontCacheExports();
  EXPECT_NE(E.AcquireFont, nullptr);
  EXPECT_NE(E.AcquireSharedThreadBank, nullptr);
  EXPECT_NE(E.AcquireSharedAnimTimer, nullptr);
  EXPECT_NE(E.CleanUp, nullptr);
  EXPECT_NE(E.GetStats, nullptr);
  EXPECT_EQ(NoticeCount, 0);
}

}  // namespace
