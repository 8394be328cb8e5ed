// Loader of the font-cache module: one load attempt per process, one notice when it fails.
#include "QuickFontModule.h"

#include <mutex>

#include "QuickRegistry.h"
#include "SharedLibrary.h"

namespace {

struct TModuleState {
  std::mutex Lock;
  bool Attempted = false;
  bool NoticeShown = false;
  ModuleHandle Module = nullptr;
  TFontCacheExports Exports;
  std::string ExplicitPath;
  TFontCacheNotice Notice = nullptr;
};

// Never destroyed: fonts and timers may still release module objects while the process ends.
TModuleState& State() {
  static TModuleState* const Instance = new TModuleState;
  return *Instance;
}

template <class Fn>
Fn Resolve(ModuleHandle Module, const char* Name) {
  return reinterpret_cast<Fn>(ResolveModuleSymbol(Module, Name));
}

ModuleHandle OpenFontCacheModule(const TModuleState& S) {
  if (!S.ExplicitPath.empty()) return OpenModuleFile(S.ExplicitPath);
  return LoadSharedLibrary(FontCacheModuleName, true);
}

// Loads the module; returns true when the missing notice is due (shown by the caller after the
// lock is released: the box runs a message loop, and code it dispatches may ask for the exports).
bool LoadLocked(TModuleState& S) {
  S.Attempted = true;
  ModuleHandle Module = nullptr;
  try {
    Module = OpenFontCacheModule(S);
  } catch (...) {
    Module = nullptr;
  }
  TFontCacheExports E;
  if (Module) {
    E.AcquireFont = Resolve<FcAcquireFontFn>(Module, "FontCache_AcquireFont");
    E.AcquireSharedThreadBank = Resolve<FcAcquireThreadBankFn>(Module, "AcquireSharedThreadBank");
    E.AcquireSharedAnimTimer = Resolve<FcAcquireAnimTimerFn>(Module, "AcquireSharedAnimTimer");
    E.CleanUp = Resolve<FcCleanUpFn>(Module, "FontCache_CleanUp");
    E.GetStats = Resolve<FcGetStatsFn>(Module, "FontCache_GetStats");
  }
  if (!E.AcquireFont) {
    // Something that is not the font cache: treat it as absent rather than half-loaded.
    CloseModule(Module);
    if (S.NoticeShown) return false;
    S.NoticeShown = true;
    return true;
  }
  S.Module = Module;
  S.Exports = E;
  return false;
}

}  // namespace

const TFontCacheExports& FontCacheExports() {
  TModuleState& S = State();
  TFontCacheNotice Notice = nullptr;
  bool NoticeDue = false;
  {
    std::lock_guard<std::mutex> Guard(S.Lock);
    if (!S.Attempted) NoticeDue = LoadLocked(S);
    Notice = S.Notice;
  }
  if (NoticeDue) {
    if (Notice)
      Notice(FontCacheMissingTitle, FontCacheMissingText);
    else
      ShowFontCacheMissingBox(FontCacheMissingTitle, FontCacheMissingText);
  }
  return S.Exports;
}

bool FontCacheLoaded() { return FontCacheExports().AcquireFont != nullptr; }

void ReleaseFontCacheModule() {
  TModuleState& S = State();
  std::lock_guard<std::mutex> Guard(S.Lock);
  // The module stays mapped: objects it handed out (the shared timer, the worker pool, fonts other
  // units still hold) may outlive this unit, and its code must not vanish under them. Opening it
  // again only counts one more reference.
  S.Module = nullptr;
  S.Exports = TFontCacheExports{};
  S.Attempted = false;
}

void SetFontCacheModulePath(const std::string& Path) {
  TModuleState& S = State();
  std::lock_guard<std::mutex> Guard(S.Lock);
  S.ExplicitPath = Path;
}

void SetFontCacheMissingNotice(TFontCacheNotice Notice) {
  TModuleState& S = State();
  std::lock_guard<std::mutex> Guard(S.Lock);
  S.Notice = Notice;
  S.NoticeShown = false;
}
