/*
 * Turns script text into a list of ScriptCommand records. ParseEditorScript cuts the text into
 * lines, Words cuts a line into words, and LineParser checks those words against the command they
 * begin with and fills one record. LineParser's helpers return true to go on and false once they
 * have stored a reason, so a command reads as a chain of && that stops at its first mistake. The
 * first bad line ends the whole parse, and its number is put in front of the reason.
 */
#include "EditorScript.h"

#include <cctype>

#include "NumberText.h"

namespace vphost {
namespace {

constexpr int32_t kMaxCoordinate = 100000;
constexpr int32_t kMaxWheelNotches = 100;

struct NamedKey {
  const char* Name;
  int32_t Code;
};

constexpr NamedKey kKeys[] = {
    {"backspace", 8}, {"tab", 9},     {"enter", 13},     {"escape", 27},   {"space", 32},
    {"pageup", 33},   {"pagedown", 34}, {"end", 35},     {"home", 36},     {"left", 37},
    {"up", 38},       {"right", 39},  {"down", 40},      {"delete", 46},
};

// Runs of whitespace count as one separator, so "  move  5 7 " gives move, 5 and 7. No word is
// ever empty, so a caller that has ruled out an empty list may read words[0][0].
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Parses one line's words into `command`; `error` is the reason without the line number.
class LineParser {
 public:
  LineParser(const std::vector<std::string>& words, ScriptCommand& command, std::string& error)
      : words_(words), command_(command), error_(error) {}

  // Needs at least one word. Where a helper takes a word by its position, Count has run before it
  // and made sure that the word is there.
  bool Parse() {
    const std::string& name = words_[0];
    if (name == "wait") return Count(1, 1) && Number(1, 0, 0, kMaxScriptWaitMs, ScriptOp::Wait);
    if (name == "move") return Count(2, 2) && Point(1, 0) && Set(ScriptOp::Move);
    if (name == "down" || name == "up") return Count(0, 1) && Button() && Set(name == "down" ? ScriptOp::Down : ScriptOp::Up);
    if (name == "drag") return Drag();
    if (name == "wheel") return Count(1, 1) && Number(1, 0, -kMaxWheelNotches, kMaxWheelNotches, ScriptOp::Wheel);
    if (name == "key") return Count(1, 1) && Key();
    // Number sets Op to Param as a side effect, so the closing Set has to come last for
    // expect-param to keep its own op.
    if (name == "param" || name == "expect-param")
      return Count(2, 2) && Number(1, 0, 0, INT32_MAX, ScriptOp::Param) && Number(2, 1, INT32_MIN, INT32_MAX, ScriptOp::Param) &&
             Set(name == "param" ? ScriptOp::Param : ScriptOp::ExpectParam);
    if (name == "signal") return Count(1, 1) && Signal();
    if (name == "screenshot" || name == "preview")
      return PathArg() && Set(name == "preview" ? ScriptOp::Preview : ScriptOp::Screenshot);
    if (name == "cpu") return Count(1, 1) && Number(1, 0, 1, kMaxScriptWaitMs, ScriptOp::Cpu);
    if (name == "quit") return Count(0, 0) && Set(ScriptOp::Quit);
    return Fail("unknown command \"" + name + "\"");
  }

