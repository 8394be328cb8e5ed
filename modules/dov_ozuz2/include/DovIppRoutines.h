// The routines the toolkit calls, in one list: DOV_IPP_ROUTINES(X) expands X(Result, Name,
// (parameters), (arguments)) once per routine. The static routine library implements each in
// namespace dovipp, the module exports each under its plain name, and the loader declares a
// typed slot per name. Semantics are those of the published IPP functions of the same names.
#pragma once

#include "DovIppTypes.h"

// Parameters and arguments keep their own parentheses, so their commas do not split X's four
// arguments, and each can be pasted straight after a name: Name Params gives a signature, Name
// Args a call. Both must list the same names in the same order. Nothing separates the entries, so
// X has to supply any semicolon. ippGetLibVersion returns a pointer, so an expansion cannot assume
// IppStatus. Every line but the last needs its backslash, and a // comment inside the list would
// swallow the entries after it, because lines are joined before comments are removed.
#define DOV_IPP_CONFIG_ROUTINES(X)                                                        \
  X(IppStatus, ippSetFlushToZero, (int value, unsigned int* pUMask), (value, pUMask))     \
  X(IppStatus, ippSetDenormAreZeros, (int value), (value))                                 \
  X(const IppLibraryVersion*, ippGetLibVersion, (), ())

// Here len counts elements, not bytes: clearing 10 floats through ippsZero_8u takes 40. Argument
// order varies, so copy it with care: ippsAddC_32f has val after pSrc, its _I form has val first,
// and the thresholds put level last. ippsSub_32f_I leaves pSrcDst minus pSrc, while the SubCRev
// forms compute val minus the element, so 0.25 with val 1 gives 0.75. ippsVectorSlope_32f writes
// offset + slope * index: offset 1 and slope 0.5 give 1, 1.5, 2. Threshold_LT raises values below
// level to it; Threshold_GT lowers those above.
#define DOV_IPPS_ROUTINES(X)                                                                            \
  X(IppStatus, ippsExp_32f_A11, (const Ipp32f* pSrc, Ipp32f* pDst, int len), (pSrc, pDst, len))       \
  X(IppStatus, ippsSqrt_32f_A11, (const Ipp32f* pSrc, Ipp32f* pDst, int len), (pSrc, pDst, len))      \
  X(IppStatus, ippsSqrt_32f_A21, (const Ipp32f* pSrc, Ipp32f* pDst, int len), (pSrc, pDst, len))      \
  X(IppStatus, ippsAtan_32f_A11, (const Ipp32f* pSrc, Ipp32f* pDst, int len), (pSrc, pDst, len))      \
  X(IppStatus, ippsCopy_32f, (const Ipp32f* pSrc, Ipp32f* pDst, int len), (pSrc, pDst, len))          \
  X(IppStatus, ippsCopy_32s, (const Ipp32s* pSrc, Ipp32s* pDst, int len), (pSrc, pDst, len))          \
  X(IppStatus, ippsMove_8u, (const Ipp8u* pSrc, Ipp8u* pDst, int len), (pSrc, pDst, len))             \
  X(IppStatus, ippsZero_8u, (Ipp8u* pDst, int len), (pDst, len))                                      \
  X(IppStatus, ippsSet_32s, (Ipp32s val, Ipp32s* pDst, int len), (val, pDst, len))                    \
  X(IppStatus, ippsSet_64s, (Ipp64s val, Ipp64s* pDst, int len), (val, pDst, len))                    \
  X(IppStatus, ippsConvert_32f32s_Sfs,                                                                \
    (const Ipp32f* pSrc, Ipp32s* pDst, int len, IppRoundMode rndMode, int scaleFactor),               \
    (pSrc, pDst, len, rndMode, scaleFactor))                                                          \
  X(IppStatus, ippsAddC_32f, (const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len), (pSrc, val, pDst, len)) \
  X(IppStatus, ippsSub_32f_I, (const Ipp32f* pSrc, Ipp32f* pSrcDst, int len), (pSrc, pSrcDst, len))   \
  X(IppStatus, ippsSubCRev_32f, (const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len),              \
    (pSrc, val, pDst, len))                                                                           \
  X(IppStatus, ippsMul_32f, (const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len),        \
    (pSrc1, pSrc2, pDst, len))                                                                        \
  X(IppStatus, ippsMul_32f_I, (const Ipp32f* pSrc, Ipp32f* pSrcDst, int len), (pSrc, pSrcDst, len))   \
  X(IppStatus, ippsMulC_32f, (const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len), (pSrc, val, pDst, len)) \
  X(IppStatus, ippsAddC_32f_I, (Ipp32f val, Ipp32f* pSrcDst, int len), (val, pSrcDst, len))           \
  X(IppStatus, ippsMulC_32f_I, (Ipp32f val, Ipp32f* pSrcDst, int len), (val, pSrcDst, len))           \
  X(IppStatus, ippsSqr_32f_I, (Ipp32f* pSrcDst, int len), (pSrcDst, len))                             \
  X(IppStatus, ippsSqr_32f, (const Ipp32f* pSrc, Ipp32f* pDst, int len), (pSrc, pDst, len))           \
  X(IppStatus, ippsSubCRev_32f_I, (Ipp32f val, Ipp32f* pSrcDst, int len), (val, pSrcDst, len))        \
  X(IppStatus, ippsVectorSlope_32f, (Ipp32f* pDst, int len, Ipp64f offset, Ipp64f slope),             \
    (pDst, len, offset, slope))                                                                       \
  X(IppStatus, ippsThreshold_LT_32f_I, (Ipp32f* pSrcDst, int len, Ipp32f level), (pSrcDst, len, level)) \
  X(IppStatus, ippsThreshold_GT_32f, (const Ipp32f* pSrc, Ipp32f* pDst, int len, Ipp32f level),       \
    (pSrc, pDst, len, level))                                                                         \
  X(IppStatus, ippsThreshold_GT_32f_I, (Ipp32f* pSrcDst, int len, Ipp32f level), (pSrcDst, len, level)) \
  X(IppStatus, ippsThreshold_GT_32s_I, (Ipp32s* pSrcDst, int len, Ipp32s level), (pSrcDst, len, level)) \
  X(IppStatus, ippsOrC_32u_I, (Ipp32u val, Ipp32u* pSrcDst, int len), (val, pSrcDst, len))

