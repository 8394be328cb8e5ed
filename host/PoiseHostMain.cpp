// poisehost: loads a plug-in of the host protocol and drives it through its raw slots (info,
// render, bench, editor), or writes the stereo test signal. Bad input gives one line on stderr and exit
// code 2; a crash inside the plug-in gives one line and exit code 3. Outputs appear only complete.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CallTrace.h"
#include "EditorCommand.h"
#include "HostBench.h"
#include "HostFiles.h"
#include "HostOptions.h"
#include "Levels.h"
#include "NumberText.h"
#include "PlugHost.h"
#include "TestSignal.h"
#include "WavFile.h"

namespace vphost {
namespace {

constexpr int kExitBadInput = 2;
constexpr int kExitPluginCrash = 3;
constexpr int32_t kHostTag = 1;
constexpr size_t kMaxStateFileBytes = 1 << 20;
constexpr size_t kNameBufferBytes = 1024;

CallTrace* g_trace = nullptr;

void PrintLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

struct BadInput {
  std::string Message;
};

[[noreturn]] void Fail(std::string message) { throw BadInput{std::move(message)}; }

LONG WINAPI OnCrash(EXCEPTION_POINTERS* info) {
  // Whatever the trace holds is printed first: it shows the last calls before the crash.
  if (g_trace) {
    g_trace->Flush();
    std::fflush(stdout);
  }
  PendingFile::DiscardAll();
  const EXCEPTION_RECORD* record = info ? info->ExceptionRecord : nullptr;
  char line[160];
  std::snprintf(line, sizeof line, "poisehost: the plug-in crashed (exception 0x%08lX at 0x%08lX)\n",
                record ? static_cast<unsigned long>(record->ExceptionCode) : 0ul,
                record ? static_cast<unsigned long>(reinterpret_cast<uintptr_t>(record->ExceptionAddress)) : 0ul);
  std::fputs(line, stderr);
  std::fflush(stderr);
  ExitProcess(kExitPluginCrash);
}

bool StderrIsTerminal() { return GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_CHAR; }

std::string HexBytes(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t b : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

std::string BoundedName(const char* text) {
  if (!text) return "(none)";
  return std::string(text, strnlen(text, 4096));
}

// The library, the host object and one instance, torn down in the right order.
struct Session {
  PlugLibrary Library;
  HostObject Host;
  std::unique_ptr<PlugInstance> Plug;

  Session(const std::string& pluginPath, CallTrace* trace) {
    std::string error;
    if (!Library.Load(ToHostPath(pluginPath), error)) Fail(error);
    Host.SetTrace(trace);
    Plug = PlugInstance::Create(Library.Entry(), Host, kHostTag, trace);
    if (!Plug) Fail(pluginPath + " is not a plug-in: " + kCreatePlugInstanceName + " returned 0");
  }
  ~Session() { Plug.reset(); }

  int32_t ParamCount() const {
    const PlugInfo* info = Plug->Info();
    return info ? info->NumParams : 0;
  }
};

std::string ParameterName(PlugInstance& plug, int32_t index) {
  std::vector<char> name(kNameBufferBytes, '\0');
  plug.QueryName(0, index, 0, name.data());
  name.back() = '\0';
  return name.data();
}

int RunInfo(const HostOptions& options) {
  Session session(options.PluginPath, nullptr);
  PlugInstance& plug = *session.Plug;
  const PlugInfo* info = plug.Info();
  PrintLine("plug-in: " + options.PluginPath);
  if (!info) {
    PrintLine("information record: none");
  } else {
    PrintLine("record version: " + std::to_string(info->Version));
    PrintLine("long name: " + BoundedName(info->LongName));
    PrintLine("short name: " + BoundedName(info->ShortName));
    PrintLine("flags: " + FormatHex32(uint32_t(info->Flags)));
    PrintLine("parameters: " + std::to_string(info->NumParams));
  }
  for (int32_t i = 0; i < session.ParamCount() && i < 1024; ++i) {
    std::string name = ParameterName(plug, i);
    int32_t value = plug.AccessParameter(i, 0, pfGet);
    PrintLine("parameter " + std::to_string(i) + ": " + name + " = " + std::to_string(value));
  }
  std::vector<uint8_t> state = plug.SaveState();
  PrintLine("state (" + std::to_string(state.size()) + " bytes): " + HexBytes(state));
  return 0;
}

double Now() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / frequency;
}

// Progress on a terminal for renders that take a while: one percentage line on stderr, updated
// in place and cleared at the end; silent when stderr is a file or pipe.
class Progress {
 public:
  Progress(size_t total, bool enabled) : total_(total), enabled_(enabled && total > 0) {}
  ~Progress() {
    if (shown_) std::fputs("\r                    \r", stderr);
  }
  void Update(size_t done) {
    if (!enabled_) return;
    int percent = int(done * 100 / total_);
    if (percent == lastPercent_) return;
    if (!shown_ && GetTickCount() - start_ < 500) return;
    lastPercent_ = percent;
    shown_ = true;
    std::fprintf(stderr, "\rrendering %3d%%", percent);
    std::fflush(stderr);
  }

