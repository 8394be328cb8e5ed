// poisehost: loads a plug-in of the host protocol and drives it through its raw slots (info,
// render, bench), or writes the stereo test signal. Bad input gives one line on stderr and exit
// code 2; a crash inside the plug-in gives one line and exit code 3. Outputs appear only complete.
#include <windows.h>
#include <shellapi.h>

#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "CallTrace.h"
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

// Progress on a terminal for renders that take a while; silent when stderr is a file or pipe.
class Progress {
 public:
  explicit Progress(size_t total) : total_(total), enabled_(StderrIsTerminal() && total > 0) {}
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

std::vector<float> RenderAll(PlugInstance& plug, CallTrace* trace, const std::vector<float>& input, int32_t blockFrames) {
  const size_t frames = input.size() / 2;
  std::vector<float> output(input.size());
  std::vector<float> block(size_t(blockFrames) * 2);
  Progress progress(frames);
  for (size_t done = 0; done < frames;) {
    const int32_t n = int32_t(std::min<size_t>(size_t(blockFrames), frames - done));
    std::copy_n(input.begin() + ptrdiff_t(done * 2), size_t(n) * 2, block.begin());
    if (trace) trace->BeginGroup();
    plug.RenderEffect(block.data(), block.data(), n);
    PumpMessages();
    if (trace) trace->EndGroup();
    std::copy_n(block.begin(), size_t(n) * 2, output.begin() + ptrdiff_t(done * 2));
    done += size_t(n);
    progress.Update(done);
  }
  return output;
}

int RunRender(const HostOptions& options) {
  std::string error;
  vpwav::WavAudio input;
  if (!vpwav::ReadWavFile(ToHostPath(options.InputPath), input, error)) Fail(error);
  std::vector<uint8_t> stateIn;
  if (!options.StateIn.empty() && !ReadWholeFile(ToHostPath(options.StateIn), kMaxStateFileBytes, stateIn, error))
    Fail(error);

  CallTrace trace([](const std::string& line) { PrintLine(line); });
  CallTrace* tracing = (options.Trace || options.TraceSummary) ? &trace : nullptr;
  if (options.TraceSummary && !options.Trace) trace = CallTrace([](const std::string&) {});
  g_trace = tracing;

  Session session(options.PluginPath, tracing);
  PlugInstance& plug = *session.Plug;
  for (const ParamSetting& param : options.Params) {
    if (param.Index >= session.ParamCount())
      Fail("parameter " + std::to_string(param.Index) + " does not exist; the plug-in has " +
           std::to_string(session.ParamCount()));
  }

  const int32_t rate = options.SampleRate ? *options.SampleRate : int32_t(input.SampleRate);
  plug.HandleMessage(pmSampleRate, 0, rate);
  if (!options.StateIn.empty()) plug.LoadState(stateIn);
  for (const ParamSetting& param : options.Params)
    plug.AccessParameter(param.Index, param.Value, pfSet | (options.Normalized ? pfNormalized : 0));
  if (options.Reset) plug.HandleMessage(pmReset, 0, 0);

  vpwav::WavAudio output;
  output.SampleRate = input.SampleRate;
  output.Channels = 2;
  output.Format = options.OutputFormat;
  output.Samples = RenderAll(plug, tracing, vpwav::ToStereo(input), options.BlockFrames);

  std::vector<uint8_t> image;
  if (!vpwav::EncodeWav(output, image, error)) Fail(error);
  PendingFile outFile(ToHostPath(options.OutputPath));
  if (!outFile.Write(image, error)) Fail(error);
  std::unique_ptr<PendingFile> stateFile;
  if (!options.StateOut.empty()) {
    stateFile = std::make_unique<PendingFile>(ToHostPath(options.StateOut));
    if (!stateFile->Write(plug.SaveState(), error)) Fail(error);
  }
  session.Plug.reset();
  if (tracing) trace.Flush();
  if (!outFile.Commit(error)) Fail(error);
  if (stateFile && !stateFile->Commit(error)) Fail(error);
  g_trace = nullptr;

  if (options.TraceSummary) {
    PrintLine("call counts:");
    for (const auto& [kind, count] : trace.Summary()) PrintLine("  " + kind + " " + std::to_string(count));
  }
  const size_t frames = output.FrameCount();
  for (int c = 0; c < 2; ++c)
    PrintLine(FormatLevelLine(c, 2, MeasureChannel(output.Samples.data(), frames, 2, c)));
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

int RunBenchCommand(const HostOptions& options) {
  Session session(options.PluginPath, nullptr);
  RunBench(*session.Plug, session.ParamCount());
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
