// The script of `poisehost editor --script FILE`: one command per line, parsed whole before
// anything runs, so that a mistake on line 9 is reported before line 1 acts. Blank lines and
// lines starting with "#" are skipped. Coordinates are editor-relative pixels.
//   wait MS                     pump the host for MS milliseconds
//   move X Y                    move the pointer
//   down [left|right|middle]    press a button (left by default); up releases it
//   drag X1 Y1 X2 Y2 [STEPS]    move, press left, move in STEPS steps (default 10), release
//   wheel N                     turn the mouse wheel by N notches (positive: away from the user)
//   key NAME                    press and release a key (enter, escape, up, down, left, right,
//                               tab, space, home, end, pageup, pagedown, a-z, 0-9, f1-f12)
//   param INDEX VALUE           AccessParameter with pfSet|pfUpdateEditor
//   signal sine|silence|test    switch the rendered signal
//   screenshot OUT.png          the editor's area of the screen
//   preview OUT.png             the plug-in's pmEditorPreview image
//   expect-param INDEX VALUE    stop with an error unless the parameter has that value
//   cpu MS                      print the host's CPU time over MS milliseconds of wall time
//   quit                        close the host
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vphost {

enum class ScriptOp { Wait, Move, Down, Up, Drag, Wheel, Key, Param, Signal, Screenshot, Preview, ExpectParam, Cpu, Quit };
enum class MouseButton { Left, Right, Middle };
enum class SignalKind { TestSignal, Sine, Silence };

struct ScriptCommand {
  ScriptOp Op = ScriptOp::Quit;
  int Line = 0;                  // 1-based line of the file
  int32_t Args[5] = {};          // numbers in the order written; Key: the virtual-key code
  MouseButton Button = MouseButton::Left;
  SignalKind Signal = SignalKind::TestSignal;
  std::string Path;              // screenshot, preview
  std::string Text;              // the line as written, for messages
};

constexpr int32_t kMaxScriptWaitMs = 3600 * 1000;
constexpr int32_t kMaxDragSteps = 10000;

// Parses the whole script. On a mistake returns false and `error` names the line:
// "line 3: unknown command \"jump\"".
bool ParseEditorScript(const std::string& text, std::vector<ScriptCommand>& commands, std::string& error);

// The virtual-key code of a key name of the script, or 0.
int32_t KeyCodeOf(const std::string& name);

}  // namespace vphost
