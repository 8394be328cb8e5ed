// The top-level window of `poisehost editor` (Win32): a fixed-size frame whose client area holds
// the area the plug-in's editor is embedded in and, below it, a status line with the latest hint.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace vphost {

class EditorWindow {
 public:
  // Creates the frame hidden, with an editor area of width x height pixels.
  EditorWindow(const std::string& title, int32_t width, int32_t height);
  ~EditorWindow();
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  uintptr_t Frame() const { return frame_; }
  uintptr_t EditorArea() const { return area_; }

  // Resizes the frame so that the editor area is exactly width x height.
  void FitEditor(int32_t width, int32_t height);
  void SetStatus(const std::string& utf8);
  void Show();

  // Runs before the frame is destroyed by a close (the editor must leave the area first).
  void OnClosing(std::function<void()> handler) { closing_ = std::move(handler); }
  // Runs `work` on the window's thread from any thread, also while a modal loop runs there;
  // false when the window is gone.
  bool RunOnWindowThread(const std::function<void()>& work);
  // Asks the frame to close as if the user closed it.
  void RequestClose();
  bool Closed() const { return frame_ == 0; }

 private:
  friend struct EditorWindowProc;
  intptr_t Handle(unsigned message, uintptr_t wParam, intptr_t lParam);
  void Layout();

  std::atomic<uintptr_t> frame_{0};
  uintptr_t area_ = 0;
  uintptr_t status_ = 0;
  void* font_ = nullptr;
  int32_t width_ = 0, height_ = 0, statusHeight_ = 0;
  std::function<void()> closing_;
};

}  // namespace vphost