 private:
  size_t total_;
  bool enabled_;
  bool shown_ = false;
  int lastPercent_ = -1;
  DWORD start_ = GetTickCount();
};

// The thread's messages (the plug-in's timers and posted work) are dispatched at this interval
// during a render and once after it: a pump per block costs a server round trip under Wine.
constexpr DWORD kPumpIntervalMs = 20;

// Frames decoded, rendered and encoded per piece of the file: a whole number of blocks (so the
// plug-in sees the same blocks as from one buffer) of about 64 Ki frames, which stays in cache.
size_t PieceFrames(int32_t blockFrames) {
  constexpr size_t kTargetFrames = size_t(1) << 16;
  const size_t block = size_t(blockFrames);
  return block >= kTargetFrames ? block : kTargetFrames / block * block;
}

// Renders interleaved stereo samples in place, block by block through one block buffer (the
// plug-in sees a buffer of exactly the block's frames, as from a real host), pumping the
// thread's messages every kPumpIntervalMs.
class BlockRenderer {
 public:
  BlockRenderer(PlugInstance& plug, CallTrace* trace, int32_t blockFrames)
      : plug_(plug), trace_(trace), blockFrames_(blockFrames), block_(size_t(blockFrames) * 2) {}

  void Render(float* samples, size_t frames) {
    for (size_t done = 0; done < frames;) {
      const int32_t n = int32_t(std::min<size_t>(size_t(blockFrames_), frames - done));
      float* at = samples + done * 2;
      std::copy_n(at, size_t(n) * 2, block_.begin());
      if (trace_) trace_->BeginGroup();
      plug_.RenderEffect(block_.data(), block_.data(), n);
      const DWORD now = GetTickCount();
      if (now - lastPump_ >= kPumpIntervalMs) {
        PumpMessages();
        lastPump_ = now;
      }
      if (trace_) trace_->EndGroup();
      std::copy_n(block_.begin(), size_t(n) * 2, at);
      done += size_t(n);
    }
  }

 private:
  PlugInstance& plug_;
  CallTrace* trace_;
  int32_t blockFrames_;
  std::vector<float> block_;
  DWORD lastPump_ = GetTickCount();
};

// A whole file read on a second thread (file reading only, no window or plug-in call there);
// Take waits for it and hands over the bytes or the error.
class BackgroundRead {
 public:
  BackgroundRead(std::string path, size_t maxBytes)
      : thread_([this, path = std::move(path), maxBytes] { ok_ = ReadWholeFile(path, maxBytes, bytes_, error_); }) {}
  ~BackgroundRead() {
    if (thread_.joinable()) thread_.join();
  }
  BackgroundRead(const BackgroundRead&) = delete;
  BackgroundRead& operator=(const BackgroundRead&) = delete;

  bool Take(std::vector<uint8_t>& bytes, std::string& error) {
    thread_.join();
    bytes = std::move(bytes_);
    error = error_;
    return ok_;
  }

