// poisehost as a user runs it, as a child process: its refusals of bad input (exit code 2, one
// line on stderr, no output file left behind) and, on the real plug-in, render, trace, state
// files and info.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "ChildProcess.h"
#include "WavFile.h"

namespace {

namespace fs = std::filesystem;
using vptest::RunChild;
using vptest::SplitLines;

// Each check starts the host executable as a child process and judges it by its exit code, its
// captured output and the files it leaves in a temporary directory. The suite setup creates that
// directory and two WAV inputs once, then records the file names as the expected listing. Refused
// and crashed runs must leave the listing unchanged, so a stray file from a test that ran earlier
// would make them fail. The tests that need the real plug-in exist only when VP_PLUGIN_PATH is
// defined.
const std::string kHost = VP_POISEHOST_PATH;
const std::string kFixtures = VP_FIXTURE_DIR;
#ifdef VP_PLUGIN_PATH
const std::string kRealPlugin = VP_PLUGIN_PATH;
#else
// Declared here so that the case loop compiles without the real plug-in; the one case that selects
// it is compiled out as well.
const std::string kRealPlugin;
#endif

// The members are static because GoogleTest makes a new fixture object for each test, while the
// directory and its inputs must last for the whole suite.
class PoiseHostCli : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The random number goes with the process id because Windows reuses ids, and two runs must not
    // share a directory.
    dir_ = fs::temp_directory_path() / ("poisehost-cli-" + std::to_string(GetCurrentProcessId()) + "-" +
                                            std::to_string(std::random_device{}()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The two channels carry different waves with peaks of 0.5 and 0.25, interleaved left then
    // right, so swapped or mixed channels change the samples.
    vpwav::WavAudio stereo;
    stereo.SampleRate = 44100;
    for (int i = 0; i < 4000; ++i) {
      stereo.Samples.push_back(float(std::sin(i * 0.05)) * 0.5f);
      stereo.Samples.push_back(float(std::cos(i * 0.031)) * 0.25f);
    }
    Write("stereo.wav", stereo);
    vpwav::WavAudio mono;
    mono.Channels = 1;
    mono.Format = vpwav::SampleFormat::Int16;
    mono.SampleRate = 22050;
    // Cutting to a whole 16-bit step before dividing lets the Int16 file hold the value exactly.
    // At i = 50, sin(1.0) * 16000 = 13463.5 becomes 13463 / 32768, and the mono test can then
    // compare for equality.
    for (int i = 0; i < 3000; ++i) mono.Samples.push_back(float(int(std::sin(i * 0.02) * 16000)) / 32768);
    Write("mono16.wav", mono);
    // Taken after both inputs are written, so that anything a run adds shows up as a difference.
    inputs_ = Listing();
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // Only joins the names and checks nothing, so it also serves for files that must not exist.
  static std::string Path(const std::string& name) { return (dir_ / name).string(); }
  // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper; the
  // caller goes on.
  static void Write(const std::string& name, const vpwav::WavAudio& audio) {
    std::string error;
    ASSERT_TRUE(vpwav::WriteWavFile(Path(name), audio, error)) << error;
  }
  // Binary mode keeps a 0x0A byte from becoming two bytes on Windows. The stream is a temporary,
  // so the file is closed before any child process opens it.
  static void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // A file that cannot be opened gives an empty vector and no failure, so compare the result with
  // known bytes.
  static std::vector<uint8_t> ReadBytes(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  static std::vector<std::string> Listing() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order; sorting makes two listings comparable with ==.
    std::sort(names.begin(), names.end());
    return names;
  }
  static vpwav::WavAudio Read(const std::string& name) {
    vpwav::WavAudio audio;
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failure the caller still gets an audio object, so it should check the frame count
    // before indexing.
    EXPECT_TRUE(vpwav::ReadWavFile(Path(name), audio, error)) << error;
    return audio;
  }

  static fs::path dir_;
  // The file names expected after a run that must leave nothing behind; taken again whenever a
  // test adds inputs of its own.
  static std::vector<std::string> inputs_;
};
fs::path PoiseHostCli::dir_;
std::vector<std::string> PoiseHostCli::inputs_;

// A 16-bit stereo file image with a format chunk the test can break.
std::vector<uint8_t> WavImage(uint16_t code, uint16_t channels, uint16_t bits, uint32_t dataSizeField, size_t dataBytes) {
  // Appends the low n bytes of v, lowest first: put(b, 16, 4) gives 10 00 00 00.
  auto put = [](std::vector<uint8_t>& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  uint16_t align = uint16_t(channels * bits / 8);
  // The six fields that follow add up to these 16 bytes: 2 + 2 + 4 + 4 + 2 + 2.
  put(b, 16, 4);
  put(b, code, 2);
  put(b, channels, 2);
  put(b, 44100, 4);
  put(b, 44100u * align, 4);
  put(b, align, 2);
  put(b, bits, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  // The declared size is independent of the bytes appended below, which lets a test claim more
  // data than there is.
  put(b, dataSizeField, 4);
  b.resize(b.size() + dataBytes, 0);
  // The RIFF size leaves out the first 8 bytes and is known only at the end. With 4000 data bytes
  // the image is 44 + 4000 = 4044 bytes and the field holds 4036.
  uint32_t riff = uint32_t(b.size() - 8);
  std::memcpy(&b[4], &riff, 4);
  return b;
}

// One row of the table of refusals. Rows that stop before the last field leave Whole false and get
// the render command and its three file names put in front of their Args.
struct BadCase {
  const char* Name;
  std::vector<std::string> Args;  // after "render PLUGIN IN OUT" unless Whole is set
  const char* Plugin;             // a fixture name, or "" for the real plug-in
  const char* Input;
  const char* ErrorPart;
  bool Whole = false;  // Args is the whole command line
};

// Many rows name NullPlugin.dll, whose entry returns 0, and still expect a complaint about the
// input or an option. They therefore also check the order: such mistakes are reported ahead of the
// plug-in's own failure.
TEST_F(PoiseHostCli, BadInputGivesOneLineAndExitCodeTwo) {
  WriteBytes("eight-bit.wav", WavImage(1, 2, 8, 64, 64));
  WriteBytes("adpcm.wav", WavImage(2, 2, 16, 64, 64));
  WriteBytes("zero-channels.wav", WavImage(1, 0, 16, 64, 64));
  // 60 bytes are ten whole frames of 3 * 2 bytes, so the channel count is the only thing wrong.
  WriteBytes("three-channels.wav", WavImage(1, 3, 16, 60, 60));
  WriteBytes("huge-data.wav", WavImage(1, 2, 16, 0xFFFFFFF0u, 64));
  std::vector<uint8_t> truncated = WavImage(1, 2, 16, 4000, 4000);
  // 2000 bytes less the 44-byte header leave 1956 data bytes where the header still claims 4000.
  truncated.resize(2000);
  WriteBytes("truncated.wav", truncated);
  WriteBytes("text.wav", {'h', 'e', 'l', 'l', 'o', '\n'});
  // The broken files now belong to the directory, so the expected listing is taken again before
  // the first run.
  inputs_ = Listing();

  const std::string notAPlugin = kFixtures + "\\NotAPlugin.dll";
  const std::string nullPlugin = kFixtures + "\\NullPlugin.dll";
  const std::vector<BadCase> cases = {
      {"missing plug-in", {}, "Missing.dll", "stereo.wav", "cannot find the plug-in"},
      {"no entry export", {}, "NotAPlugin.dll", "stereo.wav", "has no CreatePlugInstance export"},
      {"entry returns 0", {}, "NullPlugin.dll", "stereo.wav", "CreatePlugInstance returned 0"},
      {"not a library", {}, "text.wav", "stereo.wav", "cannot load the plug-in"},
      {"missing input", {}, "NullPlugin.dll", "absent.wav", "cannot open"},
      {"not a wav", {}, "NullPlugin.dll", "text.wav", "not a RIFF/WAVE file"},
      {"8-bit samples", {}, "NullPlugin.dll", "eight-bit.wav", "unsupported sample format"},
      {"compressed samples", {}, "NullPlugin.dll", "adpcm.wav", "unsupported sample format"},
      {"zero channels", {}, "NullPlugin.dll", "zero-channels.wav", "zero channels"},
      {"three channels", {}, "NullPlugin.dll", "three-channels.wav", "3 channels"},
      {"absurd data size", {}, "NullPlugin.dll", "huge-data.wav", "larger than the file"},
      {"truncated", {}, "NullPlugin.dll", "truncated.wav", "larger than the file"},
      {"missing state file", {"--state-in", "absent.bin"}, "NullPlugin.dll", "stereo.wav", "cannot open"},
      {"bad block", {"--block", "0"}, "NullPlugin.dll", "stereo.wav", "--block needs a whole number"},
      {"bad rate", {"--rate", "fast"}, "NullPlugin.dll", "stereo.wav", "--rate needs a whole number"},
      {"bad param", {"--param", "1:5"}, "NullPlugin.dll", "stereo.wav", "--param needs N=V"},
      {"bad format", {"--format", "8"}, "NullPlugin.dll", "stereo.wav", "--format needs"},
      {"unknown option", {"--wet", "1"}, "NullPlugin.dll", "stereo.wav", "unknown option --wet"},
      {"missing file name", {"render", nullPlugin, Path("stereo.wav")}, "", "", "takes 3 file names", true},
      {"testsignal rate", {"testsignal", Path("out.wav"), "--rate", "0"}, "", "", "--rate", true},
      {"info of a non-plug-in", {"info", notAPlugin}, "", "", "has no CreatePlugInstance export", true},
#ifdef VP_PLUGIN_PATH
      {"no such parameter", {"--param", "2=1"}, "", "stereo.wav", "parameter 2 does not exist"},
#endif
  };
  for (const BadCase& c : cases) {
    // A copy, because the table is const and the command is put in front of the row's options.
    std::vector<std::string> args = c.Args;
    if (!c.Whole) {
      std::string plugin = kFixtures + "\\" + c.Plugin;
      if (*c.Plugin == 0) plugin = kRealPlugin;
      // text.wav lies in the temporary directory, not among the fixtures. It exists but is no
      // library, so loading fails where Missing.dll fails at the search.
      if (std::string(c.Plugin) == "text.wav") plugin = Path("text.wav");
      args.insert(args.begin(), {"render", plugin, Path(c.Input), Path("out.wav")});
    }
    vptest::ChildResult r = RunChild(kHost, args);
    EXPECT_EQ(r.ExitCode, 2) << c.Name << ": " << r.Err;
    std::vector<std::string> lines = SplitLines(r.Err);
    // ASSERT guards the lines[0] accesses below; a failure ends the whole test, and the remaining
    // cases do not run.
    ASSERT_EQ(lines.size(), 1u) << c.Name << ": " << r.Err;
    // rfind with position 0 can match only at the start, which makes it a starts-with check.
    EXPECT_EQ(lines[0].rfind("poisehost: ", 0), 0u) << c.Name << ": " << lines[0];
    EXPECT_NE(lines[0].find(c.ErrorPart), std::string::npos) << c.Name << ": " << lines[0];
    // Comparing the whole listing also catches a temporary file under some other name, not just
    // out.wav.
    EXPECT_EQ(Listing(), inputs_) << c.Name << ": an output or temporary file was left";
  }
}

// A crash has its own exit code, 3, apart from the 2 of refused input. The trace goes to stdout,
// so stderr still holds a single line.
TEST_F(PoiseHostCli, CrashInThePlugInIsReportedAndLeavesNoOutput) {
  vptest::ChildResult r = RunChild(
      kHost, {"render", kFixtures + "\\CrashPlugin.dll", Path("stereo.wav"), Path("out.wav"), "--trace"});
  EXPECT_EQ(r.ExitCode, 3) << r.Err;
  std::vector<std::string> lines = SplitLines(r.Err);
  ASSERT_EQ(lines.size(), 1u) << r.Err;
  // 0xC0000005 is the Windows code for an access violation. The compared text ends at the code, so
  // the rest of the message may vary.
  EXPECT_EQ(lines[0].rfind("poisehost: the plug-in crashed (exception 0xC0000005", 0), 0u) << lines[0];
  // The trace up to the fault is printed, the faulting call last.
  std::vector<std::string> out = SplitLines(r.Out);
  // back() on an empty vector is undefined, so an empty trace has to stop the test here.
  ASSERT_FALSE(out.empty());
  EXPECT_NE(out.back().find("-> RenderEffect("), std::string::npos) << r.Out;
  EXPECT_EQ(Listing(), inputs_);
}

TEST_F(PoiseHostCli, UnknownCommandPrintsUsage) {
  // The first element spells out its type because a bare braced list gives the compiler nothing to
  // deduce from. The runs are one without arguments and one with an unknown command.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"edit", "x.dll"}}) {
    vptest::ChildResult r = RunChild(kHost, args);
    EXPECT_EQ(r.ExitCode, 2);
    // The usage text may span several lines, so its parts are searched for and no line count is
    // checked.
    EXPECT_NE(r.Err.find("usage:"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("poisehost render PLUGIN.dll IN.wav OUT.wav"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("poisehost editor PLUGIN.dll [--preview OUT.png]"), std::string::npos) << r.Err;
  }
}

TEST_F(PoiseHostCli, TestSignalIsWrittenWithItsRate) {
  vptest::ChildResult r = RunChild(kHost, {"testsignal", Path("signal.wav"), "--rate", "48000"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  vpwav::WavAudio s = Read("signal.wav");
  EXPECT_EQ(s.SampleRate, 48000u);
  EXPECT_EQ(s.Channels, 2);
  EXPECT_EQ(s.Format, vpwav::SampleFormat::Float32);
  // One second of sweep and two half seconds: 48000 + 2 * 24000 = 96000 frames.
  EXPECT_EQ(s.FrameCount(), 96000u);
  // Removed so that the directory matches the recorded listing again.
  fs::remove(Path("signal.wav"));
}

#ifdef VP_PLUGIN_PATH

TEST_F(PoiseHostCli, FullLeftBalanceFoldsBothChannelsIntoTheLeft) {
  ASSERT_EQ(RunChild(kHost, {"testsignal", Path("sweep.wav")}).ExitCode, 0);
  // The output goes to a Unix-style path in the build tree: the host maps it to its drive path.
  const std::string unixOut = std::string(VP_BINARY_DIR) + "/host_cli_left.wav";
  vptest::ChildResult r = RunChild(kHost, {"render", VP_PLUGIN_PATH, Path("sweep.wav"), unixOut, "--param", "0=-128"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_TRUE(r.Err.empty()) << r.Err;
  vpwav::WavAudio in = Read("sweep.wav");
  vpwav::WavAudio out;
  std::string error;
  // Under Wine drive Z: is the Unix root, so /a/b.wav is opened here as Z:\a\b.wav.
  std::string winOut = "Z:" + unixOut;
  std::replace(winOut.begin(), winOut.end(), '/', '\\');
  ASSERT_TRUE(vpwav::ReadWavFile(winOut, out, error)) << error;
  ASSERT_EQ(out.FrameCount(), in.FrameCount());
  EXPECT_EQ(out.Format, vpwav::SampleFormat::Float32);
  // The first 512-frame block ramps up from silence; from the second block on the gains are settled.
  for (size_t f = 512; f < in.FrameCount(); ++f) {
    // Samples are interleaved: frame f has its left sample at 2 * f and its right one at 2 * f +
    // 1.
    const float l = in.Samples[2 * f], r2 = in.Samples[2 * f + 1];
    ASSERT_NEAR(out.Samples[2 * f], 0.70711f * (l + r2), 2e-5f) << f;
    ASSERT_EQ(out.Samples[2 * f + 1], 0.0f) << f;
  }
  std::vector<std::string> lines = SplitLines(r.Out);
  ASSERT_EQ(lines.size(), 3u) << r.Out;
  // In the sweep both channels are equal and peak near 0.5012, so the left output peaks near
  // 0.70711 * 1.0024 = 0.7088. Only the first two decimals are compared.
  EXPECT_EQ(lines[0].rfind("left: peak 0.70", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "right: peak 0.00000 (-inf dBFS), rms 0.00000 (-inf dBFS)");
  // The summary: frames, audio length, wall time and the real-time factor.
  const std::string summary = "rendered " + std::to_string(in.FrameCount()) + " frames (2.000 s of audio) in ";
  EXPECT_EQ(lines[2].rfind(summary, 0), 0u) << lines[2];
  EXPECT_NE(lines[2].find("x real time"), std::string::npos) << lines[2];
  // This file lies outside the temporary directory, so the suite's teardown does not remove it.
  std::remove(winOut.c_str());
}

TEST_F(PoiseHostCli, MonoSixteenBitInputIsDuplicatedAndWrittenAsAsked) {
  // 3000 frames in blocks of 100 make 30 whole blocks. No rate is given, so the output has to keep
  // the input's 22050.
  vptest::ChildResult r = RunChild(kHost, {"render", VP_PLUGIN_PATH, Path("mono16.wav"), Path("mono-out.wav"), "--reset",
                                           "--format", "16", "--block", "100"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  vpwav::WavAudio in = Read("mono16.wav");
  vpwav::WavAudio out = Read("mono-out.wav");
  EXPECT_EQ(out.Format, vpwav::SampleFormat::Int16);
  EXPECT_EQ(out.SampleRate, 22050u);
  ASSERT_EQ(out.Channels, 2);
  ASSERT_EQ(out.FrameCount(), in.FrameCount());
  // Unity gains from the first frame (--reset): the 16-bit samples come back as they went in.
  for (size_t f = 0; f < in.FrameCount(); ++f) {
    // Exact equality is possible because the input values are whole 16-bit steps and unity gain
    // leaves them there.
    ASSERT_EQ(out.Samples[2 * f], in.Samples[f]) << f;
    ASSERT_EQ(out.Samples[2 * f + 1], in.Samples[f]) << f;
  }
  fs::remove(Path("mono-out.wav"));
}

TEST_F(PoiseHostCli, StateFilesRoundTrip) {
  ASSERT_EQ(RunChild(kHost, {"render", VP_PLUGIN_PATH, Path("stereo.wav"), Path("a.wav"), "--param", "0=-64", "--param",
                             "1=300", "--state-out", Path("a.state")})
                .ExitCode,
            0);
  // The state is two little-endian 32-bit integers: 0xFFFFFFC0 is -64 and 0x0000012C is 300, the
  // two values set on the command line.
  EXPECT_EQ(ReadBytes("a.state"), (std::vector<uint8_t>{0xC0, 0xFF, 0xFF, 0xFF, 0x2C, 0x01, 0, 0}));
  ASSERT_EQ(RunChild(kHost, {"render", VP_PLUGIN_PATH, Path("stereo.wav"), Path("b.wav"), "--state-in", Path("a.state"),
                             "--state-out", Path("b.state")})
                .ExitCode,
            0);
  EXPECT_EQ(ReadBytes("b.state"), ReadBytes("a.state"));
  // The second run gets its settings only from the state file, so equal samples show that the file
  // carries all that the render depends on.
  EXPECT_EQ(Read("b.wav").Samples, Read("a.wav").Samples);
  // Normalized values are mapped by the plug-in: 49152 of 65536 is balance 64, 65536 is volume 320.
  ASSERT_EQ(RunChild(kHost, {"render", VP_PLUGIN_PATH, Path("stereo.wav"), Path("c.wav"), "--normalized", "--param",
                             "0=49152", "--param", "1=65536", "--state-out", Path("c.state")})
                .ExitCode,
            0);
  // 0x40 is 64 and 0x0140 is 320, so the state holds the plug-in's own units and not the
  // normalized values.
  EXPECT_EQ(ReadBytes("c.state"), (std::vector<uint8_t>{0x40, 0, 0, 0, 0x40, 0x01, 0, 0}));
  for (const char* name : {"a.wav", "b.wav", "c.wav", "a.state", "b.state", "c.state"}) fs::remove(Path(name));
}

TEST_F(PoiseHostCli, TraceShowsConstructionAndFoldsRepeatedBlocks) {
  vptest::ChildResult r = RunChild(kHost, {"render", VP_PLUGIN_PATH, Path("stereo.wav"), Path("t.wav"), "--trace",
                                           "--trace-summary", "--block", "256"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  std::vector<std::string> lines = SplitLines(r.Out);
  // Gives the index of the first line that contains the text, or -1 when none does.
  auto position = [&](const std::string& part) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(part) != std::string::npos) return int(i);
    return -1;
  };
  const int create = position("-> CreatePlugInstance(");
  const int constructing = position("hmConstructing(13)");
  const int mainWindow = position("hmGetMainWindow(46)");
  const int constructed = position("hmConstructed(33), index=0, value=1");
  const int rate = position("-> HandleMessage(pmSampleRate(4), index=0, value=44100)");
  const int destroy = position("-> DestroyInstance()");
  EXPECT_EQ(create, 0) << r.Out;
  // The chain of strict comparisons also proves that each line exists: it starts from 0, so a
  // missing entry at -1 breaks it.
  EXPECT_TRUE(create < constructing && constructing < mainWindow && mainWindow < constructed && constructed < rate &&
              rate < destroy)
      << r.Out;
  // 4000 frames: fifteen blocks of 256 (the first ramps but is called the same way), then 160.
  EXPECT_GE(position("x15"), 0) << r.Out;
  EXPECT_GE(position("frames=160)"), 0) << r.Out;
  // The summary counts calls and not printed lines: the fifteen folded blocks and the short last
  // one make 16.
  EXPECT_GE(position("  RenderEffect 16"), 0) << r.Out;
  fs::remove(Path("t.wav"));
}

TEST_F(PoiseHostCli, InfoPrintsTheRecordParametersAndState) {
  vptest::ChildResult r = RunChild(kHost, {"info", VP_PLUGIN_PATH});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  std::vector<std::string> lines = SplitLines(r.Out);
  ASSERT_EQ(lines.size(), 9u) << r.Out;
  // The first line is counted but not compared. The state bytes agree with the parameter lines: 00
  // 00 00 00 is balance 0, and 00 01 00 00 is 256, low byte first.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
            (std::vector<std::string>{"record version: 1", "long name: Velvo Poise", "short name: Poise",
                                      "flags: 0x00400000", "parameters: 2", "parameter 0: ^b^aBalance = 0",
                                      "parameter 1: ^b^aVolume = 256", "state (8 bytes): 00 00 00 00 00 01 00 00"}));
}

#endif  // VP_PLUGIN_PATH

}  // namespace
