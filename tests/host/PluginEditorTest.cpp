// The plug-in's own editor in `poisehost editor` under Xvfb, through real input: a drag on the
// volume knob reaches the parameter, its caption and the host's hint; the meter follows a 0 dB
// sine to the 0 dB row, falls at twice full scale per second once the signal stops, and its hold
// mark waits about 2 s; the previews at scales 1, 1.5 and 2 match the reviewed references; and
// the window on screen matches the preview.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "ChildProcess.h"
#include "EditorTestSupport.h"

namespace {

namespace fs = std::filesystem;
using vptest::ChildResult;
using vptest::HasLine;
using vptest::Picture;
using vptest::ReadPicture;
using vptest::RunChild;
using vptest::SplitLines;

const std::string kHost = VP_POISEHOST_PATH;
const std::string kPlugin = VP_PLUGIN_PATH;
const std::string kReferences = VP_REFERENCE_DIR;
constexpr unsigned kLimitMs = 60000;

// The editor's layout at 96 pixels per inch.
constexpr int32_t kEditorWidth = 227, kEditorHeight = 148;
constexpr int32_t kVolumeKnobX = 176, kVolumeKnobY = 76;                     // the knob's centre
constexpr int32_t kVolumeLabelLeft = 128, kVolumeLabelTop = 110, kVolumeLabelWidth = 96, kVolumeLabelHeight = 24;
constexpr int32_t kMeterLeft = 89, kMeterTop = 16, kMeterHeight = 118;
constexpr int32_t kMeterSampleX = kMeterLeft + 6;  // inside the left channel's column, clear of the scale marks

class PluginEditor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("poisehost-plugin-editor-" + std::to_string(GetCurrentProcessId()) + "-" +
                                            std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  static std::string Path(const std::string& name) { return (dir_ / name).string(); }

  // Runs a script (the pointer parked outside the editor first, so nothing glows) at scale 1.
  static ChildResult RunScript(const std::string& name, const std::string& body) {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << "move -40 -40\n" << body << "move -40 -40\nquit\n";
    return RunChild(kHost, {"editor", kPlugin, "--script", path}, kLimitMs);
  }
  static fs::path dir_;
};
fs::path PluginEditor::dir_;

// Under Wine's heap checking (the tests' second run) every allocation is validated and the
// editor's ticks fall far behind real time: what depends on the pace of time is not checked then,
// while the same input still runs for the heap errors it may show.
bool HeapChecking() {
  const char* debug = std::getenv("WINEDEBUG");
  return debug && std::strstr(debug, "+heap");
}

// The volume text of the editor: the level in dB with one decimal, two spaces, the gain.
std::string VolumeText(int32_t value) {
  const float x = float(value * (1.0 / 256));
  const float gain = x == 1.0f ? 1.0f : float((std::exp(x * float(std::log(11.0))) - 1) * 0.1);
  const double db = gain > 0 ? 20 * std::log10(double(gain)) : -INFINITY;
  char text[64];
  if (std::isinf(db))
    std::snprintf(text, sizeof text, "-INFdB  %.2f", double(gain));
  else
    std::snprintf(text, sizeof text, "%.1fdB  %.2f", db, double(gain));
  return text;
}

// Where the left channel's bar starts (its first row from the top in bar colours) and where the
// hold mark sits above it (the first warm row that is not the bar), in editor rows; -1 if none.
struct MeterRows {
  int32_t BarTop = -1;
  int32_t HoldRow = -1;
};

bool Near(uint32_t colour, uint32_t wanted) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((colour >> shift) & 255) - int((wanted >> shift) & 255)) > 3) return false;
  return true;
}

MeterRows ReadMeter(const Picture& picture) {
  MeterRows rows;
  for (int32_t y = kMeterTop; y < kMeterTop + kMeterHeight && y < picture.Height; ++y) {
    const uint32_t c = picture.At(kMeterSampleX, y);
    if (Near(c, 0xB1DC4A) || Near(c, 0xF6BF46) || Near(c, 0xFD7830)) {
      rows.BarTop = y;
      break;
    }
    const int red = int(c >> 16), blue = int(c & 255);
    if (rows.HoldRow < 0 && red - blue >= 40) rows.HoldRow = y;
  }
  return rows;
}

