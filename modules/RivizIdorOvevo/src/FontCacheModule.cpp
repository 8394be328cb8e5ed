/*
 * Puts C-style objects in front of the font engine and the animation timer. A caller holds a small
 * struct whose Ops field points to a table of functions, and those functions turn the struct
 * pointer back into the C++ object around it before forwarding the call. Fonts start in
 * AcquireFont and end in FontFree; timer calls other than the interval query pass through TimerOf,
 * which refuses foreign threads. Where a function catches an exception, the caller sees 0, null,
 * empty statistics or no effect.
 */
#include "FontCacheModule.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "AnimTimer.h"
#include "FontFaces.h"
#include "ModulePath.h"
#include "TextEngine.h"
#include "WorkerPool.h"

namespace fontcache {
namespace {

// FontOf and FontFree cast the caller's FcFont pointer straight to FontObject, so Object has to
// stay at offset zero; a field placed before it would break both casts.
struct FontObject {
  FcFont Object;  // first member: what the caller holds
  TextFont Font;
  FontObject(const std::string& path, const FcFontDesc* desc) : Font(path, desc, ModuleFolder()) {}
};

TextFont* FontOf(FcFont* self) { return self ? &reinterpret_cast<FontObject*>(self)->Font : nullptr; }

void FC_API FontFree(FcFont* self) {
  try {
    delete reinterpret_cast<FontObject*>(self);
  } catch (...) {
  }
}

void FC_API FontGetDescription(FcFont* self, FcFontDesc* out) {
  if (TextFont* f = FontOf(self); f && out) *out = f->Description();
}

int32_t FC_API FontGetSource(FcFont* self, char* path, int32_t capacity) {
  TextFont* f = FontOf(self);
  if (!f) return 0;
  if (path && capacity > 0) {
    const std::string& s = f->SourcePath();
    // One byte is kept for the terminator: a 10-character path with capacity 8 copies 7 characters
    // and puts the zero at index 7.
    const size_t n = std::min(s.size(), size_t(capacity - 1));
    std::memcpy(path, s.data(), n);
    path[n] = 0;
  }
  // The source is returned even when no buffer was given, so a caller can ask for it without the
  // path.
  return f->Source();
}

int32_t FC_API FontExecute(FcFont* self, FcTextCommand* command) {
  try {
    TextFont* f = FontOf(self);
    return (f && command && f->Execute(*command)) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

void FC_API FontGetMetrics(FcFont* self, FcMetrics* out) {
  if (!out) return;
  TextFont* f = FontOf(self);
  *out = f ? f->Metrics() : FcMetrics{};
}

// Initialised by position: the functions must stay in the order of the fields of FcFontOps.
const FcFontOps kFontOps = {&FontFree, &FontGetDescription, &FontGetSource, &FontExecute, &FontGetMetrics};

// Null for a null object and for a thread other than the owner's alike, so callers answer both
// with 0 or do nothing.
SharedAnimTimer* TimerOf(FcAnimTimer* self) {
  SharedAnimTimer* t = SharedAnimTimer::FromObject(self);
  return (t && t->OnOwnerThread()) ? t : nullptr;
}

int32_t FC_API TimerTicksDue(FcAnimTimer* self) {
  SharedAnimTimer* t = TimerOf(self);
  return t ? t->Core().TicksDue() : 0;
}
int32_t FC_API TimerInterval(FcAnimTimer* self) {
  SharedAnimTimer* t = SharedAnimTimer::FromObject(self);
  return t ? t->Core().Interval() : 0;
}
void FC_API TimerSetInterval(FcAnimTimer* self, int32_t ms) {
  try {
    if (SharedAnimTimer* t = TimerOf(self)) t->SetInterval(ms);
  } catch (...) {
  }
}
int32_t FC_API TimerPump(FcAnimTimer* self) {
  try {
    SharedAnimTimer* t = TimerOf(self);
    return t ? t->Pump() : 0;
  } catch (...) {
    return 0;
  }
}
void FC_API TimerRelease(FcAnimTimer* self) {
  try {
    if (SharedAnimTimer* t = TimerOf(self)) t->Release();
  } catch (...) {
  }
}
int32_t FC_API TimerRegister(FcAnimTimer* self, FcAnimProc proc, void* target) {
  try {
    SharedAnimTimer* t = TimerOf(self);
    return t ? t->Register(proc, target) : 0;
  } catch (...) {
    return 0;
  }
}
int32_t FC_API TimerUnregister(FcAnimTimer* self, FcAnimProc proc, void* target) {
  try {
    SharedAnimTimer* t = TimerOf(self);
    return (t && t->Unregister(proc, target)) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
int32_t FC_API TimerUnregisterAll(FcAnimTimer* self, void* target) {
  try {
    SharedAnimTimer* t = TimerOf(self);
    return (t && t->UnregisterAll(target)) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
int32_t FC_API TimerCount(FcAnimTimer* self) {
  SharedAnimTimer* t = TimerOf(self);
  return t ? t->Core().Count() : 0;
}

}  // namespace

// A const at namespace scope is local to its source file unless declared extern, which is what
// lets other sources link to this table.
extern const FcAnimTimerOps kAnimTimerOps = {&TimerTicksDue, &TimerInterval, &TimerSetInterval,
                                             &TimerPump,     &TimerRelease,  &TimerRegister,
                                             &TimerUnregister, &TimerUnregisterAll, &TimerCount};

FcFont* AcquireFont(const char* path, const FcFontDesc* desc) {
  try {
    // A null path becomes an empty one. If the constructor throws, new releases the memory itself
    // and the caller gets null.
    auto* font = new FontObject(path ? path : "", desc);
    font->Object.Ops = &kFontOps;
    return &font->Object;
  } catch (...) {
    return nullptr;
  }
}

FcThreadBank* AcquireThreadBank(int32_t minimumWorkers) {
  try {
    return AcquireSharedPool(minimumWorkers);
  } catch (...) {
    return nullptr;
  }
}

FcAnimTimer* AcquireAnimTimer() {
  try {
    return SharedAnimTimer::Acquire()->Object();
  } catch (...) {
    return nullptr;
  }
}

void CleanUp() {
  try {
    // The glyph cache and the table of open faces have no lock of their own, so both are changed
    // under this one.
    std::lock_guard<std::mutex> lock(EngineLock());
    // Drops the glyphs but not the hit and miss counters, which keep adding up across clean-ups.
    SharedGlyphCache().Clear();
    Face::CloseUnused();
  } catch (...) {
  }
}

void GetStats(FcStats* out) {
  if (!out) return;
  try {
    std::lock_guard<std::mutex> lock(EngineLock());
    GlyphCache& c = SharedGlyphCache();
    *out = FcStats{uint32_t(c.Count()), uint32_t(c.BytesUsed()), c.Hits(), c.Misses(), Face::OpenCount()};
  } catch (...) {
    *out = FcStats{};
  }
}

}  // namespace fontcache
