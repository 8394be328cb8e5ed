/*
 * Turns the argument list into a HostOptions record in one pass. The first argument selects a row
 * of the command table; after it, file names and options may be mixed, and each option is checked
 * for being known, then for fitting the command, then for its value. Small parsers convert the
 * values and fill the error text themselves. File names are only collected during the pass, then
 * counted and assigned to paths at the end.
 */
#include "HostOptions.h"

#include <charconv>
#include <cmath>

#include "NumberText.h"

namespace vphost {
namespace {

struct CommandShape {
  const char* Name;
  HostCommand Command;
  int Positionals;  // files after the command name
};

constexpr CommandShape kCommands[] = {
    {"info", HostCommand::Info, 1},
    {"render", HostCommand::Render, 3},
    {"testsignal", HostCommand::TestSignal, 1},
    {"bench", HostCommand::Bench, 1},
    {"editor", HostCommand::Editor, 1},
};

bool ParseParam(const std::string& text, ParamSetting& param, std::string& error) {
  // The split is at the first "=": "3=-20" gives parameter 3 and value -20, while "1=2=3" fails
  // because "2=3" is not a number. Without "=" both parts stay empty and the test below refuses
  // the text.
  size_t eq = text.find('=');
  std::optional<int32_t> index, value;
  if (eq != std::string::npos) {
    index = ParseInt32(std::string_view(text).substr(0, eq));
    value = ParseInt32(std::string_view(text).substr(eq + 1));
  }
  if (!index || !value || *index < 0) {
    error = "--param needs N=V with a parameter number and a whole value, not \"" + text + "\"";
    return false;
  }
  param = {*index, *value};
  return true;
}

bool ParseRange(const std::string& option, const std::string& text, int32_t lo, int32_t hi, int32_t& out,
                std::string& error) {
  std::optional<int32_t> value = ParseInt32(text);
  // Both bounds are included. On failure out is not written, so the caller's default stays in
  // place.
  if (!value || *value < lo || *value > hi) {
    error = option + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not \"" +
            text + "\"";
    return false;
  }
  out = *value;
  return true;
}

bool ParseFormat(const std::string& text, vpwav::SampleFormat& format, std::string& error) {
  if (text == "f32") {
    format = vpwav::SampleFormat::Float32;
  } else if (text == "16") {
    format = vpwav::SampleFormat::Int16;
  } else if (text == "24") {
    format = vpwav::SampleFormat::Int24;
  } else {
    error = "--format needs f32, 16 or 24, not \"" + text + "\"";
    return false;
  }
  return true;
}

// Which options each command takes; anything else is refused rather than ignored.
bool Allowed(HostCommand command, const std::string& option) {
  // An option meant only for the editor must be listed here, because render accepts whatever this
  // list does not name.
  const bool editorOption = option == "--preview" || option == "--scale" || option == "--script" || option == "--refresh";
  if (command == HostCommand::Render) return !editorOption;
  if (command == HostCommand::TestSignal) return option == "--rate";
  if (command == HostCommand::Editor) return editorOption;
  // Info and Bench end here: they take no options at all.
  return false;
}

bool ParseScaleOption(const std::string& text, int32_t& ppi, std::string& error) {
  std::optional<int32_t> parsed = ParseGuiScale(text);
  if (!parsed) {
    error = "--scale needs 1 to 4 in quarter steps below 2 and half steps from 2 (1, 1.25, 1.5, 2, 2.5), not \"" +
            text + "\"";
    return false;
  }
  ppi = *parsed;
  return true;
}

}  // namespace

std::optional<int32_t> ParseGuiScale(const std::string& text) {
  // from_chars would also read a minus sign, "inf" or "nan"; requiring a leading digit rules these
  // out.
  if (text.empty() || !(text[0] >= '0' && text[0] <= '9')) return std::nullopt;
  double scale = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), scale, std::chars_format::fixed);
  // The whole text must be used up. Fixed notation stops at an exponent, so "1e0" leaves "e0" over
  // and is refused, as is "1.5x".
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  if (!(scale >= 1.0 && scale <= 4.0)) return std::nullopt;
  // A scale is on the grid when this product is whole: 1.25 * 4 = 5 passes, 2.25 * 2 = 4.5 does
  // not, 2.5 * 2 = 5 does.
  const double step = scale < 2.0 ? 4.0 : 2.0;
  if (std::floor(scale * step) != scale * step) return std::nullopt;
  // Accepted scales are multiples of 0.25, so the product is a whole number and the cast loses
  // nothing: 1.25 gives 120, 2.5 gives 240.
  return int32_t(scale * 96.0);
}

