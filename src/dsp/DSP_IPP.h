// Loader of the signal-processing module dov_ozuz2: loads it once, resolves the routine table
// below into global slots that the toolkit calls directly (`ippsCopy_32f(Src, Dst, N)`), and
// keeps the built-in dovipp:: routine in every slot of a routine the toolkit calls that the
// module lacks. Used slots hold the built-ins from the start, so no used slot is ever null. The other names are looked up
// for completeness; their slots are untyped (void*) and nothing calls them.
// Load on the initialising thread; afterwards the slots are only read, from any thread.
#pragma once

#include <string>

#include "DovIppRoutines.h"
#include "SharedLibrary.h"

// The routine table in lookup order: U(Name) for a routine the toolkit calls (typed slot, built-in
// fallback), O(Name) for one it never calls (void* slot, not exported by our module).
#define DSP_IPP_NAME_TABLE(U, O) \
  O(ippMalloc) O(ippFree) U(ippSetFlushToZero) U(ippSetDenormAreZeros) O(ippSetNumThreads) \
  O(ippGetNumThreads) U(ippGetLibVersion) O(ippsInterleave_16s) O(ippsInterleave_32f) \
  O(ippsDeinterleave_16s) O(ippsDeinterleave_32f) O(ippsLog10_32f_A11) O(ippsLog10_32f_A21) \
  O(ippsLog10_32f_A24) O(ippsLog10_64f_A50) O(ippsLog10_64f_A53) O(ippsPow_32f_A11) O(ippsPow_32f_A21) \
  O(ippsPow_32f_A24) O(ippsPowx_32f_A11) O(ippsPowx_32f_A21) O(ippsPowx_32f_A24) O(ippsPowx_64f_A53) \
  O(ippsExp_32f_I) U(ippsExp_32f_A11) O(ippsExp_32f_A21) O(ippsExp_32f_A24) O(ippsExp_32f64f) \
  O(ippsExp_64f_A50) O(ippsExp_64f_A53) O(ippsExpm1_32f_A11) O(ippsExpm1_32f_A21) O(ippsExpm1_32f_A24) \
  O(ippsLn_32f_I) O(ippsLn_32f_A11) O(ippsLn_32f_A21) O(ippsLn_32f_A24) O(ippsLn_64f32f) \
  O(ippsLn_64f_A50) O(ippsLn_64f_A53) O(ippsCos_32f_A11) O(ippsCos_32f_A21) O(ippsCos_32f_A24) \
  O(ippsCos_64f_A26) O(ippsCos_64f_A50) O(ippsCos_64f_A53) O(ippsSin_32f_A11) O(ippsSin_32f_A21) \
  O(ippsSin_32f_A24) O(ippsSin_64f_A26) O(ippsSin_64f_A50) O(ippsSin_64f_A53) O(ippsSinCos_32f_A11) \
  O(ippsSinCos_32f_A21) O(ippsSinCos_32f_A24) O(ippsSinCos_64f_A26) O(ippsSinCos_64f_A50) \
  O(ippsSinCos_64f_A53) O(ippsSqrt_32f_I) O(ippsSqrt_64f_I) O(ippsSqrt_32f) O(ippsSqrt_64f) \
  U(ippsSqrt_32f_A11) U(ippsSqrt_32f_A21) O(ippsSqrt_32f_A24) O(ippsSqrt_64f_A50) O(ippsSqrt_64f_A53) \
  O(ippsCbrt_32f_A11) O(ippsCbrt_32f_A21) O(ippsCbrt_32f_A24) O(ippsArctan_32f_I) U(ippsAtan_32f_A11) \
  O(ippsAtan_32f_A21) O(ippsAtan_32f_A24) O(ippsAtan_64f_A53) O(ippsAtan2_32f_A11) O(ippsAtan2_32f_A21) \
  O(ippsAtan2_32f_A24) O(ippsAtan2_64f_A53) O(ippsTanh_32f_A11) O(ippsTanh_32f_A21) O(ippsTanh_32f_A24) \
  O(ippsCopy_8u) O(ippsCopy_16s) U(ippsCopy_32f) O(ippsCopy_64f) U(ippsCopy_32s) O(ippsCopy_64s) \
  U(ippsMove_8u) O(ippsMove_16s) O(ippsMove_32f) O(ippsMove_64f) O(ippsMove_32s) O(ippsMove_64s) \
  U(ippsZero_8u) O(ippsZero_16s) O(ippsZero_32f) O(ippsZero_64f) O(ippsZero_32s) O(ippsZero_64s) \
  O(ippsSet_8u) O(ippsSet_16s) O(ippsSet_16sc) U(ippsSet_32s) O(ippsSet_32sc) O(ippsSet_32f) \
  O(ippsSet_32fc) U(ippsSet_64s) O(ippsSet_64sc) O(ippsSet_64f) O(ippsSet_64fc) O(ippsConvert_16s32f) \
  O(ippsConvert_32s64f) O(ippsConvert_32s32f) O(ippsConvert_32f8u_Sfs) O(ippsConvert_32f16s_Sfs) \
  O(ippsConvert_64f32s_Sfs) U(ippsConvert_32f32s_Sfs) O(ippsConvert_32f64f) O(ippsConvert_64f32f) \
  O(ippsConvert_16s32f_Sfs) O(ippsConvert_16s64f_Sfs) O(ippsConvert_32s32f_Sfs) \
  O(ippsConvert_32s64f_Sfs) O(ippsConvert_32s16s_Sfs) O(ippsConvert_16s32s) O(ippsConvert_24s32s) \
  O(ippsConvert_32s24s_Sfs) O(ippsConvert_24s32f) O(ippsConvert_32f24s_Sfs) O(ippsSwapBytes_16u_I) \
  O(ippsSwapBytes_24u_I) O(ippsSwapBytes_32u_I) O(ippsSwapBytes_16u) O(ippsSwapBytes_24u) \
  O(ippsSwapBytes_32u) O(ippsAdd_32f) O(ippsAdd_32f_I) U(ippsAddC_32f) O(ippsAddC_32fc) O(ippsSub_32f) \
  U(ippsSub_32f_I) U(ippsSubCRev_32f) U(ippsMul_32f) U(ippsMul_32f_I) U(ippsMulC_32f) U(ippsAddC_32f_I) \
  U(ippsMulC_32f_I) O(ippsMul_32fc_I) O(ippsMul_32fc) O(ippsMul_32f32fc_I) O(ippsMul_32f32fc) \
  O(ippsAdd_64f_I) O(ippsAdd_64fc_I) O(ippsAdd_64f) O(ippsAdd_64fc) O(ippsAddC_64f) O(ippsAddC_64f_I) \
  O(ippsSub_64f) O(ippsSub_64f_I) O(ippsMul_64f) O(ippsMul_64fc) O(ippsMul_64f_I) O(ippsMul_64fc_I) \
  O(ippsMulC_64f_I) O(ippsMulC_64fc_I) O(ippsMulC_64f) O(ippsMulC_64fc) O(ippsDiv_32f_A11) \
  O(ippsDiv_32f_A21) O(ippsDiv_32f_A24) O(ippsDiv_64f_A53) U(ippsSqr_32f_I) O(ippsSqr_64f_I) \
  U(ippsSqr_32f) O(ippsSqr_64f) O(ippsAddProduct_32f) O(ippsAddProduct_64f) O(ippsAddProduct_32fc) \
  O(ippsAddProduct_64fc) O(ippsAddProductC_32f) O(ippsAbs_32f) O(ippsAbs_64f) O(ippsAbs_32f_I) \
  O(ippsAbs_64f_I) O(ippsFlip_32f) O(ippsFlip_32f_I) O(ippsFlip_32fc_I) U(ippsSubCRev_32f_I) \
  O(ippsSubCRev_64f_I) O(ippsDivCRev_32f_I) O(ippsFlip_16u_I) O(ippsFlip_64f_I) O(ippsInv_32f_A21) \
  O(ippsInv_32f_A24) O(ippsTrunc_32f) O(ippsTrunc_64f) O(ippsRound_32f) O(ippsRound_64f) \
  O(ippsPhase_32fc) O(ippsPhase_64fc) O(ippsMagnitude_32fc) O(ippsMagnitude_64fc) \
  O(ippsPowerSpectr_32fc) O(ippsPowerSpectr_64fc) O(ippsReal_64fc) O(ippsReal_32fc) O(ippsImag_64fc) \
  O(ippsImag_32fc) O(ippsCplxToReal_64fc) O(ippsCplxToReal_32fc) O(ippsCplxToReal_16sc) \
  O(ippsRealToCplx_64f) O(ippsRealToCplx_32f) O(ippsRealToCplx_16s) O(ippsConj_64fc_I) \
  O(ippsConj_32fc_I) O(ippsConj_64fc) O(ippsConj_32fc) O(ippsConjFlip_64fc) O(ippsConjFlip_32fc) \
  O(ippsConjCcs_64fc_I) O(ippsConjCcs_32fc_I) O(ippsConjCcs_64fc) O(ippsConjCcs_32fc) \
  O(ippsConjPack_64fc_I) O(ippsConjPack_32fc_I) O(ippsConjPack_64fc) O(ippsConjPack_32fc) \
  O(ippsConjPerm_64fc_I) O(ippsConjPerm_32fc_I) O(ippsConjPerm_64fc) O(ippsConjPerm_32fc) \
  O(ippsMax_32f) O(ippsMax_64f) O(ippsMax_16s) O(ippsMax_32s) O(ippsMin_32f) O(ippsMin_64f) \
  O(ippsMin_16s) O(ippsMin_32s) O(ippsMinMax_64f) O(ippsMinMax_32f) O(ippsMinMax_32s) O(ippsMinMax_32u) \
  O(ippsMinMax_16s) O(ippsMinMax_16u) O(ippsMinMax_8u) O(ippsMaxAbs_16s) O(ippsMaxAbs_32s) \
  O(ippsMinAbs_16s) O(ippsMinAbs_32s) O(ippsSum_32f) O(ippsSum_64f) O(ippsMulPack_32f_I) \
  O(ippsMulPack_64f_I) O(ippsMulPack_32f) O(ippsMulPack_64f) O(ippsFFTInit_R_32f) O(ippsFFTInit_R_64f) \
  O(ippsFFTFwd_RToPerm_32f) O(ippsFFTFwd_RToPack_32f) O(ippsFFTFwd_RToCCS_32f) \
  O(ippsFFTInv_PermToR_32f) O(ippsFFTInv_PackToR_32f) O(ippsFFTInv_CCSToR_32f) \
  O(ippsFFTFwd_RToPerm_32f_I) O(ippsFFTFwd_RToPack_32f_I) O(ippsFFTFwd_RToCCS_32f_I) \
  O(ippsFFTInv_PermToR_32f_I) O(ippsFFTInv_PackToR_32f_I) O(ippsFFTInv_CCSToR_32f_I) \
  O(ippsFFTFwd_RToPerm_64f) O(ippsFFTFwd_RToPack_64f) O(ippsFFTFwd_RToCCS_64f) \
  O(ippsFFTInv_PermToR_64f) O(ippsFFTInv_PackToR_64f) O(ippsFFTInv_CCSToR_64f) \
  O(ippsFFTFwd_RToPerm_64f_I) O(ippsFFTFwd_RToPack_64f_I) O(ippsFFTFwd_RToCCS_64f_I) \
  O(ippsFFTInv_PermToR_64f_I) O(ippsFFTInv_PackToR_64f_I) O(ippsFFTInv_CCSToR_64f_I) \
  O(ippsFFTGetSize_R_32f) O(ippsFFTGetSize_R_64f) O(ippsTone_Direct_32f) O(ippsTone_Direct_32fc) \
  O(ippsTone_Direct_64f) O(ippsRandUniform_Direct_32f) O(ippsRandUniform_Direct_64f) \
  O(ippsRandGauss_Direct_32f) O(ippsRandGauss_Direct_64f) O(ippsVectorSlope_32s) U(ippsVectorSlope_32f) \
  O(ippsVectorSlope_64f) O(ippsConv_32f) O(ippsConv_64f) O(ippsFIRInitAlloc_32f) \
  O(ippsFIRMRInitAlloc_32f) O(ippsFIRInitAlloc64f_32f) O(ippsFIRMRInitAlloc64f_32f) O(ippsFIRFree_32f) \
  O(ippsFIRFree64f_32f) O(ippsFIR_32f) O(ippsFIR64f_32f) O(ippsFIR_32f_I) O(ippsFIR64f_32f_I) \
  O(ippsFIRSetDlyLine_32f) O(ippsFIRSetDlyLine64f_32f) O(ippsFIRSetTaps_32f) O(ippsFIRSetTaps64f_32f) \
  O(ippsFIRGenLowpass_64f) O(ippsFIRGenHighpass_64f) O(ippsFIRGenBandpass_64f) \
  O(ippsFIRGenBandstop_64f) O(ippsIIR64f_32f_I) O(ippsIIRInit64f_BiQuad_32f) \
  O(ippsIIRGetStateSize64f_BiQuad_32f) O(ippsWinKaiser_32f_I) O(ippsWinKaiser_64f_I) \
  O(ippsFilterMedian_32f_I) O(ippsAutoCorr_NormA_32f) O(ippsCrossCorr_32f) O(ippsThreshold_LT_32f) \
  U(ippsThreshold_LT_32f_I) O(ippsThreshold_LT_64f_I) O(ippsThreshold_LT_32s) O(ippsThreshold_LT_32s_I) \
  O(ippsThreshold_LTAbs_32f) O(ippsThreshold_LTAbs_32f_I) O(ippsThreshold_LTVal_32f_I) \
  O(ippsThreshold_LTVal_64f_I) O(ippsThreshold_LTVal_32f) O(ippsThreshold_LTVal_64f) \
  U(ippsThreshold_GT_32f) U(ippsThreshold_GT_32f_I) O(ippsThreshold_GT_32s) U(ippsThreshold_GT_32s_I) \
  O(ippsThreshold_GT_64f_I) O(ippsThreshold_GTAbs_32f) O(ippsThreshold_GTAbs_32f_I) \
  O(ippsThreshold_GTVal_32f_I) O(ippsThreshold_GTVal_32f) O(ippsThreshold_LTValGTVal_32f) \
  O(ippsThreshold_LTValGTVal_32f_I) O(ippsThreshold_LTValGTVal_32s) O(ippsThreshold_LTValGTVal_32s_I) \
  O(ippsXorC_32u_I) U(ippsOrC_32u_I) O(ippsAndC_32u_I) O(ippiRGBToGray_8u_AC4C1R) \
  O(ippiColorToGray_8u_C3C1R) O(ippiColorToGray_8u_AC4C1R) U(ippiSet_8u_C3R) O(ippiSet_8u_C4R) \
  U(ippiCopy_8u_C3R) U(ippiCopy_8u_C4R) U(ippiCopy_8u_C1C4R) O(ippiCopy_8u_P3C3R) U(ippiCopy_8u_C3AC4R) \
  U(ippiCopy_8u_AC4C3R) U(ippiCopyManaged_8u_C1R) O(ippiAlphaPremul_8u_AC4R) \
  U(ippiAlphaPremul_8u_AC4IR) O(ippiAlphaComp_8u_AC4R) U(ippiAlphaCompC_8u_C3R) \
  U(ippiAlphaCompC_8u_C4R) O(ippiAlphaCompC_8u_AC4R) O(ippiFilterBox_8u_C1IR) U(ippiFilterBox_8u_C3IR) \
  O(ippiFilterBox_8u_C4R) U(ippiFilterBox_8u_C4IR) O(ippiFilterBox_8u_C3R) \
  O(ippiFilterBoxBorderGetBufferSize) O(ippiFilterBoxBorder_8u_C1R) O(ippiFilterBoxBorder_8u_C3R) \
  O(ippiFilterBoxBorder_8u_C4R) O(ippiFilter_8u_C4R) O(ippiFilterGauss_8u_C4R) \
  O(ippiFilter_Round32f_8u_C1R) O(ippiFilterRoundGetBufSize32f_8u_C1R) O(ippiAddC_8u_C3RSfs) \
  U(ippiAddC_8u_C3IRSfs) O(ippiAddC_8u_AC4RSfs) U(ippiAddC_8u_C4IRSfs) U(ippiSubC_8u_C3IRSfs) \
  U(ippiSubC_8u_C4IRSfs) O(ippiMulC_8u_C1RSfs) O(ippiMulC_8u_C3RSfs) O(ippiMulC_8u_C4RSfs) \
  O(ippiMulC_8u_AC4RSfs) U(ippiMulC_8u_C3IRSfs) O(ippiMulC_8u_C4IRSfs) O(ippiResize_8u_C3R) \
  O(ippiResize_8u_C4R) O(ippiResizeCenter_8u_C3R) O(ippiResizeCenter_8u_C4R) \
  U(ippiResizeSqrPixel_8u_C1R) U(ippiResizeSqrPixel_8u_C3R) U(ippiResizeSqrPixel_8u_C4R) \
  O(ippiResizeSqrPixelGetBufSize) U(ippiResizeGetBufSize) O(ippiMirror_8u_C3IR) O(ippiMirror_8u_C4IR) \
  O(ippiMirror_8u_C4R) O(ippiWarpAffine_8u_C4R) O(ippiWarpAffineQuad_8u_C4R) \
  O(ippiWarpPerspectiveQuad_8u_C4R) O(ippiWarpBilinearQuad_8u_C4R) O(ippiWarpAffine_8u_C3R) \
  O(ippiWarpAffineQuad_8u_C3R) O(ippiWarpPerspectiveQuad_8u_C3R) O(ippiWarpBilinearQuad_8u_C3R) \
  U(ippiCopyConstBorder_8u_C3R) U(ippiCopyConstBorder_8u_C4R) U(ippiCopyReplicateBorder_8u_C3R) \
  U(ippiCopyReplicateBorder_8u_C4R) O(ippiRemap_8u_C3R) O(ippiRemap_8u_C4R) O(ippiRotateCenter_8u_C4R)

