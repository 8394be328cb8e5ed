// `poisehost editor` as a user runs it, as a child process under Wine: the refusals of a bad
// command line or script (exit code 2, one line on stderr naming the mistake, before any window
// appears), a script whose expectation fails (exit code 1, naming the line), and a plug-in
// without an editor. A fixture plug-in with a plain editor window shows the host's own part:
// embedding and sizing at each GUI scale, real pointer input landing at editor coordinates, and
// the screenshot agreeing with the preview.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "ChildProcess.h"
#include "EditorTestSupport.h"

namespace {

namespace fs = std::filesystem;
using vptest::HasLine;
using vptest::Picture;
using vptest::ReadPicture;
using vptest::RunChild;
using vptest::SplitLines;

const std::string kHost = VP_POISEHOST_PATH;
const std::string kFixtures = VP_FIXTURE_DIR;
const std::string kPlugin = VP_PLUGIN_PATH;
constexpr unsigned kLimitMs = 60000;

class PoiseHostEditor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("poisehost-editor-" + std::to_string(GetCurrentProcessId()) + "-" +
                                            std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  static std::string Path(const std::string& name) { return (dir_ / name).string(); }
  static std::string Script(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }
  static fs::path dir_;
};
fs::path PoiseHostEditor::dir_;

TEST_F(PoiseHostEditor, RefusalsNameTheMistake) {
  const std::string badLine = Script("bad-line.txt", "wait 10\n\nmove 3 4\njump 5\n");
  const std::string badKey = Script("bad-key.txt", "key hyper\n");
  const struct {
    std::vector<std::string> Args;
    std::string ErrorPart;
  } cases[] = {
      {{"editor", kPlugin, "--scale", "1.3"}, "--scale needs 1 to 4"},
      {{"editor", kPlugin, "--scale", "0"}, "--scale needs 1 to 4"},
      {{"editor", kPlugin, "--script", Path("absent.txt")}, "cannot open " + Path("absent.txt")},
      {{"editor", kPlugin, "--script", badLine}, badLine + ": line 4: unknown command \"jump\""},
      {{"editor", kPlugin, "--script", badKey}, badKey + ": line 1: unknown key \"hyper\""},
      {{"editor", kFixtures + "\\Missing.dll"}, "cannot find the plug-in"},
      {{"editor", kFixtures + "\\CrashPlugin.dll", "--preview", Path("none.png")}, "the plug-in shows no editor"},
  };
  for (const auto& c : cases) {
    const vptest::ChildResult result = RunChild(kHost, c.Args, kLimitMs);
    EXPECT_FALSE(result.TimedOut) << c.ErrorPart;
    EXPECT_EQ(result.ExitCode, 2) << c.ErrorPart << "\n" << result.Err;
    const std::vector<std::string> lines = SplitLines(result.Err);
    ASSERT_EQ(lines.size(), 1u) << result.Err;
    EXPECT_NE(lines[0].find(c.ErrorPart), std::string::npos) << lines[0];
  }
  EXPECT_FALSE(fs::exists(Path("none.png")));
}

TEST_F(PoiseHostEditor, ScriptSetsParametersAndStopsAtAFailedExpectation) {
  const std::string script =
      Script("expect.txt", "param 1 300\nexpect-param 1 300\n# a comment\nexpect-param 1 301\nparam 1 310\nquit\n");
  const vptest::ChildResult result = RunChild(kHost, {"editor", kPlugin, "--script", script}, kLimitMs);
  ASSERT_FALSE(result.TimedOut);
  EXPECT_EQ(result.ExitCode, 1) << result.Err;
  EXPECT_TRUE(HasLine(result.Out, "param 1 = 300")) << result.Out;
  EXPECT_FALSE(HasLine(result.Out, "param 1 = 310")) << result.Out;  // nothing runs after the failure
  const std::vector<std::string> errors = SplitLines(result.Err);
  ASSERT_EQ(errors.size(), 1u) << result.Err;
  EXPECT_EQ(errors[0], "poisehost: " + script + ": line 4 (expect-param 1 301): parameter 1 is 300");
  // The host's calls arrive one per line: construction ends with hmConstructed.
  EXPECT_TRUE(HasLine(result.Out, "HostDispatch hmConstructed(33) index=0 value=1")) << result.Out;
}

const std::string kWindowFixture = kFixtures + "\\WindowPlugin.dll";
constexpr uint32_t kFixtureLeft = 0xC8281E, kFixtureRight = 0x1E3CD2, kFixtureBar = 0x28DC5A;

TEST_F(PoiseHostEditor, EmbedsTheEditorAtEachScale) {
  const struct {
    const char* Scale;
    int32_t Width, Height;
  } cases[] = {{"1", 200, 100}, {"1.5", 300, 150}, {"2", 400, 200}};
  for (const auto& c : cases) {
    const std::string png = Path(std::string("fixture-") + c.Scale + ".png");
    const vptest::ChildResult result =
        RunChild(kHost, {"editor", kWindowFixture, "--preview", png, "--scale", c.Scale}, kLimitMs);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const std::string size = std::to_string(c.Width) + "x" + std::to_string(c.Height);
    EXPECT_TRUE(HasLine(result.Out, "editor " + size)) << result.Out;
    EXPECT_TRUE(HasLine(result.Out, "preview " + png + " " + size)) << result.Out;
    const Picture picture = ReadPicture(png);
    ASSERT_EQ(picture.Width, c.Width);
    ASSERT_EQ(picture.Height, c.Height);
    // The bar of parameter 1 (256 of 320) along the top, the halves below: the rows are in order.
    EXPECT_EQ(picture.At(0, 0), kFixtureBar);
    EXPECT_EQ(picture.At(c.Width - 1, 0), kFixtureRight);
    EXPECT_EQ(picture.At(0, c.Height - 1), kFixtureLeft);
    EXPECT_EQ(picture.At(c.Width - 1, c.Height - 1), kFixtureRight);
  }
}

TEST_F(PoiseHostEditor, RealInputLandsAtEditorCoordinates) {
  const std::string shot = Path("fixture-shot.png"), preview = Path("fixture-preview.png");
  const std::string script = Script("input.txt", "wait 300\ndrag 20 90 20 5 8\nwait 200\nmove 150 50\nwait 300\nscreenshot " +
                                                     shot + "\npreview " + preview + "\nquit\n");
  const vptest::ChildResult result = RunChild(kHost, {"editor", kWindowFixture, "--script", script}, kLimitMs);
  ASSERT_FALSE(result.TimedOut);
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  // The press at y 90 of 100 sets 30, the drag raises the value step by step up to y 5: 304.
  const std::vector<int32_t> values = vptest::ChangedValues(result.Out, 1);
  ASSERT_GE(values.size(), 3u) << result.Out;
  EXPECT_EQ(values.front(), 30);
  EXPECT_EQ(values.back(), 304);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << result.Out;
  EXPECT_TRUE(HasLine(result.Out, "HostHint \"at 150,50\"")) << result.Out;
  // What the screen shows is what the plug-in previews.
  const Picture onScreen = ReadPicture(shot), previewed = ReadPicture(preview);
  ASSERT_EQ(onScreen.Width, 200);
  ASSERT_EQ(onScreen.Height, 100);
  ASSERT_EQ(previewed.Width, 200);
  ASSERT_EQ(previewed.Height, 100);
  EXPECT_TRUE(onScreen.Pixels == previewed.Pixels);
  EXPECT_EQ(previewed.At(189, 0), kFixtureBar);  // the bar is 304 * 200 / 320 pixels long
  EXPECT_EQ(previewed.At(190, 0), kFixtureRight);
}

}  // namespace
