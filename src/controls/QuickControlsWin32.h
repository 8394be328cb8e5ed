// Win32 helpers of the control base (Windows tree only): portable regions as platform regions, the
// paint of a paint root's window, and the names of a file drop read whole, whatever their length.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "QuickPaintList.h"
#include "QuickRegion.h"

// A new platform region of the same pixels (the caller deletes it); an empty region for none.
HRGN CreatePlatformRegion(const TQuickRegion& Region);
// The pixels of a platform region (null or unreadable: empty).
TQuickRegion RegionFromPlatform(HRGN Region);
// Every file name of a drop, in UTF-8; each length is asked first, so long paths arrive whole.
std::vector<std::string> DroppedFileNames(HDROP Drop);

// The WM_PAINT of a paint root: the pending update region is composed through Window's paint list
// (rebuilt first when stale) into one scratch bitmap of its bounding box, clipped to the list's base
// clip, and copied to the window once. Stats (may be null) counts the composition's work.
void PaintQuickWindowToDC(TPaintNode& Window, HWND Handle, TComposeStats* Stats = nullptr);
// Invalidates Area of the window without its child windows (no erase).
void InvalidateWindowRegion(HWND Handle, const TQuickRegion& Area);