#define DSP_IPP_SLOT_TYPE(Result, Name, Params, Args) using T##Name = Result(DOV_IPPAPI*) Params;
DOV_IPP_ALL_ROUTINES(DSP_IPP_SLOT_TYPE)
#undef DSP_IPP_SLOT_TYPE

#define DSP_IPP_DECLARE_TYPED_SLOT(Result, Name, Params, Args) extern T##Name Name;
DOV_IPP_ALL_ROUTINES(DSP_IPP_DECLARE_TYPED_SLOT)
#undef DSP_IPP_DECLARE_TYPED_SLOT

#define DSP_IPP_DECLARE_OTHER_SLOT(Name) extern void* Name;
#define DSP_IPP_SKIP(Name)
DSP_IPP_NAME_TABLE(DSP_IPP_SKIP, DSP_IPP_DECLARE_OTHER_SLOT)
#undef DSP_IPP_DECLARE_OTHER_SLOT
#undef DSP_IPP_SKIP

// Loads "dov_ozuz2.dll" from the shared DLL folder (once; later calls return the first answer at
// once), resolves the table, fills missing used slots with the built-ins, runs
// ippSetFlushToZero(1, nullptr) and ippSetDenormAreZeros(1), and leaves the caller's x87 control
// word and MXCSR as they were. True when the module was loaded and exported every used routine.
bool LoadDspLibrary();

