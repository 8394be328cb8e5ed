// The window-system half of the menu window: a topmost tool popup that never activates, painted
// from a 32-bit bitmap, the host of the number bar that scrolls it (a child window whose messages
// reach it through the menu loop's normal dispatch), horizontal pan gestures with the tablet
// feedback off, the layered alpha, the monitor work area, and the click fade that outlives the
// menu: it takes the window over, shrinks it to the clicked row and frees itself when faded out.
#include <windows.h>

#include <list>

#include "Application.h"
#include "DIBmp.h"
#include "QuickAnim.h"
#include "QuickControls.h"
#include "QuickDispMetrics.h"
#include "QuickMenuWindow.h"
#include "QuickPopupPlatform.h"

using vcl::TPoint;
using vcl::TRect;

namespace {

constexpr wchar_t kMenuWindowClass[] = L"TQuickPopupMenuWindow";

LRESULT CALLBACK MenuWindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);

void RegisterClasses() {
  static const bool Registered = [] {
    WNDCLASSW Class{};
    Class.lpfnWndProc = MenuWindowProc;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    Class.lpszClassName = kMenuWindowClass;
    Class.style = CS_DBLCLKS;
    RegisterClassW(&Class);
    return true;
  }();
  (void)Registered;
}

// Paints a bitmap of the given size through Painter into the window's DC at (0, 0).
template <typename TPainter>
void PaintFromBitmap(HWND Window, int32_t Width, int32_t Height, TPainter&& Painter) {
  PAINTSTRUCT Ps;
  HDC DC = BeginPaint(Window, &Ps);
  try {
    if (Width > 0 && Height > 0) {
      TDIB Bitmap(Width, Height, 32, false);
      const TRect Clip{Ps.rcPaint.left, Ps.rcPaint.top, Ps.rcPaint.right, Ps.rcPaint.bottom};
      Painter(Bitmap, Clip);
      Bitmap.SetOpaque(Clip);
      Bitmap.DrawToDC(DC, Clip.Left, Clip.Top, Clip);
    }
  } catch (...) {
    // A bitmap that cannot be made paints nothing; no error crosses the window procedure.
  }
  EndPaint(Window, &Ps);
}

