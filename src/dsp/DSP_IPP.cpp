// The loader's table walk, the built-in fallbacks and the test seams. Names the toolkit never
// calls are not exported by our module, so their lookups miss quietly; a used routine the
// module lacks costs one "IPP function not found: " line and is served by the built-in.
#include "DSP_IPP.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "FpuState.h"
#include "QuickRegistry.h"

// Used slots start on the built-ins (constant-initialised), so a call made before loading works.
#define DSP_IPP_DEFINE_TYPED_SLOT(Result, Name, Params, Args) T##Name Name = &dovipp::Name;
DOV_IPP_ALL_ROUTINES(DSP_IPP_DEFINE_TYPED_SLOT)
#undef DSP_IPP_DEFINE_TYPED_SLOT

#define DSP_IPP_DEFINE_OTHER_SLOT(Name) void* Name = nullptr;
#define DSP_IPP_SKIP(Name)
DSP_IPP_NAME_TABLE(DSP_IPP_SKIP, DSP_IPP_DEFINE_OTHER_SLOT)
#undef DSP_IPP_DEFINE_OTHER_SLOT
#undef DSP_IPP_SKIP

namespace {

// One table row: the name, how to read and write its slot, and the built-in (used rows only).
struct TDspEntry {
  const char* Name;
  void* (*Read)();
  void (*Write)(void* Address);
  void* BuiltIn;
};

template <class Routine>
void* AsAddress(Routine* Function) {
  return reinterpret_cast<void*>(Function);
}

#define DSP_IPP_USED_ROW(Name)                                                  \
  {#Name, [] { return AsAddress(::Name); },                                     \
   [](void* Address) { ::Name = reinterpret_cast<T##Name>(Address); },          \
   AsAddress(&dovipp::Name)},
#define DSP_IPP_OTHER_ROW(Name) \
  {#Name, [] { return ::Name; }, [](void* Address) { ::Name = Address; }, nullptr},

const TDspEntry DspTable[] = {DSP_IPP_NAME_TABLE(DSP_IPP_USED_ROW, DSP_IPP_OTHER_ROW)};

#undef DSP_IPP_USED_ROW
#undef DSP_IPP_OTHER_ROW

#define DSP_IPP_COUNT_ROUTINE(Result, Name, Params, Args) +1
constexpr int RoutineListSize = 0 DOV_IPP_ALL_ROUTINES(DSP_IPP_COUNT_ROUTINE);
#undef DSP_IPP_COUNT_ROUTINE
#define DSP_IPP_COUNT_ONE(Name) +1
#define DSP_IPP_COUNT_NONE(Name)
constexpr int UsedRowCount = 0 DSP_IPP_NAME_TABLE(DSP_IPP_COUNT_ONE, DSP_IPP_COUNT_NONE);
#undef DSP_IPP_COUNT_ONE
#undef DSP_IPP_COUNT_NONE
constexpr int TableRowCount = int(sizeof(DspTable) / sizeof(DspTable[0]));
static_assert(UsedRowCount == RoutineListSize, "every routine of the module has one used row");
static_assert(TableRowCount == 421, "the lookup table has 421 names");

const char LegacyPrefix[] = "legacy90";
const char NotFoundText[] = "IPP function not found: ";
const char ModuleFileName[] = "dov_ozuz2.dll";

ModuleHandle DspModule = nullptr;
bool LoadAttempted = false;
bool LoadResult = false;
int Lookups = 0;
DspIppTesting::TDebugSink DebugSink = nullptr;

std::mutex& LoaderLock() {
  static std::mutex Lock;
  return Lock;
}

void* LookUp(const char* Name) {
  if (DspModule == nullptr) return nullptr;
  ++Lookups;
  return ResolveModuleSymbol(DspModule, Name);
}

// The plain name, then the legacy-domain name.
void* FindExport(const char* Name) {
  if (void* Address = LookUp(Name)) return Address;
  const std::string Legacy = std::string(LegacyPrefix) + Name;
  return LookUp(Legacy.c_str());
}

void ReportMissing(const char* Name) {
  const std::string Line = std::string(NotFoundText) + Name;
  if (DebugSink != nullptr) {
    DebugSink(Line.c_str());
  } else {
    WriteDspDebugLine(Line.c_str());
  }
}

void CloseDspModule() {
  if (DspModule != nullptr) CloseModule(DspModule);
  DspModule = nullptr;
}

// Every used row resolves with a report (keeping its built-in when missing); the others miss
// quietly by design.
bool ResolveTable() {
  bool AllUsedFound = true;
  for (const TDspEntry& Entry : DspTable) {
    if (Entry.BuiltIn != nullptr) {
      void* Address = nullptr;
      if (ResolveEntry(Address, Entry.Name, false)) {
        Entry.Write(Address);
      } else {
        AllUsedFound = false;
      }
    } else {
      Entry.Write(FindExport(Entry.Name));
    }
  }
  return AllUsedFound;
}

// The state before any load: used slots on the built-ins, the others empty.
void ResetSlots() {
  for (const TDspEntry& Entry : DspTable) Entry.Write(Entry.BuiltIn);
}

template <class OpenModule>
bool LoadWith(OpenModule Open) {
  std::lock_guard<std::mutex> Guard(LoaderLock());
  if (LoadAttempted) return LoadResult;
  LoadAttempted = true;
  // Loading and configuring may change the floating-point control words; the caller's come back.
  TFpuStateGuard CallerFpuState;
  bool AllUsedFound = false;
  try {
    DspModule = Open();
    if (DspModule != nullptr) AllUsedFound = ResolveTable();
  } catch (...) {
    AllUsedFound = false;
  }
  ippSetFlushToZero(1, nullptr);
  ippSetDenormAreZeros(1);
  LoadResult = AllUsedFound && DspModule != nullptr;
  return LoadResult;
}

}  // namespace

bool LoadDspLibrary() {
  try {
    return LoadWith([] { return LoadSharedLibrary(ModuleFileName, true); });
  } catch (...) {
    return false;
  }
}

bool ResolveEntry(void*& Slot, const char* Name, bool UnloadOnFailure) {
  Slot = FindExport(Name);
  if (Slot != nullptr) return true;
  ReportMissing(Name);
  if (UnloadOnFailure) CloseDspModule();
  return false;
}

ModuleHandle GetDspModule() { return DspModule; }

void UnloadDspLibrary() {
  try {
    std::lock_guard<std::mutex> Guard(LoaderLock());
    ResetSlots();
    CloseDspModule();
    LoadAttempted = false;
    LoadResult = false;
  } catch (...) {
  }
}

#if !defined(_WIN32)
void WriteDspDebugLine(const char* Line) { std::fprintf(stderr, "%s\n", Line); }
#endif

namespace DspIppTesting {

bool LoadFromPath(const std::string& Path) {
  return LoadWith([&Path]() -> ModuleHandle { return Path.empty() ? nullptr : OpenModuleFile(Path); });
}

void Reset() {
  std::lock_guard<std::mutex> Guard(LoaderLock());
  ResetSlots();
  CloseDspModule();
  LoadAttempted = false;
  LoadResult = false;
  Lookups = 0;
}

int LookupCount() { return Lookups; }

TDebugSink SetDebugSink(TDebugSink Sink) {
  const TDebugSink Previous = DebugSink;
  DebugSink = Sink;
  return Previous;
}

int TableSize() { return TableRowCount; }
int UsedCount() { return UsedRowCount; }

void* SlotByName(const char* Name) {
  for (const TDspEntry& Entry : DspTable) {
    if (std::strcmp(Entry.Name, Name) == 0) return Entry.Read();
  }
  return nullptr;
}

bool IsUsedName(const char* Name) {
  for (const TDspEntry& Entry : DspTable) {
    if (std::strcmp(Entry.Name, Name) == 0) return Entry.BuiltIn != nullptr;
  }
  return false;
}

}  // namespace DspIppTesting
