/*
 * Puts part of a paint root on its window at once, when nothing stands in the way. The refusals
 * all come before the first drawing call, so after a false return the caller can simply
 * invalidate. What passes is cut to the client rectangle and the list's base clip, composed into a
 * scratch bitmap, and copied from there to the window.
 */
#include "WAVScopeDirect.h"

#include "Controls.h"
#include "DIBmp.h"
#include "QuickControlsWin32.h"

namespace {

TDirectPaintWatch g_Watch = nullptr;

bool WindowShowsNow(HWND Window) {
  return IsWindowVisible(Window) && !IsIconic(GetAncestor(Window, GA_ROOT));
}

}  // namespace

void SetDirectPaintWatch(TDirectPaintWatch Watch) { g_Watch = Watch; }

bool PaintRootAreaNow(TPaintNode& Root, const TQuickRegion& Area) {
  auto* Control = dynamic_cast<vcl::TWinControl*>(&Root);
  if (!Control || !Control->HandleAllocated() || Root.PaintingCopy()) return false;
  const HWND Window = static_cast<HWND>(Control->WindowHandle());
  TQuickPaintList* List = Root.OwnPaintList();
  if (!List || !List->Valid || List->LockCount > 0) return false;
  // A null rectangle with FALSE only asks whether a paint is pending; it neither erases nor
  // validates.
  if (!WindowShowsNow(Window) || GetUpdateRect(Window, nullptr, FALSE)) return false;
  RECT Client;
  GetClientRect(Window, &Client);
  TQuickRegion Update = Area;
  Update.Intersect(vcl::TRect{Client.left, Client.top, Client.right, Client.bottom});
  if (List->BaseClipRgn) Update.Intersect(*List->BaseClipRgn);
  const vcl::TRect Box = Update.BoundingBox();
  // Nothing left after clipping counts as done, so the caller need not invalidate.
  if (Box.IsEmpty()) return true;
  // Child windows and overlapping siblings are clipped out by the window system, as in a paint.
  HDC DC = GetDCEx(Window, nullptr, DCX_CACHE | DCX_CLIPCHILDREN | DCX_CLIPSIBLINGS);
  if (!DC) return false;
  if (Update.Rects().size() > 1) {
    // The scratch bitmap holds composed pixels only inside Update.
    HRGN Clip = CreatePlatformRegion(Update);
    // The DC keeps its own copy of the region, so the handle can be deleted right away.
    ExtSelectClipRgn(DC, Clip, RGN_AND);
    DeleteObject(Clip);
  }
  TDIB* Scratch = AcquireTempDIB(Box.Width(), Box.Height(), true);
  Scratch->MoveOrigin(-Box.Left, -Box.Top, 1);  // window coordinates map to the bitmap
  Scratch->SetClipRect(Box, 1);
  ComposePaintList(Root, *Scratch, Update);
  Scratch->DrawToDC(DC, Box.Left, Box.Top, Box);
  ReleaseTempDIB(Scratch);
  ReleaseDC(Window, DC);
  if (g_Watch) g_Watch(Root, Update);
  return true;
}
