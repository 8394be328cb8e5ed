// The command line of poisehost, parsed into one options record. Portable: the Win32 entry
// point hands in the arguments as UTF-8 and acts on the result.
//   poisehost info PLUGIN.dll
//   poisehost render PLUGIN.dll IN.wav OUT.wav [--param N=V]... [--normalized] [--block N]
//             [--rate HZ] [--reset] [--state-in F] [--state-out F] [--format f32|16|24]
//             [--trace] [--trace-summary]
//   poisehost testsignal OUT.wav [--rate HZ]
//   poisehost bench PLUGIN.dll
//   poisehost editor PLUGIN.dll [--preview OUT.png] [--scale S] [--script FILE] [--refresh MS]
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "WavFile.h"

namespace vphost {

enum class HostCommand { Info, Render, TestSignal, Bench, Editor };

struct ParamSetting {
  int32_t Index;
  int32_t Value;
};

struct HostOptions {
  HostCommand Command = HostCommand::Info;
  std::string PluginPath;
  std::string InputPath;
  std::string OutputPath;
  std::vector<ParamSetting> Params;  // in command-line order
  bool Normalized = false;           // --normalized: values are on 0..65536
  bool Reset = false;
  bool Trace = false;
  bool TraceSummary = false;         // a count of every kind of call at the end
  int32_t BlockFrames = 512;
  std::optional<int32_t> SampleRate;  // --rate; otherwise the input file's rate
  std::string StateIn;
  std::string StateOut;
  vpwav::SampleFormat OutputFormat = vpwav::SampleFormat::Float32;
  // editor
  std::string PreviewPath;          // --preview: write the editor's preview and exit
  std::string ScriptPath;           // --script
  int32_t GuiPPI = 0;               // --scale S as pixels per inch (S * 96); 0: the user's setting
  int32_t RefreshMs = 16;           // --refresh: the interval sent with pmRefreshInterval
};

constexpr int32_t kMaxBlockFrames = 1 << 20;
constexpr int32_t kMaxRefreshMs = 1000;

// A GUI scale as the toolkit runs it: 1 to 4, in quarter steps below 2 and half steps from 2
// ("1.25", "2.5"); its pixels per inch, or nothing for any other text.
std::optional<int32_t> ParseGuiScale(const std::string& text);

enum class ParseOutcome {
  Ok,
  Usage,  // no or unknown command: the caller prints HostUsage()
  Error,  // a bad option or number: the caller prints the one-line error
};

ParseOutcome ParseHostOptions(const std::vector<std::string>& args, HostOptions& options, std::string& error);

std::string HostUsage();

}  // namespace vphost
