/*
 * Carries out the control base's window requests with Win32 calls, turning handles, rectangles and
 * regions into portable types at this border. The paint of a root reads the pending update region,
 * composes it through the paint list into a scratch bitmap and copies that to the window. A window
 * painted directly has no bitmap: its face and then its windowless children draw on the device
 * context one after another. Each paint has to leave the window validated, through BeginPaint or
 * ValidateRect, or Windows goes on sending WM_PAINT.
 */
#include "QuickControlsWin32.h"


#include <memory>

#include "DIBmp.h"
#include "QuickControlsPlatform.h"
#include "TouchToolsWin32.h"
#include "Utf16Text.h"

// Hands all rectangles to the system in one block, a header followed by the RECT array, instead of
// uniting them one at a time.
HRGN CreatePlatformRegion(const TQuickRegion& Region) {
  const auto& Rects = Region.Rects();
  // Three rectangles need the 32 byte header plus 3 * 16, 80 bytes in all.
  const DWORD Bytes = static_cast<DWORD>(sizeof(RGNDATAHEADER) + Rects.size() * sizeof(RECT));
  auto Data = std::make_unique<uint8_t[]>(Bytes);
  auto* Header = reinterpret_cast<RGNDATA*>(Data.get());
  Header->rdh.dwSize = sizeof(RGNDATAHEADER);
  Header->rdh.iType = RDH_RECTANGLES;
  Header->rdh.nCount = static_cast<DWORD>(Rects.size());
  Header->rdh.nRgnSize = static_cast<DWORD>(Rects.size() * sizeof(RECT));
  const vcl::TRect Box = Region.BoundingBox();
  Header->rdh.rcBound = RECT{Box.Left, Box.Top, Box.Right, Box.Bottom};
  auto* Out = reinterpret_cast<RECT*>(Header->Buffer);
  for (size_t I = 0; I < Rects.size(); ++I) Out[I] = RECT{Rects[I].Left, Rects[I].Top, Rects[I].Right, Rects[I].Bottom};
  if (HRGN Made = ExtCreateRegion(nullptr, Bytes, Header)) return Made;
  // When the block is refused the caller still gets a region to select and delete, one without
  // pixels.
  return CreateRectRgn(0, 0, 0, 0);
}

TQuickRegion RegionFromPlatform(HRGN Region) {
  TQuickRegion Result;
  if (!Region) return Result;
  // The first call has no buffer and only returns the size needed; the second must fill exactly
  // that many bytes, or the result stays empty.
  const DWORD Bytes = GetRegionData(Region, 0, nullptr);
  if (Bytes < sizeof(RGNDATAHEADER)) return Result;
  auto Data = std::make_unique<uint8_t[]>(Bytes);
  auto* Header = reinterpret_cast<RGNDATA*>(Data.get());
  if (GetRegionData(Region, Bytes, Header) != Bytes) return Result;
  const auto* Rects = reinterpret_cast<const RECT*>(Header->Buffer);
  for (DWORD I = 0; I < Header->rdh.nCount; ++I)
    Result.Unite(vcl::TRect{Rects[I].left, Rects[I].top, Rects[I].right, Rects[I].bottom});
  return Result;
}

std::vector<std::string> DroppedFileNames(HDROP Drop) {
  std::vector<std::string> Names;
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT Count = DragQueryFileW(Drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT I = 0; I < Count; ++I) {
    const UINT Length = DragQueryFileW(Drop, I, nullptr, 0);
    // Length leaves out the terminating null, which the call still writes, hence one more
    // character. Got leaves it out as well, so the converted name has no null at its end.
    std::wstring Name(Length + 1, L'\0');
    const UINT Got = DragQueryFileW(Drop, I, Name.data(), Length + 1);
    Names.push_back(Utf16ToUtf8(Name.data(), Got));
  }
  return Names;
}

namespace {

// Owns one GDI region and deletes it at the end of the scope. It can't be copied, since two owners
// would delete the same handle.
class TPlatformRegion {
 public:
  explicit TPlatformRegion(HRGN Region) : Region_(Region) {}
  ~TPlatformRegion() {
    if (Region_) DeleteObject(Region_);
  }
  TPlatformRegion(const TPlatformRegion&) = delete;
  TPlatformRegion& operator=(const TPlatformRegion&) = delete;
  HRGN Get() const { return Region_; }

 private:
  HRGN Region_;
};

}  // namespace

