/*
 * Creates a frame window with two children, a black area and a line of status text under it, and
 * handles the frame's messages. The constructor registers the classes, measures the font for the
 * status height and builds the windows; FitEditor then gives the frame its real size. A static
 * window procedure finds the object in the window's user data and calls Handle, but only while
 * frame_ holds that window. So frame_ decides whether the object takes part: it is set after
 * creation and goes to 0 on a close or in the destructor.
 */
#include "EditorWindow.h"

#include <windows.h>

namespace vphost {
namespace {

const wchar_t kFrameClass[] = L"PoiseHostEditorFrame";
const wchar_t kAreaClass[] = L"PoiseHostEditorArea";
constexpr UINT kRunWork = WM_APP + 1;
constexpr DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

std::wstring Wide(const std::string& text) {
  // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
  if (text.empty()) return {};
  int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
  return wide;
}

HWND H(uintptr_t handle) { return reinterpret_cast<HWND>(handle); }

}  // namespace

// Stands outside the unnamed namespace because the header makes vphost::EditorWindowProc a friend.
struct EditorWindowProc {
  static LRESULT CALLBACK Frame(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<EditorWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // frame_ is still 0 while CreateWindowExW sends its first messages, and 0 again while the
    // destructor destroys the window. Both times DefWindowProcW answers, so the destructor posts
    // no quit message.
    if (self && self->frame_ == uintptr_t(hwnd)) return self->Handle(message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
};

namespace {

void RegisterClasses() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW cls{};
  // A second EditorWindow in the process finds the classes registered. GetClassInfoW may have
  // filled cls, hence the reset before it is used again.
  if (!GetClassInfoW(instance, kFrameClass, &cls)) {
    cls = {};
    cls.lpfnWndProc = &EditorWindowProc::Frame;
    cls.hInstance = instance;
    cls.lpszClassName = kFrameClass;
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClassW(&cls);
  }
  if (!GetClassInfoW(instance, kAreaClass, &cls)) {
    cls = {};
    cls.lpfnWndProc = DefWindowProcW;
    cls.hInstance = instance;
    cls.lpszClassName = kAreaClass;
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RegisterClassW(&cls);
  }
}

}  // namespace

EditorWindow::EditorWindow(const std::string& title, int32_t width, int32_t height) {
  RegisterClasses();
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  font_ = font;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Adds 6 pixels to the font height: 16 gives a status line of 22.
  statusHeight_ = int32_t(tm.tmHeight) + 6;

  HINSTANCE instance = GetModuleHandleW(nullptr);
  // The 100 x 100 is a placeholder until FitEditor runs, and it stays unseen because the style
  // lacks WS_VISIBLE.
  HWND frame = CreateWindowExW(0, kFrameClass, Wide(title).c_str(), kFrameStyle, 40, 40, 100, 100, nullptr, nullptr,
                               instance, this);
  frame_ = uintptr_t(frame);
  area_ = uintptr_t(CreateWindowExW(0, kAreaClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height,
                                    frame, nullptr, instance, nullptr));
  status_ = uintptr_t(CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_CENTERIMAGE |
                                                             SS_ENDELLIPSIS,
                                      0, height, width, statusHeight_, frame, nullptr, instance, nullptr));
  SendMessageW(H(status_), WM_SETFONT, WPARAM(font), FALSE);
  FitEditor(width, height);
}

EditorWindow::~EditorWindow() {
  // The window goes first, since its status line uses the font deleted next. After a close frame_
  // is already 0 and nothing is destroyed twice.
  if (const uintptr_t frame = frame_.exchange(0)) DestroyWindow(H(frame));
  if (font_) DeleteObject(static_cast<HFONT>(font_));
}

void EditorWindow::FitEditor(int32_t width, int32_t height) {
  width_ = width;
  height_ = height;
  RECT rect{0, 0, width, height + statusHeight_};
  // Grows the rectangle by caption and borders, which moves left and top below zero, so the outer
  // size is taken from differences.
  AdjustWindowRectEx(&rect, kFrameStyle, FALSE, 0);
  SetWindowPos(H(frame_), nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
}

void EditorWindow::Layout() {
  MoveWindow(H(area_), 0, 0, width_, height_, TRUE);
  // Leaves 4 pixels free at each side: a width of 400 gives 392. At 8 or less the subtraction
  // would leave nothing, so the full width is kept.
  MoveWindow(H(status_), 4, height_, width_ > 8 ? width_ - 8 : width_, statusHeight_, TRUE);
}

void EditorWindow::SetStatus(const std::string& utf8) {
  if (status_) SetWindowTextW(H(status_), Wide(utf8).c_str());
}

void EditorWindow::Show() {
  ShowWindow(H(frame_), SW_SHOW);
  SetForegroundWindow(H(frame_));
  UpdateWindow(H(frame_));
}

bool EditorWindow::RunOnWindowThread(const std::function<void()>& work) {
  const HWND frame = H(frame_);
  if (!frame) return false;
  DWORD_PTR result = 0;
  // Waits up to a minute for the answer. Handle returns 1 after running the work, while
  // DefWindowProcW returns 0 for this message, so a result of 1 means that the work ran.
  return SendMessageTimeoutW(frame, kRunWork, 0, reinterpret_cast<LPARAM>(&work), SMTO_NORMAL, 60000, &result) && result == 1;
}

void EditorWindow::RequestClose() {
  // Posted, so the call returns at once and the close happens when the window's thread next
  // dispatches messages.
  if (frame_) PostMessageW(H(frame_), WM_CLOSE, 0, 0);
}

intptr_t EditorWindow::Handle(unsigned message, uintptr_t wParam, intptr_t lParam) {
  HWND frame = H(frame_);
  switch (message) {
    case kRunWork:
      (*reinterpret_cast<const std::function<void()>*>(lParam))();
      return 1;
    case WM_CLOSE:
      if (closing_) closing_();
      // Sends WM_DESTROY before it returns. frame_ must still match at that point, or the message
      // would miss Handle and no quit message would be posted.
      DestroyWindow(frame);
      frame_ = 0;
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(frame, message, wParam, lParam);
  }
}

}  // namespace vphost