// The time a "preview PATH WxH at T s" line gives for PATH.
double PreviewTime(const std::string& out, const std::string& path) {
  for (const std::string& line : SplitLines(out)) {
    const std::string prefix = "preview " + path + " ";
    const size_t at = line.rfind(" at ");
    if (line.rfind(prefix, 0) == 0 && at != std::string::npos) return std::atof(line.c_str() + at + 4);
  }
  ADD_FAILURE() << "no preview line for " << path << " in\n" << out;
  return 0;
}

TEST_F(PluginEditor, DraggingTheVolumeKnobUpReachesParameterCaptionAndHint) {
  const std::string before = Path("knob-before.png"), after = Path("knob-after.png");
  char body[512];
  std::snprintf(body, sizeof body,
                "signal silence\nwait 800\npreview %s\ndrag %d %d %d %d 12\nwait 800\nmove %d %d\nwait 300\n"
                "preview %s\n",
                before.c_str(), kVolumeKnobX, kVolumeKnobY, kVolumeKnobX, kVolumeKnobY - 66, kVolumeKnobX,
                kVolumeKnobY + 4, after.c_str());
  const ChildResult result = RunScript("knob.txt", body);
  ASSERT_FALSE(result.TimedOut);
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const std::vector<int32_t> values = vptest::ChangedValues(result.Out, 1);
  ASSERT_FALSE(values.empty()) << result.Out;
  EXPECT_GT(values.back(), 256) << result.Out;
  EXPECT_TRUE(vptest::ChangedValues(result.Out, 0).empty()) << result.Out;  // the balance stayed
  const std::vector<std::string> hints = vptest::Hints(result.Out);
  ASSERT_FALSE(hints.empty()) << result.Out;
  EXPECT_EQ(hints.back(), "Volume " + VolumeText(values.back())) << result.Out;
  // The caption under the knob changed; the balance side of the editor did not.
  const Picture was = ReadPicture(before), is = ReadPicture(after);
  EXPECT_GT(vptest::MaxChannelDifference(was, is, kVolumeLabelLeft, kVolumeLabelTop, kVolumeLabelWidth, kVolumeLabelHeight),
            40);
  EXPECT_LE(vptest::MaxChannelDifference(was, is, 0, 0, kMeterLeft - 2, kEditorHeight), 2);
}

TEST_F(PluginEditor, MeterFollowsASineToZeroDbThenFallsAndHolds) {
  const std::string full = Path("meter-full.png"), early = Path("meter-early.png"), later = Path("meter-later.png"),
                    held = Path("meter-held.png"), fallen = Path("meter-fallen.png");
  const ChildResult result = RunScript("meter.txt", "signal silence\nwait 3000\nsignal sine\nwait 400\npreview " + full +
                                                         "\nsignal silence\nwait 60\npreview " + early +
                                                         "\nwait 150\npreview " + later + "\nwait 1000\npreview " +
                                                         held + "\nwait 2200\npreview " + fallen + "\n");
  ASSERT_FALSE(result.TimedOut);
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const MeterRows atFull = ReadMeter(ReadPicture(full)), atEarly = ReadMeter(ReadPicture(early)),
                  atLater = ReadMeter(ReadPicture(later)), atHeld = ReadMeter(ReadPicture(held)),
                  atFallen = ReadMeter(ReadPicture(fallen));
  // A crest of exactly 1.0 is the meter value of 0 dB: 55588 of 65536 over 118 rows is 100.09
  // rows lit, so the bar starts on row 18 of the meter.
  EXPECT_EQ(atFull.BarTop, kMeterTop + 18);
  if (HeapChecking()) return;
  // Falling: twice the meter's 118 rows per second.
  const double seconds = PreviewTime(result.Out, later) - PreviewTime(result.Out, early);
  ASSERT_GT(atEarly.BarTop, atFull.BarTop);
  ASSERT_GT(atLater.BarTop, atEarly.BarTop);
  const double rowsPerSecond = double(atLater.BarTop - atEarly.BarTop) / seconds;
  EXPECT_NEAR(rowsPerSecond, 2.0 * kMeterHeight, 0.3 * 2.0 * kMeterHeight) << result.Out;
  // The hold mark stays at the crest for about 2 s, then falls ever faster.
  EXPECT_NEAR(atEarly.HoldRow, atFull.BarTop, 1);
  EXPECT_NEAR(atHeld.HoldRow, atFull.BarTop, 1);
  EXPECT_EQ(atHeld.BarTop, -1);  // by then the bar is gone
  EXPECT_GE(atFallen.HoldRow, atHeld.HoldRow + 3);
}