void PaintQuickWindowToDC(TPaintNode& Window, HWND Handle, TComposeStats* Stats) {
  // GetUpdateRgn fills an existing region and does not create one. It has to run before
  // BeginPaint, which validates the window and so empties the update region.
  TPlatformRegion Pending(CreateRectRgn(0, 0, 0, 0));
  // ERROR is 0 and NULLREGION is 1, so one comparison rules out both failure and an empty region.
  const bool HasUpdate = GetUpdateRgn(Handle, Pending.Get(), FALSE) > NULLREGION;
  TQuickRegion Update = HasUpdate ? RegionFromPlatform(Pending.Get()) : TQuickRegion();
  PAINTSTRUCT Paint;
  HDC DC = BeginPaint(Handle, &Paint);
  RECT Client;
  GetClientRect(Handle, &Client);
  Update.Intersect(vcl::TRect{Client.left, Client.top, Client.right, Client.bottom});
  TQuickPaintList* List = Window.OwnPaintList();
  if (DC && List && !Update.IsEmpty()) {
    // A locked list is not rebuilt here, even when stale; it is composed as it stands.
    if (!List->Valid && List->LockCount == 0) RebuildPaintList(Window);
    if (List->BaseClipRgn) {
      // The base clip narrows both sides: Update limits what is composed, the device context what
      // is copied. The copy below is the whole bounding box, so without the second limit it would
      // also write pixels that were not composed. Selecting copies the region, so Base may be
      // deleted while the clip stays in force.
      Update.Intersect(*List->BaseClipRgn);
      TPlatformRegion Base(CreatePlatformRegion(*List->BaseClipRgn));
      ExtSelectClipRgn(DC, Base.Get(), RGN_AND);
    }
    const vcl::TRect Box = Update.BoundingBox();
    if (!Box.IsEmpty()) {
      TDIB* Scratch = AcquireTempDIB(Box.Width(), Box.Height(), true);
      // For a box starting at (40, 25), window pixel (40, 25) lands on bitmap pixel (0, 0).
      Scratch->MoveOrigin(-Box.Left, -Box.Top, 1);  // window coordinates map to the bitmap
      Scratch->SetClipRect(Box, 1);
      ComposePaintList(Window, *Scratch, Update, Stats);
      Scratch->DrawToDC(DC, Box.Left, Box.Top, Box);
      ReleaseTempDIB(Scratch);
    }
  }
  // Reached with an empty update or no list too, since BeginPaint must be paired.
  EndPaint(Handle, &Paint);
}

void InvalidateWindowRegion(HWND Handle, const TQuickRegion& Area) {
  // The null check matters: RedrawWindow takes a null handle for the desktop window.
  if (!Handle || Area.IsEmpty()) return;
  TPlatformRegion Region(CreatePlatformRegion(Area));
  // Without RDW_UPDATENOW nothing is painted here; areas add up until the next WM_PAINT.
  RedrawWindow(Handle, nullptr, Region.Get(), RDW_INVALIDATE | RDW_NOCHILDREN);
}

// ---- the window system's side of the control base ------------------------------------------------

