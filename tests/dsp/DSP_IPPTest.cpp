// The loader against small test modules built from the routine library: one lacking
// ippsMul_32f, one exporting ippsSqr_32f only as "legacy90ippsSqr_32f", none at all, and the
// search by name through the shared DLL folder. Debugger lines are captured through the sink.
#include "DSP_IPP.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "FpuState.h"
#include "QuickRegistry.h"

namespace {

// Loads small modules into the loader and compares each used routine's slot with the address it
// should hold: the module's symbol, or the built-in where the module has none. The expected names
// come from the same macro lists that declare the routines. The slot table, the loaded module and
// this vector are shared by the tests, so the fixture resets them and redirects the debugger sink
// around each one. Tests that load twice call Reset or UnloadDspLibrary in between when they need
// a real second load.
std::vector<std::string> CapturedLines;
void CaptureLine(const char* Line) { CapturedLines.emplace_back(Line); }

struct TRoutineName {
  const char* Name;
  void* BuiltIn;
  // True for names from DOV_IPPI_ROUTINES, which the test modules leave out when
  // DSP_IPP_TEST_WITHOUT_IPPI is defined.
  bool Image;
};

template <class Routine>
void* AsAddress(Routine* Function) {
  // A function pointer does not convert to void* implicitly or by static_cast, so the cast is
  // spelled out to allow comparison with looked-up symbols.
  return reinterpret_cast<void*>(Function);
}

// Expands each list entry into one push_back, so a routine added to the lists is covered without a
// change here. The entry for ippsMul_32f becomes {"ippsMul_32f", address of dovipp::ippsMul_32f,
// false}.
std::vector<TRoutineName> UsedRoutines() {
  std::vector<TRoutineName> Names;
#define DSP_IPP_TEST_NAME(Result, Name, Params, Args) Names.push_back({#Name, AsAddress(&dovipp::Name), false});
#define DSP_IPP_TEST_IMAGE_NAME(Result, Name, Params, Args) Names.push_back({#Name, AsAddress(&dovipp::Name), true});
  DOV_IPP_CONFIG_ROUTINES(DSP_IPP_TEST_NAME)
  DOV_IPPS_ROUTINES(DSP_IPP_TEST_NAME)
  DOV_IPPI_ROUTINES(DSP_IPP_TEST_IMAGE_NAME)
#undef DSP_IPP_TEST_NAME
#undef DSP_IPP_TEST_IMAGE_NAME
  return Names;
}

// What a test module does not export under the plain name.
bool ExpectedAbsent(const TRoutineName& Routine, const std::string& Omitted) {
#if defined(DSP_IPP_TEST_WITHOUT_IPPI)
  if (Routine.Image) return true;
#endif
  // Omitted is a std::string, so this compares the text and not the pointers.
  return Routine.Name == Omitted;
}

// A set makes the comparison independent of the order in which the loader reports misses. It also
// hides repeats, so a test that cares about them must compare the count as well.
std::set<std::string> ExpectedLines(const std::string& Omitted) {
  std::set<std::string> Lines;
  for (const TRoutineName& Routine : UsedRoutines()) {
    if (ExpectedAbsent(Routine, Omitted)) Lines.insert(std::string("IPP function not found: ") + Routine.Name);
  }
  return Lines;
}

class DspIppLoader : public testing::Test {
 protected:
  void SetUp() override {
    DspIppTesting::Reset();
    CapturedLines.clear();
    PreviousSink = DspIppTesting::SetDebugSink(CaptureLine);
  }
  void TearDown() override {
    // The previous sink goes back first, so nothing later in the program writes into
    // CapturedLines.
    DspIppTesting::SetDebugSink(PreviousSink);
    DspIppTesting::Reset();
  }
  // A failing ASSERT in this helper returns from the helper only; the calling test carries on with
  // its next line.
  static void ExpectEveryUsedSlotCallable() {
    for (const TRoutineName& Routine : UsedRoutines()) {
      EXPECT_NE(nullptr, DspIppTesting::SlotByName(Routine.Name)) << Routine.Name;
    }
    float Values[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(ippStsNoErr, ippsAddC_32f_I(0.5f, Values, 5));
    ASSERT_EQ(ippStsNoErr, ippsMul_32f_I(Values, Values, 5));
    // The last element goes 5 + 0.5 = 5.5, then 5.5 * 5.5 = 30.25. Both are exact in a float, so
    // plain equality is enough.
    EXPECT_EQ(30.25f, Values[4]);
  }
  DspIppTesting::TDebugSink PreviousSink = nullptr;
};

TEST_F(DspIppLoader, TableHoldsEveryNameOnceWithTheRoutinesTyped) {
  EXPECT_EQ(421, DspIppTesting::TableSize());
  EXPECT_EQ(int(UsedRoutines().size()), DspIppTesting::UsedCount());
  for (const TRoutineName& Routine : UsedRoutines()) EXPECT_TRUE(DspIppTesting::IsUsedName(Routine.Name)) << Routine.Name;
  EXPECT_FALSE(DspIppTesting::IsUsedName("ippMalloc"));
  EXPECT_FALSE(DspIppTesting::IsUsedName("ippiRotateCenter_8u_C4R"));
}

TEST_F(DspIppLoader, UsedSlotsServeTheBuiltInsBeforeAnyLoad) {
  ASSERT_EQ(nullptr, GetDspModule());
  for (const TRoutineName& Routine : UsedRoutines()) EXPECT_EQ(Routine.BuiltIn, DspIppTesting::SlotByName(Routine.Name));
  // A name in the table that is not a used one has no built-in to fall back on, so its slot stays
  // null.
  EXPECT_EQ(nullptr, ippMalloc);
  ExpectEveryUsedSlotCallable();
}

TEST_F(DspIppLoader, ModuleLackingOneRoutineFillsItWithTheBuiltInAndSaysSoOnce) {
  // The result tells whether the module supplied every used routine, not whether the slots can be
  // called: it is false here although the built-in fills the gap.
  EXPECT_FALSE(DspIppTesting::LoadFromPath(DSP_IPP_MISSING_MODULE));
  const ModuleHandle Module = GetDspModule();
  ASSERT_NE(nullptr, Module);
  EXPECT_EQ(ExpectedLines("ippsMul_32f"), std::set<std::string>(CapturedLines.begin(), CapturedLines.end()));
  EXPECT_EQ(ExpectedLines("ippsMul_32f").size(), CapturedLines.size());  // one line per missing routine
  for (const TRoutineName& Routine : UsedRoutines()) {
    void* Slot = DspIppTesting::SlotByName(Routine.Name);
    if (ExpectedAbsent(Routine, "ippsMul_32f")) {
      EXPECT_EQ(Routine.BuiltIn, Slot) << Routine.Name;
    } else {
      EXPECT_EQ(ResolveModuleSymbol(Module, Routine.Name), Slot) << Routine.Name;
      // The module carries its own copy of the routine, so a differing address proves the slot was
      // really redirected.
      EXPECT_NE(Routine.BuiltIn, Slot) << Routine.Name;
    }
  }
  // Names the toolkit never calls are not exported by our modules: quiet misses, empty slots.
  EXPECT_EQ(nullptr, DspIppTesting::SlotByName("ippMalloc"));
  EXPECT_EQ(nullptr, ippsFFTInit_R_32f);
  ExpectEveryUsedSlotCallable();
}

TEST_F(DspIppLoader, LegacyNameIsFoundWhenThePlainOneIsMissing) {
  const bool AllFound = DspIppTesting::LoadFromPath(DSP_IPP_LEGACY_MODULE);
  ASSERT_NE(nullptr, GetDspModule());
  EXPECT_EQ(nullptr, ResolveModuleSymbol(GetDspModule(), "ippsSqr_32f"));
  void* Legacy = ResolveModuleSymbol(GetDspModule(), "legacy90ippsSqr_32f");
  ASSERT_NE(nullptr, Legacy);
  EXPECT_EQ(Legacy, AsAddress(ippsSqr_32f));
  // A routine found under its legacy name counts as found and must produce no line.
  EXPECT_EQ(ExpectedLines(""), std::set<std::string>(CapturedLines.begin(), CapturedLines.end()));
#if !defined(DSP_IPP_TEST_WITHOUT_IPPI)
  EXPECT_TRUE(AllFound);
#endif
  float Values[3] = {1.5f, -2.0f, 3.0f};
  ASSERT_EQ(ippStsNoErr, ippsSqr_32f_I(Values, 3));
  EXPECT_EQ(4.0f, Values[1]);
  (void)AllFound;
}

TEST_F(DspIppLoader, NoModuleLeavesEveryUsedSlotOnTheBuiltIns) {
  for (const std::string& Path : {std::string(), std::string("no-such-folder/no-such-module.dll")}) {
    // Without this reset the second path would meet the state left by the first, since a repeated
    // load does no new work.
    DspIppTesting::Reset();
    CapturedLines.clear();
    EXPECT_FALSE(DspIppTesting::LoadFromPath(Path)) << Path;
    EXPECT_EQ(nullptr, GetDspModule());
    // With no module there is nothing to search, so no name is looked up and no miss is reported.
    EXPECT_EQ(0, DspIppTesting::LookupCount());
    EXPECT_TRUE(CapturedLines.empty());
    for (const TRoutineName& Routine : UsedRoutines()) EXPECT_EQ(Routine.BuiltIn, DspIppTesting::SlotByName(Routine.Name));
    ExpectEveryUsedSlotCallable();
  }
}

TEST_F(DspIppLoader, SecondLoadRepeatsNoLookup) {
  const bool First = DspIppTesting::LoadFromPath(DSP_IPP_MISSING_MODULE);
  const int Lookups = DspIppTesting::LookupCount();
  const size_t Lines = CapturedLines.size();
  const ModuleHandle Module = GetDspModule();
  // Each of the 421 names costs one lookup, plus one for its legacy name when the plain one misses.
  EXPECT_GE(Lookups, 421);
  EXPECT_EQ(First, DspIppTesting::LoadFromPath(DSP_IPP_MISSING_MODULE));
  // The public entry also returns the remembered result once a module is loaded, whichever way it
  // was loaded.
  EXPECT_EQ(First, LoadDspLibrary());
  EXPECT_EQ(Lookups, DspIppTesting::LookupCount());
  EXPECT_EQ(Lines, CapturedLines.size());
  EXPECT_EQ(Module, GetDspModule());
}

// Non-default words a host might run with: 24-bit x87 precision, MXCSR rounding down, no flushing.
TEST_F(DspIppLoader, CallersFloatingPointStateIsUnchanged) {
  // Puts the test program's own words back at the end of the test, after the host's words were
  // loaded by hand.
  TFpuStateGuard Restore;
  for (const char* Path : {DSP_IPP_MISSING_MODULE, ""}) {
    DspIppTesting::Reset();
    // Bit 6 is set because processors read it back as 1; without it the exact comparison below
    // would fail.
    const uint16_t HostControlWord = 0x007F;
    const uint32_t HostMxcsr = 0x3F80;
    __asm__ volatile("fldcw %0" : : "m"(HostControlWord));
    uint32_t Mxcsr = HostMxcsr;
    __asm__ volatile("ldmxcsr %0" : : "m"(Mxcsr));
    DspIppTesting::LoadFromPath(Path);
    EXPECT_EQ(HostControlWord, ReadX87ControlWord()) << Path;
    EXPECT_EQ(HostMxcsr, ReadMxcsr() & ~0x3Fu) << Path;  // the low six bits are sticky flags
  }
}

TEST_F(DspIppLoader, UnloadPutsTheBuiltInsBackAndAllowsAnotherLoad) {
  DspIppTesting::LoadFromPath(DSP_IPP_MISSING_MODULE);
  ASSERT_NE(nullptr, GetDspModule());
  UnloadDspLibrary();
  EXPECT_EQ(nullptr, GetDspModule());
  for (const TRoutineName& Routine : UsedRoutines()) EXPECT_EQ(Routine.BuiltIn, DspIppTesting::SlotByName(Routine.Name));
  EXPECT_EQ(nullptr, ippMalloc);
  ExpectEveryUsedSlotCallable();
  // No Reset comes before this load, so it succeeds only if UnloadDspLibrary also cleared the
  // memory of the first one.
  DspIppTesting::LoadFromPath(DSP_IPP_LEGACY_MODULE);
  EXPECT_NE(nullptr, GetDspModule());
}

TEST_F(DspIppLoader, ResolveEntryReportsAndOptionallyUnloads) {
  DspIppTesting::LoadFromPath(DSP_IPP_LEGACY_MODULE);
  // Drops whatever the load itself reported, so the vector compared below holds only the lines
  // from ResolveEntry.
  CapturedLines.clear();
  void* Slot = nullptr;
  EXPECT_TRUE(ResolveEntry(Slot, "ippsCopy_32f"));
  EXPECT_EQ(ResolveModuleSymbol(GetDspModule(), "ippsCopy_32f"), Slot);
  TippsSqr_32f Typed = nullptr;
  EXPECT_TRUE(ResolveEntry(Typed, "ippsSqr_32f"));  // through the legacy name
  EXPECT_NE(nullptr, Typed);
  EXPECT_FALSE(ResolveEntry(Slot, "ippsNoSuchRoutine"));
  // A miss overwrites the slot, which held the address of ippsCopy_32f, with null and does not
  // fill in a built-in.
  EXPECT_EQ(nullptr, Slot);
  EXPECT_EQ(std::vector<std::string>{"IPP function not found: ippsNoSuchRoutine"}, CapturedLines);
  // With true as the last argument, a miss also unloads the module, so this call has to come last.
  EXPECT_FALSE(ResolveEntry(Slot, "ippsNoSuchRoutine", true));
  EXPECT_EQ(nullptr, GetDspModule());
}

#if !defined(_WIN32)
// The public entry: "dov_ozuz2.dll" is looked for as libdov_ozuz2.so in QUORVIA_SHARED_DLLS.
// (On Windows the folder comes from the user's registry, which names the installed build.)
TEST_F(DspIppLoader, LoadDspLibraryFindsTheModuleInTheSharedFolder) {
  setenv("QUORVIA_SHARED_DLLS", DSP_IPP_SHARED_FOLDER, 1);
  // Must follow setenv, so that the shared folder is worked out from the new value.
  ResetSharedPaths();
  EXPECT_FALSE(LoadDspLibrary());  // this copy lacks ippsMul_32f
  EXPECT_NE(nullptr, GetDspModule());
  EXPECT_EQ(ExpectedLines("ippsMul_32f").size(), CapturedLines.size());
  ExpectEveryUsedSlotCallable();
  // The variable is removed before the paths are reset again, so later tests do not pick up this
  // folder.
  unsetenv("QUORVIA_SHARED_DLLS");
  ResetSharedPaths();
}
#endif

}  // namespace