 private:
  bool Fail(std::string reason) {
    error_ = std::move(reason);
    return false;
  }
  bool Set(ScriptOp op) {
    command_.Op = op;
    return true;
  }
  bool Count(size_t least, size_t most) {
    // The command itself is in words_ too, hence the minus one: "drag 1 2" has n = 2 and fails
    // with "drag takes 4 to 5 arguments, got 2".
    const size_t n = words_.size() - 1;
    if (n >= least && n <= most) return true;
    std::string wanted = least == most ? std::to_string(least) : std::to_string(least) + " to " + std::to_string(most);
    return Fail(words_[0] + " takes " + wanted + " argument" + (least == 1 && most == 1 ? "" : "s") + ", got " + std::to_string(n));
  }
  bool Number(size_t word, int slot, int32_t lo, int32_t hi, ScriptOp op) {
    std::optional<int32_t> value = ParseInt32(words_[word]);
    if (!value || *value < lo || *value > hi)
      return Fail(words_[0] + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                  ", not \"" + words_[word] + "\"");
    // Written only after the check, so a slot never receives a number outside lo to hi, both of
    // which are allowed.
    command_.Args[slot] = *value;
    return Set(op);
  }
  bool Point(size_t word, int slot) {
    return Number(word, slot, -kMaxCoordinate, kMaxCoordinate, ScriptOp::Move) &&
           Number(word + 1, slot + 1, -kMaxCoordinate, kMaxCoordinate, ScriptOp::Move);
  }
  bool Drag() {
    if (!Count(4, 5) || !Point(1, 0) || !Point(3, 2)) return false;
    // The default is stored first and a sixth word, counting the command, replaces it: "drag 0 0
    // 50 20 5" gives Args 0, 0, 50, 20, 5. Point has left Op at Move, so Set must follow.
    command_.Args[4] = 10;
    if (words_.size() == 6 && !Number(5, 4, 1, kMaxDragSteps, ScriptOp::Drag)) return false;
    return Set(ScriptOp::Drag);
  }
  bool Button() {
    // Without an argument the button stays at Left, the value a ScriptCommand starts with.
    if (words_.size() == 1) return true;
    const std::string& name = words_[1];
    if (name == "left") command_.Button = MouseButton::Left;
    else if (name == "right") command_.Button = MouseButton::Right;
    else if (name == "middle") command_.Button = MouseButton::Middle;
    else return Fail(words_[0] + " takes left, right or middle, not \"" + name + "\"");
    return true;
  }
  bool Key() {
    command_.Args[0] = KeyCodeOf(words_[1]);
    if (!command_.Args[0]) return Fail("unknown key \"" + words_[1] + "\"");
    return Set(ScriptOp::Key);
  }
  bool Signal() {
    const std::string& name = words_[1];
    if (name == "sine") command_.Signal = SignalKind::Sine;
    else if (name == "silence") command_.Signal = SignalKind::Silence;
    else if (name == "test") command_.Signal = SignalKind::TestSignal;
    else return Fail("signal takes sine, silence or test, not \"" + name + "\"");
    return Set(ScriptOp::Signal);
  }
  // The rest of the line, so that a path may hold spaces.
  bool PathArg() {
    if (words_.size() < 2) return Count(1, 1);
    const std::string& line = command_.Text;
    // The search starts behind the command word, since the path's first word may also occur inside
    // it: in "preview view" a search from the start would stop at index 3, while this one finds
    // index 8.
    const size_t start = line.find(words_[1], line.find(words_[0]) + words_[0].size());
    size_t end = line.size();
    while (end > start && std::isspace(static_cast<unsigned char>(line[end - 1]))) --end;
    command_.Path = line.substr(start, end - start);
    return true;
  }

  // All three refer to the caller's objects, which must outlive the parser.
  const std::vector<std::string>& words_;
  ScriptCommand& command_;
  std::string& error_;
};

}  // namespace

int32_t KeyCodeOf(const std::string& name) {
  for (const NamedKey& key : kKeys)
    if (name == key.Name) return key.Code;
  // The virtual-key codes of letters and digits equal the ASCII codes of capitals and digits: "a"
  // gives 65 and "7" gives 55.
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return int32_t(name[0] - 'a' + 'A');
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return int32_t(name[0]);
  // A lone "f" was already taken as a letter above. The digit test keeps out a sign after the f,
  // and f5 gives 0x70 + 5 - 1 = 0x74.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
    std::optional<int32_t> n = ParseInt32(std::string_view(name).substr(1));
    if (n && *n >= 1 && *n <= 12 && std::isdigit(static_cast<unsigned char>(name[1]))) return 0x70 + *n - 1;
  }
  return 0;
}

bool ParseEditorScript(const std::string& text, std::vector<ScriptCommand>& commands, std::string& error) {
  commands.clear();
  int lineNumber = 0;
  // With <=, an empty text or one that ends in a newline yields a last empty line, which is
  // skipped. Without a final newline, start ends up past the size and the loop stops.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // Words would drop the \r of a CRLF line anyway, but Text would keep it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> words = Words(line);
    if (words.empty() || words[0][0] == '#') continue;
    ScriptCommand command;
    command.Line = lineNumber;
    // Must be set before Parse, because PathArg cuts the path out of Text.
    command.Text = line;
    std::string reason;
    if (!LineParser(words, command, reason).Parse()) {
      error = "line " + std::to_string(lineNumber) + ": " + reason;
      // The commands of earlier lines are still in the list here, so the caller has to go by the
      // result.
      return false;
    }
    commands.push_back(std::move(command));
  }
  return true;
}

}  // namespace vphost
