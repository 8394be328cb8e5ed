/*
 * Loads a plug-in, shows its editor in a host window, then either writes one preview picture or
 * runs the message loop, with a script driving it if one is given. Run goes through LoadScript and
 * Start, then WritePreview or RunWindow, and ends with Finish. Calls of the plug-in arrive through
 * the listener set on host_, and requests of the script through the ScriptTarget methods. Both
 * print under outputLock_, so their lines do not mix. Teardown order matters, since the render
 * thread, the window and the instance refer to one another.
 */
#include "EditorCommand.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>

#include "EditorWindow.h"
#include "HostFiles.h"
#include "HostImage.h"
#include "PlugHost.h"
#include "RenderThread.h"
#include "ScaleSettings.h"
#include "ScriptRunner.h"

namespace vphost {
namespace {

constexpr int kExitBadInput = 2;
constexpr int kExitScriptFailed = 1;
constexpr int32_t kHostTag = 1;
constexpr uint32_t kSampleRate = 44100;
constexpr size_t kMaxScriptBytes = 1 << 20;
// The editor's size at 96 pixels per inch, for the window of a plug-in that shows none.
constexpr int32_t kPlaceholderWidth = 227, kPlaceholderHeight = 148;

// The entries this host offers in every knob menu: a link, a checked state and a command.
const char* const kHostMenuCaptions[] = {"Link to controller...", "Show automation", "Forget the link"};
// Paired by index with kHostMenuCaptions, so both arrays must keep the same length and order.
const int32_t kHostMenuFlags[] = {0, pmeChecked, 0};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Text is quoted for hints and for hmShowText; any other dispatched message prints its number.
std::string CallLine(const HostCall& call) {
  switch (call.Kind) {
    case HostCallKind::ParameterChanged:
      return "ParameterChanged index=" + std::to_string(call.ID) + " value=" + std::to_string(call.Value);
    case HostCallKind::Hint:
      return "HostHint " + Quoted(call.Text);
    case HostCallKind::Dispatch: {
      std::string line = "HostDispatch " + HostMessageName(call.ID) + " index=" + std::to_string(call.Index) + " value=";
      return line + (call.ID == hmShowText ? Quoted(call.Text) : std::to_string(call.Value));
    }
  }
  return {};
}

class EditorSession final : public ScriptTarget {
 public:
  explicit EditorSession(const HostOptions& options) : options_(options) {}

  int Run(std::string& error) {
    std::vector<ScriptCommand> script;
    // The script is parsed before the plug-in is loaded, so a bad one ends the run with nothing
    // shown. With a preview path it is checked but not run.
    if (!options_.ScriptPath.empty() && !LoadScript(script, error)) return kExitBadInput;
    if (!Start(error)) return kExitBadInput;
    int code = 0;
    if (!options_.PreviewPath.empty()) {
      code = WritePreview(error);
    } else {
      code = RunWindow(std::move(script));
    }
    Finish();
    return code;
  }

  // ScriptTarget
  void Emit(const std::string& line) override {
    std::lock_guard<std::mutex> lock(outputLock_);
    // Must come before the clear, because the count line repeats lastHostLine_. Clearing it then
    // makes the next plug-in call print in full, even if it equals the one before this line.
    FlushRepeats();
    lastHostLine_.clear();
    Write(line);
  }

