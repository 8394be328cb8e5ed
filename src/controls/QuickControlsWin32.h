// Win32 helpers of the control base (Windows tree only): portable regions as platform regions, and
// the names of a file drop read whole, whatever their length.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "QuickRegion.h"

// A new platform region of the same pixels (the caller deletes it); an empty region for none.
HRGN CreatePlatformRegion(const TQuickRegion& Region);
// The pixels of a platform region (null or unreadable: empty).
TQuickRegion RegionFromPlatform(HRGN Region);
// Every file name of a drop, in UTF-8; each length is asked first, so long paths arrive whole.
std::vector<std::string> DroppedFileNames(HDROP Drop);