// Serves the five plain copies. Steps are bytes from one row to the next, while roiSize is in
// pixels, so the two steps differ when the channel counts do: a row of 100 pixels takes at least
// 300 bytes with three channels and 400 with four. For ippiCopy_8u_C1C4R, pDst points at the
// channel to fill, so a base address plus 3 fills the fourth.
#define DOV_IPPI_COPY_PARAMS (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
// Names only, in the order of the parameter list above; a renamed parameter must change in both.
#define DOV_IPPI_COPY_ARGS (pSrc, srcStep, pDst, dstStep, roiSize)
// Each source has its own step and its own constant alpha, and alphaType picks the compositing
// operation. Both alphas are Ipp8u, so swapping them, or the two sources, would compile without
// complaint.
#define DOV_IPPI_ALPHACOMPC_PARAMS                                                                 \
  (const Ipp8u* pSrc1, int src1Step, Ipp8u alpha1, const Ipp8u* pSrc2, int src2Step, Ipp8u alpha2, \
   Ipp8u* pDst, int dstStep, IppiSize roiSize, IppiAlphaType alphaType)
#define DOV_IPPI_ALPHACOMPC_ARGS \
  (pSrc1, src1Step, alpha1, pSrc2, src2Step, alpha2, pDst, dstStep, roiSize, alphaType)