TEST_F(PluginEditor, PreviewsMatchTheReviewedReferences) {
  RunScript("park.txt", "");
  for (const char* scale : {"1", "1.5", "2"}) {
    const std::string png = Path(std::string("preview-") + scale + ".png");
    const ChildResult result = RunChild(kHost, {"editor", kPlugin, "--preview", png, "--scale", scale}, kLimitMs);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const Picture preview = ReadPicture(png);
    const Picture reference = ReadPicture(kReferences + "\\editor-scale-" + scale + ".png");
    const double factor = std::atof(scale);
    EXPECT_NEAR(preview.Width, kEditorWidth * factor, 1) << scale;
    EXPECT_NEAR(preview.Height, kEditorHeight * factor, 1) << scale;
    EXPECT_LE(vptest::MaxChannelDifference(preview, reference), 8) << "scale " << scale << ": " << png;
  }
}

TEST_F(PluginEditor, TheWindowOnScreenMatchesThePreview) {
  // The meter comes to rest once the hold marks of the first blocks have waited and fallen away.
  // The hold counts meter ticks, so on a loaded machine that takes longer than the 4.2 s it takes at
  // full tick rate: the script takes a screenshot and a preview at 5 s and twice more 3 s apart, and
  // the test compares the first pair whose preview shows the editor at rest.
  constexpr int kPairs = 3;
  std::string body = "signal silence\nwait 5000\n";
  for (int pair = 0; pair < kPairs; ++pair) {
    if (pair > 0) body += "wait 3000\n";
    body += "screenshot " + Path("screen-" + std::to_string(pair) + ".png") + "\npreview " +
            Path("screen-preview-" + std::to_string(pair) + ".png") + "\n";
  }
  const ChildResult result = RunScript("screen.txt", body);
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_TRUE(HasLine(result.Out, "editor " + std::to_string(kEditorWidth) + "x" + std::to_string(kEditorHeight)))
      << result.Out;
  const Picture reference = ReadPicture(kReferences + "\\editor-scale-1.png");
  for (int pair = 0; pair < kPairs; ++pair) {
    const Picture onScreen = ReadPicture(Path("screen-" + std::to_string(pair) + ".png"));
    const Picture previewed = ReadPicture(Path("screen-preview-" + std::to_string(pair) + ".png"));
    EXPECT_EQ(onScreen.Width, kEditorWidth);
    EXPECT_EQ(onScreen.Height, kEditorHeight);
    if (HeapChecking()) return;  // slow enough that the meter may not come to rest at all
    const bool atRest = vptest::MaxChannelDifference(previewed, reference) <= 8;
    if (!atRest && pair + 1 < kPairs) continue;
    // The window on the screen shows what the preview draws, and at rest that is the reviewed picture.
    EXPECT_LE(vptest::MaxChannelDifference(onScreen, previewed), 8) << "pair " << pair;
    EXPECT_TRUE(atRest) << "the meter was not at rest after " << 5 + 3 * pair << " s";
    EXPECT_LE(vptest::MaxChannelDifference(onScreen, reference), 8) << "pair " << pair;
    return;
  }
}

}  // namespace