 private:
  std::vector<uint8_t> bytes_;
  std::string error_;
  bool ok_ = false;
  std::thread thread_;  // last: it starts once the members above exist
};

// What one render did: the levels of the rendered samples and the timing.
struct RenderResult {
  uint64_t Frames = 0;
  ChannelLevel Levels[2];
  double AudioSeconds = 0;
  double WallSeconds = 0;  // reading, rendering and writing
};

// One render of a file: the input is read whole in one call, then decoded, rendered, encoded and
// appended to the output piece by piece, so the samples never exist as one large float array.
RenderResult RenderFile(const HostOptions& options, CallTrace* tracing, CallTrace& trace, bool showProgress) {
  const double started = Now();
  std::string error;
  // The input is read while the plug-in loads; a bad input is still reported before a bad plug-in.
  BackgroundRead reading(ToHostPath(options.InputPath), size_t(vpwav::kMaxWavFileBytes));
  std::optional<Session> session;
  std::optional<BadInput> loadError;
  try {
    session.emplace(options.PluginPath, tracing);
  } catch (BadInput& bad) {
    loadError = std::move(bad);
  }
  std::vector<uint8_t> image;
  if (!reading.Take(image, error)) Fail(error);
  vpwav::WavLayout input;
  if (!vpwav::LocateWav(image.data(), image.size(), input, error)) Fail(ToHostPath(options.InputPath) + ": " + error);
  std::vector<uint8_t> stateIn;
  if (!options.StateIn.empty() && !ReadWholeFile(ToHostPath(options.StateIn), kMaxStateFileBytes, stateIn, error))
    Fail(error);
  std::vector<uint8_t> header;
  if (!vpwav::EncodeWavHeader(input.SampleRate, 2, options.OutputFormat, input.Frames, header, error)) Fail(error);
  if (loadError) throw *loadError;

  PlugInstance& plug = *session->Plug;
  for (const ParamSetting& param : options.Params) {
    if (param.Index >= session->ParamCount())
      Fail("parameter " + std::to_string(param.Index) + " does not exist; the plug-in has " +
           std::to_string(session->ParamCount()));
  }

  const int32_t rate = options.SampleRate ? *options.SampleRate : int32_t(input.SampleRate);
  plug.HandleMessage(pmSampleRate, 0, rate);
  if (!options.StateIn.empty()) plug.LoadState(stateIn);
  for (const ParamSetting& param : options.Params)
    plug.AccessParameter(param.Index, param.Value, pfSet | (options.Normalized ? pfNormalized : 0));
  if (options.Reset) plug.HandleMessage(pmReset, 0, 0);

  PendingFile outFile(ToHostPath(options.OutputPath));
  if (!outFile.Open(error) || !outFile.Append(header.data(), header.size(), error)) Fail(error);
  const size_t pieceFrames = PieceFrames(options.BlockFrames);
  const size_t sampleBytes = size_t(vpwav::BytesPerSample(options.OutputFormat));
  std::vector<float> samples(pieceFrames * 2);
  std::vector<uint8_t> encoded(pieceFrames * 2 * sampleBytes);
  BlockRenderer renderer(plug, tracing, options.BlockFrames);
  vphost::LevelMeter meters[2];
  {
    Progress progress(size_t(input.Frames), showProgress);
    for (uint64_t done = 0; done < input.Frames;) {
      const size_t n = size_t(std::min<uint64_t>(pieceFrames, input.Frames - done));
      vpwav::DecodeStereo(input, done, n, samples.data());
      renderer.Render(samples.data(), n);
      vphost::LevelMeter::AddStereo(samples.data(), n, meters[0], meters[1]);
      vpwav::EncodeSamples(samples.data(), n * 2, options.OutputFormat, encoded.data());
      if (!outFile.Append(encoded.data(), n * 2 * sampleBytes, error)) Fail(error);
      done += n;
      progress.Update(size_t(done));
    }
  }
  PumpMessages();
  const uint8_t pad = 0;
  if ((input.Frames * 2 * sampleBytes) & 1 && !outFile.Append(&pad, 1, error)) Fail(error);
  if (!outFile.Close(error)) Fail(error);

  std::unique_ptr<PendingFile> stateFile;
  if (!options.StateOut.empty()) {
    stateFile = std::make_unique<PendingFile>(ToHostPath(options.StateOut));
    if (!stateFile->Write(plug.SaveState(), error)) Fail(error);
  }
  session->Plug.reset();
  if (tracing) trace.Flush();
  if (!outFile.Commit(error)) Fail(error);
  if (stateFile && !stateFile->Commit(error)) Fail(error);
  RenderResult result;
  result.Frames = input.Frames;
  for (int c = 0; c < 2; ++c) result.Levels[c] = meters[c].Result();
  result.AudioSeconds = double(input.Frames) / double(input.SampleRate ? input.SampleRate : 1);
  result.WallSeconds = Now() - started;
  return result;
}

// "rendered 4000 frames (0.091 s of audio) in 0.052 s, 1.7x real time"
std::string SummaryLine(const RenderResult& result) {
  const double factor = result.WallSeconds > 0 ? result.AudioSeconds / result.WallSeconds : 0;
  return "rendered " + std::to_string(result.Frames) + " frames (" +
         FormatFixed(result.AudioSeconds, 3) + " s of audio) in " + FormatFixed(result.WallSeconds, 3) + " s, " +
         FormatFixed(factor, 1) + "x real time";
}

int RunRender(const HostOptions& options) {
  CallTrace trace([](const std::string& line) { PrintLine(line); });
  CallTrace* tracing = (options.Trace || options.TraceSummary) ? &trace : nullptr;
  if (options.TraceSummary && !options.Trace) trace = CallTrace([](const std::string&) {});
  g_trace = tracing;
  const RenderResult result = RenderFile(options, tracing, trace, StderrIsTerminal());
  g_trace = nullptr;

  if (options.TraceSummary) {
    PrintLine("call counts:");
    for (const auto& [kind, count] : trace.Summary()) PrintLine("  " + kind + " " + std::to_string(count));
  }
  for (int c = 0; c < 2; ++c) PrintLine(FormatLevelLine(c, 2, result.Levels[c]));
  PrintLine(SummaryLine(result));
  return 0;
}

int RunTestSignal(const HostOptions& options) {
  const int32_t rate = options.SampleRate ? *options.SampleRate : 44100;
  if (rate > int32_t(kMaxTestSignalRate))
    Fail("--rate for testsignal must be at most " + std::to_string(kMaxTestSignalRate));
  vpwav::WavAudio signal = MakeTestSignal(uint32_t(rate));
  std::vector<uint8_t> image;
  std::string error;
  if (!vpwav::EncodeWav(signal, image, error)) Fail(error);
  PendingFile out(ToHostPath(options.OutputPath));
  if (!out.Write(image, error) || !out.Commit(error)) Fail(error);
  return 0;
}

// The render bench's file: ten minutes of 48 kHz stereo 16-bit, a slow sweep at half scale with
// a little of the other channel in each, so every block carries a changing, non-silent signal.
vpwav::WavAudio LongBenchSignal() {
  constexpr uint32_t kRate = 48000;
  constexpr size_t kFrames = size_t(kRate) * 600;
  vpwav::WavAudio signal;
  signal.SampleRate = kRate;
  signal.Channels = 2;
  signal.Format = vpwav::SampleFormat::Int16;
  signal.Samples.resize(kFrames * 2);
  double phase = 0;
  for (size_t f = 0; f < kFrames; ++f) {
    phase += 0.01 + 0.2 * double(f % kRate) / kRate;
    const float s = float(0.5 * std::sin(phase));
    signal.Samples[2 * f] = s;
    signal.Samples[2 * f + 1] = 0.25f * s - 0.1f;
  }
  return signal;
}

std::string TempFolder() {
  char path[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathA(MAX_PATH, path);
  return n > 0 && n <= MAX_PATH ? std::string(path, n) : std::string(".\\");
}

// `poisehost render` of a long file against a plain read and write of the same bytes by this
// host (the render writes 16-bit output, so both move the same bytes), the minimum of seven of
// each, alternated.
void RunRenderBench(const std::string& pluginPath) {
  const std::string stem = TempFolder() + "poisehost-bench-" + std::to_string(GetCurrentProcessId());
  HostOptions options;
  options.Command = HostCommand::Render;
  options.PluginPath = pluginPath;
  options.InputPath = stem + "-in.wav";
  options.OutputPath = stem + "-out.wav";
  options.OutputFormat = vpwav::SampleFormat::Int16;
  options.Params = {{0, -64}};
  const std::string copyPath = stem + "-copy.wav";
  std::string error;
  {
    std::vector<uint8_t> image;
    PendingFile in(options.InputPath);
    if (!vpwav::EncodeWav(LongBenchSignal(), image, error) || !in.Write(image, error) || !in.Commit(error)) Fail(error);
  }
  CallTrace silent([](const std::string&) {});
  double bestRender = 1e30, bestCopy = 1e30;
  for (int round = 0; round < 7; ++round) {
    bestRender = std::min(bestRender, RenderFile(options, nullptr, silent, false).WallSeconds);
    const double t0 = Now();
    std::vector<uint8_t> bytes;
    PendingFile copy(copyPath);
    if (!ReadWholeFile(options.InputPath, size_t(vpwav::kMaxWavFileBytes), bytes, error) ||
        !copy.Write(bytes, error) || !copy.Commit(error))
      Fail(error);
    bestCopy = std::min(bestCopy, Now() - t0);
  }
  for (const std::string& path : {options.InputPath, options.OutputPath, copyPath}) DeleteFileW(WidePath(path).c_str());
  const double ratio = bestRender / bestCopy, target = 1.5;
  std::printf("poisehost render 10 min 48 kHz 16-bit vs read and write %sx (target <= %s)\n",
              FormatFixed(ratio, 2).c_str(), FormatFixed(target, 1).c_str());
  std::fflush(stdout);
}

int RunBenchCommand(const HostOptions& options) {
  {
    Session session(options.PluginPath, nullptr);
    RunBench(*session.Plug, session.ParamCount());
  }
  RunRenderBench(options.PluginPath);
  return 0;
}

std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide && i < count; ++i) {
    int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(size_t(size > 0 ? size - 1 : 0), '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
    args.push_back(std::move(arg));
  }
  if (wide) LocalFree(wide);
  return args;
}

int Run() {
  HostOptions options;
  std::string error;
  switch (ParseHostOptions(Arguments(), options, error)) {
    case ParseOutcome::Usage:
      std::fputs(HostUsage().c_str(), stderr);
      return kExitBadInput;
    case ParseOutcome::Error:
      Fail(error);
    case ParseOutcome::Ok:
      break;
  }
  switch (options.Command) {
    case HostCommand::Info: return RunInfo(options);
    case HostCommand::Render: return RunRender(options);
    case HostCommand::TestSignal: return RunTestSignal(options);
    case HostCommand::Bench: return RunBenchCommand(options);
    case HostCommand::Editor: {
      std::string editorError;
      const int code = RunEditor(options, editorError);
      if (!editorError.empty()) Fail(editorError);
      return code;
    }
  }
  return kExitBadInput;
}

}  // namespace
}  // namespace vphost

int main() {
  SetUnhandledExceptionFilter(vphost::OnCrash);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  int code;
  try {
    code = vphost::Run();
  } catch (const vphost::BadInput& bad) {
    vphost::g_trace = nullptr;
    std::fflush(stdout);
    std::fprintf(stderr, "poisehost: %s\n", bad.Message.c_str());
    code = vphost::kExitBadInput;
  } catch (const std::bad_alloc&) {
    std::fputs("poisehost: out of memory\n", stderr);
    code = vphost::kExitBadInput;
  } catch (...) {
    std::fputs("poisehost: internal error\n", stderr);
    code = vphost::kExitBadInput;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  return code;
}