namespace quickplatform {

void InvalidateArea(vcl::TWindowHandle Window, const TQuickRegion& Area) {
  InvalidateWindowRegion(static_cast<HWND>(Window), Area);
}

void PaintRootWindow(TPaintNode& Node, vcl::TWindowHandle Window) {
  PaintQuickWindowToDC(Node, static_cast<HWND>(Window));
}

void ValidateWindow(vcl::TWindowHandle Window) { ValidateRect(static_cast<HWND>(Window), nullptr); }

void SetClipChildren(vcl::TWindowHandle Window, bool Clip) {
  const HWND W = static_cast<HWND>(Window);
  const LONG_PTR Style = GetWindowLongPtrW(W, GWL_STYLE);
  const LONG_PTR Wanted = Clip ? (Style | WS_CLIPCHILDREN) : (Style & ~static_cast<LONG_PTR>(WS_CLIPCHILDREN));
  if (Wanted != Style) SetWindowLongPtrW(W, GWL_STYLE, Wanted);
}

void AcceptDroppedFiles(vcl::TWindowHandle Window, bool Accept) {
  DragAcceptFiles(static_cast<HWND>(Window), Accept ? TRUE : FALSE);
}

std::vector<std::string> DroppedFiles(uintptr_t Drop, vcl::TPoint& Point) {
  const HDROP H = reinterpret_cast<HDROP>(Drop);
  std::vector<std::string> Names = DroppedFileNames(H);
  POINT P{0, 0};
  DragQueryPoint(H, &P);
  Point = vcl::TPoint{P.x, P.y};
  return Names;
}

void FinishDrop(uintptr_t Drop) { DragFinish(reinterpret_cast<HDROP>(Drop)); }

bool ClipBoxOf(void* DC, vcl::TRect& Box) {
  // Box is written only on success, so the caller's value survives a false return.
  RECT R{};
  if (!DC || GetClipBox(static_cast<HDC>(DC), &R) <= NULLREGION) return false;
  Box = vcl::TRect{R.left, R.top, R.right, R.bottom};
  return true;
}

vcl::TWindowHandle WindowAtScreenPoint(vcl::TPoint Point) { return WindowFromPoint(POINT{Point.X, Point.Y}); }

// Works in a fixed order: collect the children the clip box touches, draw the face around them,
// then let each child draw in its own coordinates.
void PaintWindowDirect(vcl::TWinControl& Window, void (*PaintSelf)(vcl::TWinControl& Window, void* DC)) {
  const HWND Handle = static_cast<HWND>(Window.WindowHandle());
  PAINTSTRUCT Paint;
  HDC DC = BeginPaint(Handle, &Paint);
  RECT Clip{};
  if (!DC || GetClipBox(DC, &Clip) <= NULLREGION) {
    if (DC) EndPaint(Handle, &Paint);
    return;
  }
  // A copy: a paint may change the children.
  std::vector<vcl::TControl*> Children;
  for (vcl::TControl* C : Window.GraphicChildren()) {
    const vcl::TRect B = C->BoundsRect();
    // Right and bottom edges are exclusive: a child ending at x = 50 is skipped when the clip
    // starts at 50.
    if (!C->Visible() || B.Right <= Clip.left || B.Left >= Clip.right || B.Bottom <= Clip.top || B.Top >= Clip.bottom)
      continue;
    Children.push_back(C);
  }
  // On the screen a child paints over whatever lies below it: the window's face leaves them out.
  int Saved = SaveDC(DC);
  for (vcl::TControl* C : Children) ExcludeClipRect(DC, C->Left(), C->Top(), C->Left() + C->Width(), C->Top() + C->Height());
  PaintSelf(Window, DC);
  RestoreDC(DC, Saved);
  for (vcl::TControl* C : Children) {
    // A paint earlier in this pass may have given the child another parent; it no longer belongs
    // to this window then.
    if (C->Parent() != &Window) continue;
    Saved = SaveDC(DC);
    // The origin moves first, so the clip can be given in child coordinates. A child of 80 by 25
    // at (30, 20) is held to x 30 to 110 and y 20 to 45 of the window.
    OffsetViewportOrgEx(DC, C->Left(), C->Top(), nullptr);
    IntersectClipRect(DC, 0, 0, C->Width(), C->Height());
    C->Perform(vcl::wm::Paint, reinterpret_cast<uintptr_t>(DC), 0);
    RestoreDC(DC, Saved);
  }
  EndPaint(Handle, &Paint);
}

void HandleTouch(ITouchTarget* Target, uintptr_t WParam, intptr_t LParam) {
  HandleTouchMessage(Target, static_cast<WPARAM>(WParam), static_cast<LPARAM>(LParam));
}

vcl::TPoint PhysicalToLogical(vcl::TWindowHandle Window, vcl::TPoint Physical) {
  return PhysicalToLogicalTouchPoint(static_cast<HWND>(Window), Physical);
}

bool EvaluateTouchHit(intptr_t LParam, const std::vector<vcl::TRect>& Candidates, intptr_t& Result) {
  // A windowless child whose score equals the best so far replaces it: it lies above.
  LRESULT Packed = 0;
  if (!EvaluateTouchHitTesting(static_cast<LPARAM>(LParam), Candidates, true, Packed)) return false;
  Result = static_cast<intptr_t>(Packed);
  return true;
}

void RegisterTouchHitTesting(vcl::TWindowHandle Window) { ::RegisterTouchHitTesting(static_cast<HWND>(Window)); }

void BlockGestures(vcl::TWindowHandle Window) { BlockAllGestures(static_cast<HWND>(Window)); }

void RefreshCursor(vcl::TWindowHandle Window) {
  const HWND W = static_cast<HWND>(Window);
  if (W) SendMessageW(W, WM_SETCURSOR, reinterpret_cast<WPARAM>(W), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

TQuickRegion UpdateRegion(vcl::TWindowHandle Window) {
  TPlatformRegion Pending(CreateRectRgn(0, 0, 0, 0));
  // FALSE asks for no erase; reading leaves the region pending.
  if (GetUpdateRgn(static_cast<HWND>(Window), Pending.Get(), FALSE) <= NULLREGION) return {};
  return RegionFromPlatform(Pending.Get());
}

void ValidateArea(vcl::TWindowHandle Window, const vcl::TRect& Rect) {
  const RECT R{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
  ValidateRect(static_cast<HWND>(Window), &R);
}

void ScrollPixels(vcl::TWindowHandle Window, const vcl::TRect& Rect, int32_t DX, int32_t DY, bool SystemInvalidates) {
  // The pixels move on the window's own device context; the window system reports what was
  // uncovered (and what could not be copied, e.g. hidden parts), which is invalidated when asked.
  const HWND W = static_cast<HWND>(Window);
  const RECT R{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
  // Child windows are not clipped out, so their pixels move along, while siblings lying above are
  // left alone.
  HDC DC = GetDCEx(W, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
  if (!DC) return;
  TPlatformRegion Uncovered(CreateRectRgn(0, 0, 0, 0));
  // R is both the source and the clip, so nothing is written outside it. With 100 rows and DY =
  // -10, rows 10 to 99 move to 0 to 89 and rows 90 to 99 are uncovered.
  const BOOL Scrolled = ScrollDC(DC, DX, DY, &R, &R, Uncovered.Get(), nullptr);
  ReleaseDC(W, DC);
  // A failed scroll invalidates the whole rectangle whatever SystemInvalidates says, because its
  // pixels are not where the caller expects them.
  if (!Scrolled) InvalidateRect(W, &R, FALSE);
  else if (SystemInvalidates) InvalidateRgn(W, Uncovered.Get(), FALSE);
}

}  // namespace quickplatform
