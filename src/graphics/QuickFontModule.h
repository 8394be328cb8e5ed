// Loader of the font-cache module (RivizIdorOvevo): loaded once per process through the shared
// library search, its five exports resolved by name. When it cannot be loaded the toolkit (never
// the module) tells the user once, with a message box, and the exports stay null.
// Use FontCacheExports() wherever a service of the module is needed; test every pointer first.
#pragma once

#include <string>

#include "FontCacheApi.h"

inline constexpr char FontCacheModuleName[] = "RivizIdorOvevo";
inline constexpr char FontCacheMissingTitle[] = "Failed to load RivizIdorOvevo";
inline constexpr char FontCacheMissingText[] = "RivizIdorOvevo DLL not found!";

// The exports, null while the module is not loaded.
struct TFontCacheExports {
  FcAcquireFontFn AcquireFont = nullptr;                // "FontCache_AcquireFont"
  FcAcquireThreadBankFn AcquireSharedThreadBank = nullptr;  // "AcquireSharedThreadBank"
  FcAcquireAnimTimerFn AcquireSharedAnimTimer = nullptr;    // "AcquireSharedAnimTimer"
  FcCleanUpFn CleanUp = nullptr;                        // "FontCache_CleanUp" (resolved, not called)
  FcGetStatsFn GetStats = nullptr;                      // "FontCache_GetStats" (resolved, not called)
};

// Loads the module on the first call (later calls return the same answer, loaded or not). A module
// that cannot be opened, or that lacks "FontCache_AcquireFont", counts as missing: the missing
// notice is shown (at most once per process) and every export stays null.
const TFontCacheExports& FontCacheExports();
bool FontCacheLoaded();

// Unit finalisation: forgets the exports; the next FontCacheExports() loads the module again. The
// module itself stays mapped until the process ends, since objects it handed out may outlive us.
void ReleaseFontCacheModule();

// Test seams. An explicit module path replaces the shared library search (empty: the search). A
// notice replaces the message box; installing one (or nullptr for the box again) also forgets that
// the notice was shown. Both take effect at the next load.
using TFontCacheNotice = void (*)(const char* Title, const char* Text);
void SetFontCacheModulePath(const std::string& Path);
void SetFontCacheMissingNotice(TFontCacheNotice Notice);

// The platform's notice: a message box owned by the application's main form (Windows); a line on
// the standard error stream elsewhere.
void ShowFontCacheMissingBox(const char* Title, const char* Text);
