// `poisehost editor` as a user runs it, as a child process under Wine: the refusals of a bad
// command line or script (exit code 2, one line on stderr naming the mistake, before any window
// appears), a script whose expectation fails (exit code 1, naming the line), and a plug-in
// without an editor.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "ChildProcess.h"

namespace {

namespace fs = std::filesystem;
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

bool HasLine(const std::string& text, const std::string& line) {
  const std::vector<std::string> lines = SplitLines(text);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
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

}  // namespace