// Works in place, with one pointer and one step for source and result. The mask reaches outside
// dstRoiSize, so the pixels around it must be readable: a 5 by 5 mask anchored at (2, 2) needs two
// more on every side.
#define DOV_IPPI_BOX_PARAMS (Ipp8u* pSrcDst, int srcDstStep, IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor)
#define DOV_IPPI_BOX_ARGS (pSrcDst, srcDstStep, dstRoiSize, maskSize, anchor)
// Factors and shifts map source to destination as x * xFactor + xShift, so x 5 with factor 2 and
// shift 10 lands at 20. pBuffer is working memory the caller provides; ippiResizeGetBufSize gives
// its size for the same rectangles, channel count and interpolation.
#define DOV_IPPI_RESIZE_PARAMS                                                                       \
  (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst, int dstStep,       \
   IppiRect dstRoi, double xFactor, double yFactor, double xShift, double yShift, int interpolation, \
   Ipp8u* pBuffer)
// The four doubles stand side by side, so a changed order here would compile and only show in the
// picture.
#define DOV_IPPI_RESIZE_ARGS \
  (pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, xFactor, yFactor, xShift, yShift, interpolation, pBuffer)
// ValueParam follows leftBorderWidth with no comma between, so the constant border brings its own
// and the replicated border passes nothing. Only the top and left borders are given; the others
// are what remains of the destination: a source 10 wide in a destination 14 wide with a left
// border of 1 leaves 3 on the right.
#define DOV_IPPI_BORDER_PARAMS(ValueParam)                                                         \
  (const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize, \
   int topBorderHeight, int leftBorderWidth ValueParam)
// Built the same way, so an entry must pass a value to both macros or to neither.
#define DOV_IPPI_BORDER_ARGS(ValueArg) \
  (pSrc, srcStep, srcRoiSize, pDst, dstStep, dstRoiSize, topBorderHeight, leftBorderWidth ValueArg)
// A plain comma would split the argument of the border macros in two. This name turns into a comma
// only after the arguments have been separated, so DOV_IPPI_BORDER_ARGS(DOV_IPPI_COMMA value) ends
// in "leftBorderWidth , value", inside the parentheses that keep it one argument for X.
#define DOV_IPPI_COMMA ,