bool LayeredWindowsAvailable() { return GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetLayeredWindowAttributes"); }

void SetWindowAlpha(HWND Window, int32_t Alpha) {
  const LONG_PTR Ex = GetWindowLongPtrW(Window, GWL_EXSTYLE);
  if (Alpha >= 255) {
    if (Ex & WS_EX_LAYERED) SetWindowLongPtrW(Window, GWL_EXSTYLE, Ex & ~WS_EX_LAYERED);
    return;
  }
  if (!(Ex & WS_EX_LAYERED)) SetWindowLongPtrW(Window, GWL_EXSTYLE, Ex | WS_EX_LAYERED);
  SetLayeredWindowAttributes(Window, 0, static_cast<BYTE>(std::clamp(Alpha, 0, 255)), LWA_ALPHA);
}

// Single-finger horizontal panning for a window whose bar shows, no gestures otherwise. The
// gesture functions exist from Windows 7 on: looked up at run time.
void ConfigurePanning(HWND Window, bool On) {
  using TSetGestureConfig = BOOL(WINAPI*)(HWND, DWORD, UINT, PGESTURECONFIG, UINT);
  static const auto SetConfig = reinterpret_cast<TSetGestureConfig>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetGestureConfig")));
  if (!SetConfig || !Window) return;
  GESTURECONFIG Config{0, 0, GC_ALLGESTURES};
  if (On)
    Config = GESTURECONFIG{GID_PAN, GC_PAN | GC_PAN_WITH_SINGLE_FINGER_HORIZONTALLY | GC_PAN_WITH_INERTIA,
                           GC_PAN_WITH_SINGLE_FINGER_VERTICALLY | GC_PAN_WITH_GUTTER};
  SetConfig(Window, 0, 1, &Config, sizeof(Config));
}

// ---- the click fade ------------------------------------------------------------------------------

// A clicked row fading out after its menu has closed. Owns the window it took over.
class TMenuClickFade {
 public:
  TMenuClickFade(HWND Window, std::unique_ptr<TDIB> Picture, int32_t StartAlpha)
      : Window_(Window), Picture_(std::move(Picture)), StartAlpha_(StartAlpha) {
    SetWindowLongPtrW(Window_, GWLP_USERDATA, 0);
    SetPropW(Window_, L"VpClickFade", this);
  }
  ~TMenuClickFade() {
    StopAllAnims(this);
    if (IsWindow(Window_)) DestroyWindow(Window_);
  }
  bool Start() { return StartAnim(false, &TMenuClickFade::Step, this); }
  void Paint() {
    PaintFromBitmap(Window_, Picture_->Width(), Picture_->Height(), [&](TDIB& Bitmap, const TRect&) {
      Picture_->CopyRect(&Bitmap, 0, 0, TRect{0, 0, Picture_->Width(), Picture_->Height()});
    });
  }
  // Never destroyed at exit: a fade left then has no timer and no module to call.
  static std::list<std::unique_ptr<TMenuClickFade>>& Running() {
    static auto* Fades = new std::list<std::unique_ptr<TMenuClickFade>>;
    return *Fades;
  }

 private:
  static void FC_API Step(void* Target) {
    auto* Self = static_cast<TMenuClickFade*>(Target);
    Self->Elapsed_ += AnimTicksDue() * std::max(AnimInterval(), 1);
    const int32_t Alpha = ClickFadeAlpha(Self->Elapsed_, Self->StartAlpha_);
    if (Alpha > 0) {
      SetWindowAlpha(Self->Window_, Alpha);
      return;
    }
    auto& Fades = Running();
    for (auto It = Fades.begin(); It != Fades.end(); ++It)
      if (It->get() == Self) {
        Fades.erase(It);  // frees the fade and its window; the timer defers the removal
        return;
      }
  }
  HWND Window_;
  std::unique_ptr<TDIB> Picture_;
  int32_t StartAlpha_;
  int32_t Elapsed_ = 0;
};

// ---- the menu window -----------------------------------------------------------------------------

class TQuickMenuWindowWin32 final : public TQuickPopupMenuWindow {
 public:
  using TQuickPopupMenuWindow::TQuickPopupMenuWindow;
  ~TQuickMenuWindowWin32() override {
    if (Window_) CloseHandle();
  }

  void CreateHandle() override {
    RegisterClasses();
    Window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE | WS_EX_NOACTIVATE, kMenuWindowClass,
                              L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
    if (!Window_) return;
    SetWindowLongPtrW(Window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ScrollBar().SetParentWindow(Window_);
  }
  void* Handle() const override { return Window_; }
  void ShowNoActivate() override {
    if (!Window_) return;
    StartAnimation();
    SetWindowPos(Window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(Window_);
  }
  void CloseHandle() override {
    if (Level == 0 && Selected >= 0) vcl::Application.SetHint(std::string());  // no hint outlives the menu
    if (!Window_) return;
    HWND Window = Window_;
    Window_ = nullptr;
    SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
    if (GetCapture() && (GetCapture() == Window || IsChild(Window, GetCapture()))) ReleaseCapture();
    ReleaseScrollBar();
    DestroyWindow(Window);
  }

  void StartClickFade(int32_t Index) override {
    if (!Window_ || !AnimRegistered_ || Menu->OpenedByDragging() || (Infos[Index].Flags & qmfNoAnim)) return;
    if (!quickpopup::CompositionEnabled() || !LayeredWindowsAvailable()) return;
    std::unique_ptr<TDIB> Picture = CaptureItemPicture(Index);
    if (!Picture) return;
    const TRect Row = ItemClientRect(Index);
    HWND Window = Window_;
    // The window leaves the menu: the fade owns it from here.
    Window_ = nullptr;
    SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
    ReleaseScrollBar();
    SetWindowLongPtrW(Window, GWL_EXSTYLE, GetWindowLongPtrW(Window, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
    SetWindowPos(Window, nullptr, Bounds.Left + Row.Left, Bounds.Top + Row.Top, Row.Width(), Row.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowRgn(Window, CreateRectRgn(0, 0, Row.Width(), Row.Height()), TRUE);
    auto Fade = std::make_unique<TMenuClickFade>(Window, std::move(Picture), std::max(Alpha, 1));
    if (!Fade->Start()) return;  // no timer: the fade frees the window at once
    InvalidateRect(Window, nullptr, FALSE);
    TMenuClickFade::Running().push_back(std::move(Fade));
  }

  // The selected item's long hint becomes the application's hint (a host shows it).
  void SelectionChanged(int32_t Old, int32_t New) override {
    TQuickPopupMenuWindow::SelectionChanged(Old, New);
    const vcl::TMenuItem* Child = ItemOf(New);
    vcl::Application.SetHint(Child ? vcl::GetLongHint(Child->Hint) : std::string());
  }

  LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
      case WM_PAINT:
        PaintFromBitmap(Window_, ClientWidth(), ClientHeight(), [&](TDIB& Bitmap, const TRect& Clip) { Paint(Bitmap, Clip); });
        return 0;
      case WM_ERASEBKGND:
        return 1;
      case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
      case WM_GESTURE:
        if (HandleGesture(LParam)) return 0;
        return DefWindowProcW(Window_, Msg, WParam, LParam);
      case kTabletQueryGestureStatusMessage:  // no press-and-hold, pen or touch feedback over a menu
        return TabletGestureStatus(0);
      default:
        return DefWindowProcW(Window_, Msg, WParam, LParam);
    }
  }

 private:
  // The bar's window goes before the menu window that holds it.
  void ReleaseScrollBar() {
    ScrollBar().DestroyHandle();
    ScrollBar().SetParentWindow(nullptr);
  }
  // A horizontal pan scrolls the bar; other gestures are left to the system.
  bool HandleGesture(LPARAM Handle) {
    vcl::TGestureEventInfo Info;
    vcl::TGestureReader& Reader = vcl::GestureReader();
    if (!Reader.Read(Handle, Info) || Info.GestureId != GID_PAN) return false;
    POINT P{Info.Location.X, Info.Location.Y};
    ScreenToClient(Window_, &P);
    PanGesture(P.x, (Info.Flags & GF_BEGIN) != 0, (Info.Flags & GF_INERTIA) != 0);
    Reader.Close(Handle);
    return true;
  }

 protected:
  TRect WorkAreaAt(TPoint P) const override {
    RECT Work{};
    MONITORINFO Info{};
    Info.cbSize = sizeof(Info);
    HMONITOR Monitor = MonitorFromPoint(POINT{P.X, P.Y}, MONITOR_DEFAULTTONULL);
    if (Monitor && GetMonitorInfoW(Monitor, &Info)) Work = Info.rcWork;
    else if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &Work, 0))
      Work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRect{Work.left, Work.top, Work.right, Work.bottom};
  }
  void PlaceWindow(const TRect& R) override {
    if (Window_) SetWindowPos(Window_, HWND_TOPMOST, R.Left, R.Top, R.Width(), R.Height(), SWP_NOACTIVATE);
  }
  void InvalidateClient(const TRect& R) override {
    if (!Window_) return;
    const RECT Rect{R.Left, R.Top, R.Right, R.Bottom};
    InvalidateRect(Window_, &Rect, FALSE);
  }
  void UpdateNow() override {
    if (Window_) UpdateWindow(Window_);
  }
  void ApplyAlpha(int32_t A) override {
    if (Window_ && (A < 255 || (GetWindowLongPtrW(Window_, GWL_EXSTYLE) & WS_EX_LAYERED))) SetWindowAlpha(Window_, A);
  }
  void MovePointer(TPoint P) override { SetCursorPos(P.X, P.Y); }
  void AllowPanning(bool On) override { ConfigurePanning(Window_, On); }

 private:
  HWND Window_ = nullptr;
};

LRESULT CALLBACK MenuWindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (auto* Fade = static_cast<TMenuClickFade*>(GetPropW(Window, L"VpClickFade"))) {
    if (Msg == WM_PAINT) {
      Fade->Paint();
      return 0;
    }
    if (Msg == WM_NCDESTROY) RemovePropW(Window, L"VpClickFade");
    if (Msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    if (Msg == WM_NCHITTEST) return HTTRANSPARENT;
    return DefWindowProcW(Window, Msg, WParam, LParam);
  }
  auto* Self = reinterpret_cast<TQuickMenuWindowWin32*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  if (!Self) {
    if (Msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return DefWindowProcW(Window, Msg, WParam, LParam);
  }
  return Self->HandleMessage(Msg, WParam, LParam);
}

TQuickMenuWindow* MakeMenuWindow(TQuickPopupMenu* Menu, vcl::TMenuItem* Item, int32_t Level) {
  return new TQuickMenuWindowWin32(Menu, Item, Level);
}

}  // namespace

TQuickMenuWindowFactory InstallQuickMenuWindows() { return SetMenuWindowFactory(&MakeMenuWindow); }