  // A call of the plug-in. A run of identical calls (the idle heartbeat comes dozens of times a
  // second) prints its first line at once and then one line with the count of the repeats.
  void EmitHostCall(const std::string& line) {
    std::lock_guard<std::mutex> lock(outputLock_);
    // Five identical calls print the line once and later the same line with "(x4 more)".
    if (line == lastHostLine_) {
      ++repeats_;
      return;
    }
    FlushRepeats();
    lastHostLine_ = line;
    Write(line);
  }
  bool OnEditorThread(const std::function<void()>& work) override { return window_ && window_->RunOnWindowThread(work); }
  // Falls back to the host's own area when the plug-in gave no usable editor window, and to 0 when
  // there is no window at all.
  uintptr_t EditorWindow() override { return editor_ ? editor_ : (window_ ? window_->EditorArea() : 0); }
  void SetSignal(SignalKind kind) override {
    // The render thread exists only while RunWindow runs; at other times the request is dropped.
    if (render_) render_->SetSignal(kind);
  }
  int32_t Parameter(int32_t index, int32_t value, int32_t flags) override {
    return plug_->AccessParameter(index, value, flags);
  }
  bool Preview(const std::string& path, int32_t& width, int32_t& height, std::string& error) override {
    RECT rect{};
    if (!editor_ || !GetClientRect(reinterpret_cast<HWND>(editor_), &rect) || rect.right <= 0 || rect.bottom <= 0) {
      error = "the plug-in shows no editor (EditorHandle is 0 after pmShowEditor)";
      return false;
    }
    // Three bytes per pixel for the whole client area, which is the largest picture the request
    // allows.
    std::vector<uint8_t> pixels(size_t(rect.right) * size_t(rect.bottom) * 3, 0);
    PreviewRequest request{pixels.data(), rect.right, rect.bottom, 0, 0, 0};
    plug_->HandleMessage(pmEditorPreview, 0, reinterpret_cast<intptr_t>(&request));
    width = request.Width;
    height = request.Height;
    // The plug-in writes the drawn size back into the request. It is checked against the buffer's
    // size before it takes part in the pointer arithmetic below.
    if (width <= 0 || height <= 0 || width > rect.right || height > rect.bottom) {
      error = "the plug-in drew no preview (" + std::to_string(width) + " x " + std::to_string(height) + ")";
      return false;
    }
    const size_t rowBytes = size_t(width) * 3;
    // The rows are packed and stored bottom row first, so encoding starts at the last one and
    // steps backwards. For 200 x 100 pixels, rowBytes is 600, the start is at 59400 and the step
    // is -600.
    const std::vector<uint8_t> png = EncodeBgrPng(pixels.data() + (size_t(height) - 1) * rowBytes, width, height,
                                                  -ptrdiff_t(rowBytes));
    if (png.empty()) {
      error = "cannot encode the preview";
      return false;
    }
    PendingFile out(ToHostPath(path));
    // Commit is reached only if Write succeeded.
    return out.Write(png, error) && out.Commit(error);
  }
  void Quit() override {
    if (window_) window_->RequestClose();
  }

 private:
  bool LoadScript(std::vector<ScriptCommand>& script, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(ToHostPath(options_.ScriptPath), kMaxScriptBytes, bytes, error)) return false;
    std::string reason;
    if (!ParseEditorScript(std::string(bytes.begin(), bytes.end()), script, reason)) {
      error = options_.ScriptPath + ": " + reason;
      return false;
    }
    return true;
  }

  // Loads the plug-in (at the asked scale), creates the instance and shows its editor.
  bool Start(std::string& error) {
    {
      // The enclosing block keeps this object alive until the first instance has been made.
      // Creating the instance after the block would let it end too early.
      ScaleSettings scale;
      if (options_.GuiPPI && !scale.Begin(options_.GuiPPI, error)) return false;
      // The toolkit reads the shared settings while the library starts and the first instance is made.
      if (!library_.Load(ToHostPath(options_.PluginPath), error)) return false;
      host_.emplace();
      host_->SetRecording(false);
      // Set before Create, so that calls made while the instance is being built are printed too. A
      // hint can arrive that early, hence the test of window_.
      host_->SetListener([this](const HostCall& call) {
        EmitHostCall(CallLine(call));
        if (call.Kind == HostCallKind::Hint && window_) window_->SetStatus(call.Text);
      });
      plug_ = PlugInstance::Create(library_.Entry(), *host_, kHostTag);
    }
    if (!plug_) {
      error = options_.PluginPath + " is not a plug-in: " + kCreatePlugInstanceName + " returned 0";
      return false;
    }
    const PlugInfo* info = plug_->Info();
    // A plug-in without an info record counts as having no parameters, and the loop stops at 1024
    // whatever number it reports.
    const int32_t params = info ? info->NumParams : 0;
    for (int32_t i = 0; i < params && i < 1024; ++i)
      host_->SetParamMenu(i, {std::begin(kHostMenuCaptions), std::end(kHostMenuCaptions)},
                          {std::begin(kHostMenuFlags), std::end(kHostMenuFlags)});

    plug_->HandleMessage(pmSampleRate, 0, intptr_t(kSampleRate));
    plug_->HandleMessage(pmRefreshInterval, 0, options_.RefreshMs);
    std::string title = "poisehost editor";
    // strnlen looks at no more than 256 characters, so a longer or unterminated name is cut there.
    if (info && info->LongName) title += " - " + std::string(info->LongName, strnlen(info->LongName, 256));
    const int32_t ppi = options_.GuiPPI ? options_.GuiPPI : 96;
    // Scales the 96-per-inch size with integer division: 192 gives 454 x 296, and 120 gives 283 x
    // 185.
    window_ = std::make_unique<vphost::EditorWindow>(title, kPlaceholderWidth * ppi / 96, kPlaceholderHeight * ppi / 96);
    window_->OnClosing([this] { HideEditor(); });
    plug_->HandleMessage(pmShowEditor, 0, intptr_t(window_->EditorArea()));
    shown_ = true;
    editor_ = uintptr_t(plug_->EditorHandle());
    RECT rect{};
    // The handle comes from the plug-in, so it must name a live window before its size is used to
    // fit the host window.
    if (editor_ && IsWindow(reinterpret_cast<HWND>(editor_)) && GetWindowRect(reinterpret_cast<HWND>(editor_), &rect)) {
      window_->FitEditor(rect.right - rect.left, rect.bottom - rect.top);
      Emit("editor " + std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top));
    } else {
      // Zero marks the missing editor for later: Preview reports an error, and EditorWindow hands
      // out the host's area.
      editor_ = 0;
      window_->SetStatus("The plug-in shows no editor.");
      Emit("editor none");
    }
    window_->Show();
    // Handles the messages that showing the windows has queued, such as painting, before a preview
    // is taken or the script starts.
    PumpFor(100);
    return true;
  }

