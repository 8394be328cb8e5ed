// The editor script: every command as written and what it means, and the mistakes that must stop
// the script before it runs, each naming its line. The live signal's 0 dB sine and silence.
#include "EditorScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "LiveSignal.h"

namespace {

using vphost::MouseButton;
using vphost::ScriptCommand;
using vphost::ScriptOp;
using vphost::SignalKind;

// EXPECT_TRUE doesn't stop the test, so after a failed parse the caller still gets whatever
// commands there are. Callers therefore assert the size before they index.
std::vector<ScriptCommand> ParseOk(const std::string& text) {
  std::vector<ScriptCommand> commands;
  std::string error;
  EXPECT_TRUE(vphost::ParseEditorScript(text, commands, error)) << error;
  return commands;
}

TEST(EditorScript, EveryCommandAndItsArguments) {
  // Drag without a fifth number gets 10, as the first drag row shows. Keys arrive as key codes:
  // "q" becomes 'Q' and "f12" becomes 0x7B. A button isn't an argument, so "up right" lists none.
  const struct {
    const char* Line;
    ScriptOp Op;
    std::vector<int32_t> Args;
  } cases[] = {
      {"wait 250", ScriptOp::Wait, {250}},
      {"move 176 -3", ScriptOp::Move, {176, -3}},
      {"down", ScriptOp::Down, {}},
      {"up right", ScriptOp::Up, {}},
      {"drag 176 76 176 20", ScriptOp::Drag, {176, 76, 176, 20, 10}},
      {"drag 1 2 3 4 25", ScriptOp::Drag, {1, 2, 3, 4, 25}},
      {"wheel -3", ScriptOp::Wheel, {-3}},
      {"key escape", ScriptOp::Key, {27}},
      {"key q", ScriptOp::Key, {'Q'}},
      {"key 7", ScriptOp::Key, {'7'}},
      {"key f12", ScriptOp::Key, {0x7B}},
      {"param 1 320", ScriptOp::Param, {1, 320}},
      {"expect-param 0 -128", ScriptOp::ExpectParam, {0, -128}},
      {"cpu 3000", ScriptOp::Cpu, {3000}},
      {"quit", ScriptOp::Quit, {}},
  };
  for (const auto& c : cases) {
    std::vector<ScriptCommand> commands = ParseOk(c.Line);
    ASSERT_EQ(commands.size(), 1u) << c.Line;
    EXPECT_EQ(commands[0].Op, c.Op) << c.Line;
    // Just the listed arguments are compared; further entries in the command's Args go unchecked.
    for (size_t i = 0; i < c.Args.size(); ++i) EXPECT_EQ(commands[0].Args[i], c.Args[i]) << c.Line << " arg " << i;
  }
}

TEST(EditorScript, ButtonsSignalsPathsAndLines) {
  std::vector<ScriptCommand> commands =
      ParseOk("# a comment\n\n  down middle\r\nup\nsignal silence\n\tsignal sine  \nscreenshot C:\\a b\\x.png\npreview /tmp/p.png");
  ASSERT_EQ(commands.size(), 6u);
  EXPECT_EQ(commands[0].Button, MouseButton::Middle);
  EXPECT_EQ(commands[0].Line, 3);
  // "up" without a button means the left one.
  EXPECT_EQ(commands[1].Button, MouseButton::Left);
  EXPECT_EQ(commands[2].Signal, SignalKind::Silence);
  EXPECT_EQ(commands[3].Signal, SignalKind::Sine);
  EXPECT_EQ(commands[4].Op, ScriptOp::Screenshot);
  // The path runs to the end of the line, so the blank inside it is kept.
  EXPECT_EQ(commands[4].Path, "C:\\a b\\x.png");
  EXPECT_EQ(commands[5].Op, ScriptOp::Preview);
  EXPECT_EQ(commands[5].Path, "/tmp/p.png");
  EXPECT_EQ(commands[5].Line, 8);
}

TEST(EditorScript, MistakesNameTheirLine) {
  const struct {
    const char* Text;
    const char* Error;
  } cases[] = {
      {"wait 10\njump 3", "line 2: unknown command \"jump\""},
      {"wait", "line 1: wait takes 1 argument, got 0"},
      {"wait -5", "line 1: wait needs a whole number from 0"},
      {"wait 1.5", "line 1: wait needs a whole number"},
      {"move 10", "line 1: move takes 2 arguments, got 1"},
      {"move 10 y", "line 1: move needs a whole number"},
      {"down left now", "line 1: down takes 0 to 1 arguments, got 2"},
      {"up sideways", "line 1: up takes left, right or middle"},
      {"drag 1 2 3", "line 1: drag takes 4 to 5 arguments, got 3"},
      {"drag 1 2 3 4 0", "line 1: drag needs a whole number from 1"},
      {"key hyper", "line 1: unknown key \"hyper\""},
      {"key f13", "line 1: unknown key"},
      {"param -1 5", "line 1: param needs a whole number from 0"},
      {"expect-param 1", "line 1: expect-param takes 2 arguments"},
      {"signal noise", "line 1: signal takes sine, silence or test"},
      {"screenshot", "line 1: screenshot takes 1 argument, got 0"},
      {"\n\nquit now", "line 3: quit takes 0 arguments, got 1"},
      {"wheel 1000", "line 1: wheel needs a whole number from -100 to 100"},
  };
  for (const auto& c : cases) {
    std::vector<ScriptCommand> commands;
    std::string error;
    EXPECT_FALSE(vphost::ParseEditorScript(c.Text, commands, error)) << c.Text;
    EXPECT_EQ(error.rfind(c.Error, 0), 0u) << "script: " << c.Text << "\nerror: " << error;
  }
}

TEST(LiveSignal, SineCrestIsExactlyFullScaleAndSilenceIsZero) {
  vphost::LiveSignal signal(44100);
  // Room for 512 frames of two samples each.
  std::vector<float> block(2 * 512);
  signal.Fill(SignalKind::Sine, block.data(), 512);
  float peak = 0;
  for (float s : block) peak = std::max(peak, std::fabs(s));
  // The match is exact, so a sample must land right on a crest within these 512 frames; a peak of
  // 0.9999 would fail.
  EXPECT_EQ(peak, 1.0f);
  EXPECT_EQ(block[0], 0.0f);  // a switch starts the sine at its start
  // The block still holds the sine, so zeros throughout prove that silence is written and not just
  // skipped.
  signal.Fill(SignalKind::Silence, block.data(), 512);
  EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](float s) { return s == 0.0f; }));
  // The block is all zeros now, so a non-zero sample must come from this call.
  signal.Fill(SignalKind::TestSignal, block.data(), 512);
  EXPECT_TRUE(std::any_of(block.begin(), block.end(), [](float s) { return s != 0.0f; }));
}

}  // namespace
