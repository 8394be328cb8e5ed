// The poisehost command line: every command's shape, option values, and the mistakes that
// must be refused with one clear line instead of being ignored.
#include "HostOptions.h"

#include <gtest/gtest.h>

namespace {

using vphost::HostCommand;
using vphost::HostOptions;
using vphost::ParseOutcome;

// Taking the arguments by value lets the tests pass a braced list directly.
ParseOutcome Parse(std::vector<std::string> args, HostOptions& options, std::string& error) {
  return vphost::ParseHostOptions(args, options, error);
}

TEST(HostOptions, RenderTakesEveryOption) {
  HostOptions o;
  std::string error;
  // The output path starts with a slash and must still be read as a file name, not as an option.
  // "+320" shows that a leading plus sign is accepted in a parameter value.
  ASSERT_EQ(Parse({"render", "p.dll", "in.wav", "/work/out.wav", "--param", "0=-128", "--param", "1=+320", "--normalized",
                   "--block", "64", "--rate", "48000", "--reset", "--state-in", "a.bin", "--state-out", "b.bin",
                   "--format", "24", "--trace", "--trace-summary"},
                  o, error),
            ParseOutcome::Ok)
      << error;
  EXPECT_EQ(o.Command, HostCommand::Render);
  EXPECT_EQ(o.PluginPath, "p.dll");
  EXPECT_EQ(o.InputPath, "in.wav");
  EXPECT_EQ(o.OutputPath, "/work/out.wav");
  ASSERT_EQ(o.Params.size(), 2u);
  EXPECT_EQ(o.Params[0].Index, 0);
  EXPECT_EQ(o.Params[0].Value, -128);
  EXPECT_EQ(o.Params[1].Value, 320);
  EXPECT_TRUE(o.Normalized && o.Reset && o.Trace && o.TraceSummary);
  EXPECT_EQ(o.BlockFrames, 64);
  // SampleRate is optional, and comparing it with a number fails when it is empty, so this also
  // checks that it was set.
  EXPECT_EQ(o.SampleRate, 48000);
  EXPECT_EQ(o.StateIn, "a.bin");
  EXPECT_EQ(o.StateOut, "b.bin");
  EXPECT_EQ(o.OutputFormat, vpwav::SampleFormat::Int24);
}

TEST(HostOptions, DefaultsOfARender) {
  HostOptions o;
  std::string error;
  ASSERT_EQ(Parse({"render", "p.dll", "in.wav", "out.wav"}, o, error), ParseOutcome::Ok);
  EXPECT_EQ(o.BlockFrames, 512);
  // A missing --rate stays empty instead of becoming some default number, so the two cases can be
  // told apart.
  EXPECT_FALSE(o.SampleRate.has_value());
  EXPECT_EQ(o.OutputFormat, vpwav::SampleFormat::Float32);
  EXPECT_TRUE(o.Params.empty());
}

TEST(HostOptions, OtherCommands) {
  HostOptions o;
  std::string error;
  ASSERT_EQ(Parse({"info", "C:\\p.dll"}, o, error), ParseOutcome::Ok);
  EXPECT_EQ(o.Command, HostCommand::Info);
  EXPECT_EQ(o.PluginPath, "C:\\p.dll");
  ASSERT_EQ(Parse({"testsignal", "t.wav", "--rate", "96000"}, o, error), ParseOutcome::Ok);
  EXPECT_EQ(o.Command, HostCommand::TestSignal);
  // The single file name of testsignal is its output, whereas that of info is the plugin.
  EXPECT_EQ(o.OutputPath, "t.wav");
  EXPECT_EQ(o.SampleRate, 96000);
  ASSERT_EQ(Parse({"bench", "p.dll"}, o, error), ParseOutcome::Ok);
  EXPECT_EQ(o.Command, HostCommand::Bench);
}

TEST(HostOptions, EditorAndItsScales) {
  HostOptions o;
  std::string error;
  ASSERT_EQ(Parse({"editor", "p.dll"}, o, error), ParseOutcome::Ok) << error;
  EXPECT_EQ(o.Command, HostCommand::Editor);
  // 0 means that no --scale was given. A given scale is stored as pixels per inch with 96 for 1,
  // so 1.5 becomes 144 below.
  EXPECT_EQ(o.GuiPPI, 0);
  EXPECT_EQ(o.RefreshMs, 16);
  ASSERT_EQ(Parse({"editor", "p.dll", "--preview", "o.png", "--scale", "1.5", "--refresh", "40"}, o, error),
            ParseOutcome::Ok)
      << error;
  EXPECT_EQ(o.PreviewPath, "o.png");
  EXPECT_EQ(o.GuiPPI, 144);
  EXPECT_EQ(o.RefreshMs, 40);
  ASSERT_EQ(Parse({"editor", "p.dll", "--script", "s.txt"}, o, error), ParseOutcome::Ok) << error;
  EXPECT_EQ(o.ScriptPath, "s.txt");
  // An accepted scale gives 96 times its value: 1.25 gives 120. A whole result isn't enough, since
  // 2.25 would give 216 and is refused, while 1.75 and 2.5 pass. 0.5 and 4.5 lie outside the range
  // of 1 to 4. The last rows are refused for their spelling: a sign, an exponent, a comma, a
  // leading blank, or words that a general number parser might take.
  const struct {
    const char* Text;
    int32_t PPI;  // 0: refused
  } scales[] = {{"1", 96},   {"1.25", 120}, {"1.75", 168}, {"2", 192},  {"2.5", 240}, {"4", 384},  {"4.0", 384},
                {"0.5", 0},  {"1.3", 0},    {"2.25", 0},   {"4.5", 0},  {"", 0},      {"+1", 0},   {"1e0", 0},
                {"1,5", 0},  {"nan", 0},    {"inf", 0},    {" 1", 0}};
  for (const auto& s : scales) {
    // A refusal comes back as an empty optional, which value_or turns into the table's 0. No
    // accepted scale can give 0, so the two can't be confused.
    std::optional<int32_t> ppi = vphost::ParseGuiScale(s.Text);
    EXPECT_EQ(ppi.value_or(0), s.PPI) << s.Text;
  }
}

TEST(HostOptions, NoOrUnknownCommandAsksForUsage) {
  HostOptions o;
  std::string error;
  EXPECT_EQ(Parse({}, o, error), ParseOutcome::Usage);
  // An option in the command's place asks for usage too, rather than giving an error about the
  // option.
  EXPECT_EQ(Parse({"--trace"}, o, error), ParseOutcome::Usage);
}

TEST(HostOptions, RefusesBadOptionsAndNumbers) {
  // Several numbers sit just past a limit: 2147483648 is one more than an int32_t holds, and
  // 4294967296 is 2^32, which would wrap to 0 if cut to 32 bits. "12x", "44100.5" and "0= 5" check
  // that the whole text must be a number, not just its beginning. "--blocks" checks that a near
  // miss isn't taken for "--block". The rows with "does not apply" use options that are valid for
  // another command.
  const struct {
    std::vector<std::string> Args;
    const char* ErrorPart;
  } cases[] = {
      {{"render", "p.dll", "in.wav"}, "takes 3 file names, got 2"},
      {{"render", "p.dll", "in.wav", "out.wav", "extra.wav"}, "got 4"},
      {{"info"}, "takes 1 file name"},
      {{"render", "p.dll", "in.wav", ""}, "empty file name"},
      {{"render", "p.dll", "in.wav", "out.wav", "--blocks", "4"}, "unknown option --blocks"},
      {{"render", "p.dll", "in.wav", "out.wav", "--block"}, "needs a value"},
      {{"render", "p.dll", "in.wav", "out.wav", "--block", "0"}, "--block needs a whole number from 1"},
      {{"render", "p.dll", "in.wav", "out.wav", "--block", "12x"}, "--block"},
      {{"render", "p.dll", "in.wav", "out.wav", "--block", "2097152"}, "--block"},
      {{"render", "p.dll", "in.wav", "out.wav", "--rate", "-44100"}, "--rate"},
      {{"render", "p.dll", "in.wav", "out.wav", "--rate", "4294967296"}, "--rate"},
      {{"render", "p.dll", "in.wav", "out.wav", "--rate", "44100.5"}, "--rate"},
      {{"render", "p.dll", "in.wav", "out.wav", "--param", "0"}, "--param needs N=V"},
      {{"render", "p.dll", "in.wav", "out.wav", "--param", "=5"}, "--param"},
      {{"render", "p.dll", "in.wav", "out.wav", "--param", "-1=5"}, "--param"},
      {{"render", "p.dll", "in.wav", "out.wav", "--param", "0=2147483648"}, "--param"},
      {{"render", "p.dll", "in.wav", "out.wav", "--param", "0= 5"}, "--param"},
      {{"render", "p.dll", "in.wav", "out.wav", "--format", "32"}, "--format needs f32, 16 or 24"},
      {{"info", "p.dll", "--trace"}, "does not apply to info"},
      {{"testsignal", "t.wav", "--block", "4"}, "does not apply to testsignal"},
      {{"editor", "p.dll", "--scale", "1.3"}, "--scale needs 1 to 4"},
      {{"editor", "p.dll", "--scale"}, "needs a value"},
      {{"editor", "p.dll", "--preview", ""}, "--preview needs a file name"},
      {{"editor", "p.dll", "--refresh", "0"}, "--refresh needs a whole number from 1"},
      {{"editor", "p.dll", "--preview", "a.png", "--script", "s.txt"}, "do not go together"},
      {{"editor", "p.dll", "--block", "4"}, "does not apply to editor"},
      {{"render", "p.dll", "in.wav", "out.wav", "--scale", "2"}, "does not apply to render"},
  };
  for (const auto& c : cases) {
    // Options and error are new for each case, so nothing set by an earlier row can make a later
    // one pass.
    HostOptions o;
    std::string error;
    EXPECT_EQ(Parse(c.Args, o, error), ParseOutcome::Error) << c.ErrorPart;
    // Just a part of the message is required, so its other wording may change without touching the
    // table.
    EXPECT_NE(error.find(c.ErrorPart), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(HostOptions, ExtremeParameterValuesPassThrough) {
  HostOptions o;
  std::string error;
  // The smallest value needs its sign taken into account while reading: 2147483648 alone doesn't
  // fit an int32_t, but -2147483648 does.
  ASSERT_EQ(Parse({"render", "p", "i", "o", "--param", "7=-2147483648", "--param", "0=2147483647"}, o, error),
            ParseOutcome::Ok)
      << error;
  // Parameters keep the order of the command line: index 7 was given first and stays ahead of
  // index 0.
  EXPECT_EQ(o.Params[0].Index, 7);
  EXPECT_EQ(o.Params[0].Value, INT32_MIN);
  EXPECT_EQ(o.Params[1].Value, INT32_MAX);
}

}  // namespace