  int WritePreview(std::string& error) {
    int32_t width = 0, height = 0;
    if (!Preview(options_.PreviewPath, width, height, error)) return kExitBadInput;
    Emit("preview " + options_.PreviewPath + " " + std::to_string(width) + "x" + std::to_string(height));
    return 0;
  }

  int RunWindow(std::vector<ScriptCommand> script) {
    render_ = std::make_unique<RenderThread>(*plug_, kSampleRate);
    std::unique_ptr<ScriptRunner> runner;
    if (!options_.ScriptPath.empty()) {
      runner = std::make_unique<ScriptRunner>(std::move(script), options_.ScriptPath,
                                              std::to_string(options_.RefreshMs) + " ms", *this);
      runner->Start();
    }
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error; the comparison ends the loop on both.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // The runner stops first because its commands can reach render_ through SetSignal, which must
    // not be destroyed under them.
    if (runner) runner->Stop();
    render_.reset();
    if (runner && !runner->Failure().empty()) {
      // Flushed so that the trace printed so far comes ahead of the failure message on stderr.
      std::fflush(stdout);
      std::fprintf(stderr, "poisehost: %s\n", runner->Failure().c_str());
      return kExitScriptFailed;
    }
    return 0;
  }

  // Called both when the window closes and from Finish; shown_ ensures that the plug-in is told
  // only once.
  void HideEditor() {
    if (shown_ && plug_) plug_->HandleMessage(pmShowEditor, 0, 0);
    shown_ = false;
  }

  // Rendering ends before the instance it uses goes away, and the instance goes before the window
  // that hosts its editor. The lock is taken only at the end, because the plug-in may still call
  // back during teardown and EmitHostCall takes the same non-recursive mutex.
  void Finish() {
    render_.reset();
    HideEditor();
    plug_.reset();
    window_.reset();
    PumpMessages();
    std::lock_guard<std::mutex> lock(outputLock_);
    FlushRepeats();
  }

  static void PumpFor(DWORD ms) {
    const DWORD start = GetTickCount();
    // The unsigned difference stays correct when the tick counter wraps round. Each wait ends on
    // new input or after 10 ms, so the loop does not spin.
    while (GetTickCount() - start < ms) {
      PumpMessages();
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }

  static void Write(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  // The caller must hold outputLock_, and lastHostLine_ must still be the line that was counted.
  void FlushRepeats() {
    if (repeats_) Write(lastHostLine_ + " (x" + std::to_string(repeats_) + " more)");
    repeats_ = 0;
  }

  const HostOptions& options_;
  std::mutex outputLock_;  // first: the plug-in's calls may print until the instance is gone
  std::string lastHostLine_;
  size_t repeats_ = 0;
  // Declared before host_ and plug_, so it is destroyed after them and the library outlives the
  // instance that runs its code. This also covers the runs where Start fails and Finish is
  // skipped.
  PlugLibrary library_;
  std::optional<HostObject> host_;
  std::unique_ptr<PlugInstance> plug_;
  std::unique_ptr<vphost::EditorWindow> window_;
  std::unique_ptr<RenderThread> render_;
  uintptr_t editor_ = 0;
  bool shown_ = false;
};

}  // namespace

// The session keeps a reference to options, which is enough because it ends with this call.
int RunEditor(const HostOptions& options, std::string& error) {
  EditorSession session(options);
  return session.Run(error);
}

}  // namespace vphost