ParseOutcome ParseHostOptions(const std::vector<std::string>& args, HostOptions& options, std::string& error) {
  // Earlier contents are dropped first, so options not given hold their defaults. After an Error
  // the record may be partly filled.
  options = HostOptions();
  if (args.empty()) return ParseOutcome::Usage;
  const CommandShape* shape = nullptr;
  for (const CommandShape& candidate : kCommands)
    if (args[0] == candidate.Name) shape = &candidate;
  if (!shape) return ParseOutcome::Usage;
  options.Command = shape->Command;

  std::vector<std::string> files;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only a leading "--" marks an option; "-" or "-x" counts as a file name.
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      files.push_back(arg);
      continue;
    }
    // A new option needs its name in one of these two tables, a decision in Allowed and a branch
    // in the chain below.
    static const char* const kWithValue[] = {"--param",  "--block",  "--rate",   "--state-in", "--state-out",
                                             "--format", "--preview", "--scale", "--script",   "--refresh"};
    static const char* const kFlags[] = {"--normalized", "--reset", "--trace", "--trace-summary"};
    bool takesValue = false, known = false;
    for (const char* name : kWithValue) takesValue = takesValue || arg == name;
    for (const char* name : kFlags) known = known || arg == name;
    if (!takesValue && !known) {
      error = "unknown option " + arg;
      return ParseOutcome::Error;
    }
    if (!Allowed(options.Command, arg)) {
      error = "option " + arg + " does not apply to " + shape->Name;
      return ParseOutcome::Error;
    }
    std::string value;
    if (takesValue) {
      if (i + 1 >= args.size()) {
        error = "option " + arg + " needs a value";
        return ParseOutcome::Error;
      }
      // The next argument is taken as it is, even if it starts with "--", and the loop does not
      // see it again.
      value = args[++i];
    }
    bool ok = true;
    if (arg == "--param") {
      ParamSetting param{};
      ok = ParseParam(value, param, error);
      // Repeated --param settings are all kept, in order; for the other options with a value the
      // last one wins. A setting that failed to parse is added too, but the check after the chain
      // then ends the parse.
      options.Params.push_back(param);
    } else if (arg == "--block") {
      ok = ParseRange(arg, value, 1, kMaxBlockFrames, options.BlockFrames, error);
    } else if (arg == "--rate") {
      int32_t rate = 0;
      ok = ParseRange(arg, value, 1, INT32_MAX, rate, error);
      options.SampleRate = rate;
    } else if (arg == "--state-in") {
      options.StateIn = value;
    } else if (arg == "--state-out") {
      options.StateOut = value;
    } else if (arg == "--format") {
      ok = ParseFormat(value, options.OutputFormat, error);
    } else if (arg == "--preview" || arg == "--script") {
      // An empty path means "not given" in the checks after the loop, so an empty name is refused
      // here.
      if (value.empty()) {
        error = "option " + arg + " needs a file name";
        return ParseOutcome::Error;
      }
      (arg == "--preview" ? options.PreviewPath : options.ScriptPath) = value;
    } else if (arg == "--scale") {
      ok = ParseScaleOption(value, options.GuiPPI, error);
    } else if (arg == "--refresh") {
      ok = ParseRange(arg, value, 1, kMaxRefreshMs, options.RefreshMs, error);
    } else if (arg == "--normalized") {
      options.Normalized = true;
    } else if (arg == "--reset") {
      options.Reset = true;
    } else if (arg == "--trace") {
      options.Trace = true;
    } else if (arg == "--trace-summary") {
      options.TraceSummary = true;
    }
    if (!ok) return ParseOutcome::Error;
  }
  // Counted only after the loop, since files may stand between options. This check also guarantees
  // that the files[] indexes below exist.
  if (int(files.size()) != shape->Positionals) {
    error = std::string(shape->Name) + " takes " + std::to_string(shape->Positionals) + " file name" +
            (shape->Positionals > 1 ? "s" : "") + ", got " + std::to_string(files.size());
    return ParseOutcome::Error;
  }
  for (const std::string& file : files) {
    if (file.empty()) {
      error = "an empty file name";
      return ParseOutcome::Error;
    }
  }
  if (!options.PreviewPath.empty() && !options.ScriptPath.empty()) {
    error = "--preview and --script do not go together; a script takes previews with its preview command";
    return ParseOutcome::Error;
  }
  // The single file of testsignal is written, not loaded, so it becomes the output path; for the
  // other commands the first file is the plug-in.
  if (options.Command == HostCommand::TestSignal) {
    options.OutputPath = files[0];
  } else {
    options.PluginPath = files[0];
  }
  if (options.Command == HostCommand::Render) {
    options.InputPath = files[1];
    options.OutputPath = files[2];
  }
  return ParseOutcome::Ok;
}

std::string HostUsage() {
  return "usage:\n"
         "  poisehost info PLUGIN.dll\n"
         "  poisehost render PLUGIN.dll IN.wav OUT.wav [--param N=V]... [--normalized] [--block N]\n"
         "            [--rate HZ] [--reset] [--state-in F] [--state-out F] [--format f32|16|24]\n"
         "            [--trace] [--trace-summary]\n"
         "  poisehost testsignal OUT.wav [--rate HZ]\n"
         "  poisehost bench PLUGIN.dll\n"
         "  poisehost editor PLUGIN.dll [--preview OUT.png] [--scale S] [--script FILE] [--refresh MS]\n";
}

}  // namespace vphost