// In a parameter, value[3] is just a pointer, so the compiler does not check that the caller
// supplies three or four bytes. For the Sfs routines the result is divided by 2 to the scaleFactor
// and clamped to 0..255: a pixel of 100 times 3 with scaleFactor 1 gives 150. ippiResizeGetBufSize
// touches no pixels and returns its answer through pBufferSize.
#define DOV_IPPI_ROUTINES(X)                                                                              \
  X(IppStatus, ippiSet_8u_C3R, (const Ipp8u value[3], Ipp8u* pDst, int dstStep, IppiSize roiSize),     \
    (value, pDst, dstStep, roiSize))                                                                    \
  X(IppStatus, ippiCopy_8u_C3R, DOV_IPPI_COPY_PARAMS, DOV_IPPI_COPY_ARGS)                               \
  X(IppStatus, ippiCopy_8u_C4R, DOV_IPPI_COPY_PARAMS, DOV_IPPI_COPY_ARGS)                               \
  X(IppStatus, ippiCopy_8u_C1C4R, DOV_IPPI_COPY_PARAMS, DOV_IPPI_COPY_ARGS)                             \
  X(IppStatus, ippiCopy_8u_C3AC4R, DOV_IPPI_COPY_PARAMS, DOV_IPPI_COPY_ARGS)                            \
  X(IppStatus, ippiCopy_8u_AC4C3R, DOV_IPPI_COPY_PARAMS, DOV_IPPI_COPY_ARGS)                            \
  X(IppStatus, ippiCopyManaged_8u_C1R,                                                                  \
    (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize, int flags),            \
    (pSrc, srcStep, pDst, dstStep, roiSize, flags))                                                     \
  X(IppStatus, ippiAlphaPremul_8u_AC4IR, (Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize),            \
    (pSrcDst, srcDstStep, roiSize))                                                                     \
  X(IppStatus, ippiAlphaCompC_8u_C3R, DOV_IPPI_ALPHACOMPC_PARAMS, DOV_IPPI_ALPHACOMPC_ARGS)             \
  X(IppStatus, ippiAlphaCompC_8u_C4R, DOV_IPPI_ALPHACOMPC_PARAMS, DOV_IPPI_ALPHACOMPC_ARGS)             \
  X(IppStatus, ippiFilterBox_8u_C3IR, DOV_IPPI_BOX_PARAMS, DOV_IPPI_BOX_ARGS)                           \
  X(IppStatus, ippiFilterBox_8u_C4IR, DOV_IPPI_BOX_PARAMS, DOV_IPPI_BOX_ARGS)                           \
  X(IppStatus, ippiAddC_8u_C3IRSfs,                                                                     \
    (const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor),          \
    (value, pSrcDst, srcDstStep, roiSize, scaleFactor))                                                 \
  X(IppStatus, ippiAddC_8u_C4IRSfs,                                                                     \
    (const Ipp8u value[4], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor),          \
    (value, pSrcDst, srcDstStep, roiSize, scaleFactor))                                                 \
  X(IppStatus, ippiSubC_8u_C3IRSfs,                                                                     \
    (const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor),          \
    (value, pSrcDst, srcDstStep, roiSize, scaleFactor))                                                 \
  X(IppStatus, ippiSubC_8u_C4IRSfs,                                                                     \
    (const Ipp8u value[4], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor),          \
    (value, pSrcDst, srcDstStep, roiSize, scaleFactor))                                                 \
  X(IppStatus, ippiMulC_8u_C3IRSfs,                                                                     \
    (const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor),          \
    (value, pSrcDst, srcDstStep, roiSize, scaleFactor))                                                 \
  X(IppStatus, ippiResizeSqrPixel_8u_C1R, DOV_IPPI_RESIZE_PARAMS, DOV_IPPI_RESIZE_ARGS)                 \
  X(IppStatus, ippiResizeSqrPixel_8u_C3R, DOV_IPPI_RESIZE_PARAMS, DOV_IPPI_RESIZE_ARGS)                 \
  X(IppStatus, ippiResizeSqrPixel_8u_C4R, DOV_IPPI_RESIZE_PARAMS, DOV_IPPI_RESIZE_ARGS)                 \
  X(IppStatus, ippiResizeGetBufSize,                                                                    \
    (IppiRect srcRoi, IppiRect dstRoi, int nChannel, int interpolation, int* pBufferSize),              \
    (srcRoi, dstRoi, nChannel, interpolation, pBufferSize))                                             \
  X(IppStatus, ippiCopyConstBorder_8u_C3R, DOV_IPPI_BORDER_PARAMS(DOV_IPPI_COMMA const Ipp8u value[3]),  \
    DOV_IPPI_BORDER_ARGS(DOV_IPPI_COMMA value))                                                         \
  X(IppStatus, ippiCopyConstBorder_8u_C4R, DOV_IPPI_BORDER_PARAMS(DOV_IPPI_COMMA const Ipp8u value[4]),  \
    DOV_IPPI_BORDER_ARGS(DOV_IPPI_COMMA value))                                                         \
  X(IppStatus, ippiCopyReplicateBorder_8u_C3R, DOV_IPPI_BORDER_PARAMS(), DOV_IPPI_BORDER_ARGS())         \
  X(IppStatus, ippiCopyReplicateBorder_8u_C4R, DOV_IPPI_BORDER_PARAMS(), DOV_IPPI_BORDER_ARGS())

// Every routine of the module, configuration calls first.
#define DOV_IPP_ALL_ROUTINES(X) DOV_IPP_CONFIG_ROUTINES(X) DOV_IPPS_ROUTINES(X) DOV_IPPI_ROUTINES(X)

namespace dovipp {
// Turns each entry into a prototype and leaves Args unused; ippsZero_8u becomes IppStatus
// DOV_IPPAPI ippsZero_8u(Ipp8u* pDst, int len). The semicolon belongs here because the lists have
// none.
#define DOV_IPP_DECLARE(Result, Name, Params, Args) Result DOV_IPPAPI Name Params;
// A routine added to any of the three lists is declared here without further edits, but still
// needs a definition of the same signature in this namespace before it can be linked.
DOV_IPP_ALL_ROUTINES(DOV_IPP_DECLARE)
#undef DOV_IPP_DECLARE
}  // namespace dovipp
