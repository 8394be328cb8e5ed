// Runs an editor script (Win32) on its own thread, as a user would act: pointer and key input go
// through SendInput into the system's input queue, waits are real time, and whatever must run on
// the editor's thread (parameters, previews) is handed to it, also while a modal loop of the
// plug-in (an open menu) runs there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "EditorScript.h"

namespace vphost {

// What a script acts on; the editor session provides it.
class ScriptTarget {
 public:
  virtual ~ScriptTarget() = default;
  virtual void Emit(const std::string& line) = 0;                        // one flushed stdout line
  virtual bool OnEditorThread(const std::function<void()>& work) = 0;   // false once the host closed
  virtual uintptr_t EditorWindow() = 0;                                  // the window coordinates refer to
  virtual void SetSignal(SignalKind kind) = 0;
  virtual int32_t Parameter(int32_t index, int32_t value, int32_t flags) = 0;  // AccessParameter, editor thread
  // Writes the pmEditorPreview image; on the editor thread.
  virtual bool Preview(const std::string& path, int32_t& width, int32_t& height, std::string& error) = 0;
  virtual void Quit() = 0;
};

class ScriptRunner {
 public:
  // `name` is how messages refer to the script ("s.txt:4: ...").
  ScriptRunner(std::vector<ScriptCommand> commands, std::string name, std::string refreshLabel, ScriptTarget& target);
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  void Start();
  void Stop();  // ends the script at its next step and waits for it
  // After the script ended: empty, or the one-line reason it stopped.
  const std::string& Failure() const { return failure_; }

 private:
  void Run();
  bool Execute(const ScriptCommand& command, std::string& error);
  bool Sleep(int32_t ms);
  bool MoveTo(int32_t x, int32_t y, std::string& error);
  bool Screenshot(const std::string& path, std::string& error);
  void CpuShare(int32_t ms);

  std::vector<ScriptCommand> commands_;
  std::string name_;
  std::string refreshLabel_;
  ScriptTarget& target_;
  std::string failure_;
  void* stopEvent_ = nullptr;
  double started_ = 0;
  std::thread thread_;
};

}  // namespace vphost