// Looks Name up in the loaded module, then "legacy90" + Name. When neither exists: writes
// "IPP function not found: " + Name to the debugger output, unloads the module when
// UnloadOnFailure is set, and returns false. Slot receives the address (nullptr when missing).
bool ResolveEntry(void*& Slot, const char* Name, bool UnloadOnFailure = false);

template <class Routine>
bool ResolveEntry(Routine*& Slot, const char* Name, bool UnloadOnFailure = false) {
  void* Address = nullptr;
  const bool Found = ResolveEntry(Address, Name, UnloadOnFailure);
  Slot = reinterpret_cast<Routine*>(Address);
  return Found;
}

// The loaded module (nullptr when none), for the renderer factory lookup.
ModuleHandle GetDspModule();

// Frees the module. Used slots go back to the built-ins and the others to nullptr, so no slot
// points into the freed module; a later LoadDspLibrary loads again.
void UnloadDspLibrary();

// The platform's debugger output: OutputDebugStringA on Windows, a line on stderr elsewhere.
void WriteDspDebugLine(const char* Line);

// Seams for the loader's tests; the toolkit never calls these.
namespace DspIppTesting {
using TDebugSink = void (*)(const char* Line);
// LoadDspLibrary with the module taken from this file path; an empty path means no module.
bool LoadFromPath(const std::string& Path);
// Unloads, puts every slot back to its state before loading and forgets that loading was tried.
void Reset();
// Symbol lookups made by the loader since the last Reset.
int LookupCount();
// Routes the "not found" lines to Sink instead of the debugger output; nullptr restores it.
TDebugSink SetDebugSink(TDebugSink Sink);
// Number of names in the table and of used (typed) slots.
int TableSize();
int UsedCount();
// Reads a slot of either kind by name (nullptr for an unknown name).
void* SlotByName(const char* Name);
bool IsUsedName(const char* Name);
}  // namespace DspIppTesting
