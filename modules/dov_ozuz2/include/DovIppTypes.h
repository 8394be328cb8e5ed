// Binary interface of the signal-processing module: the published IPP scalar types, status
// codes and enumerations for the routines the toolkit calls. Shared by the module, its static
// routine library and the loader; portable (no platform headers).
#pragma once

#include <cstdint>

#if defined(_WIN32) && defined(__i386__)
#define DOV_IPPAPI __attribute__((stdcall))  // the module's 32-bit Windows calling convention
#else
#define DOV_IPPAPI
#endif

using Ipp8u = uint8_t;
using Ipp16s = int16_t;
using Ipp16u = uint16_t;
using Ipp32s = int32_t;
using Ipp32u = uint32_t;
using Ipp64s = int64_t;
using Ipp32f = float;
using Ipp64f = double;
using IppStatus = int;

enum : IppStatus {
  ippStsNoErr = 0,
  ippStsBadArgErr = -5,
  ippStsSizeErr = -6,
  ippStsRangeErr = -7,
  ippStsNullPtrErr = -8,
  ippStsMemAllocErr = -9,
  ippStsStepErr = -14,
  ippStsInterpolationErr = -22,
  ippStsResizeFactorErr = -23,
  ippStsResizeNoOperationErr = -24,
  ippStsMaskSizeErr = -33,
  ippStsAnchorErr = -34,
  ippStsNoOperation = 1,
};

struct IppiSize {
  int width;
  int height;
};
struct IppiPoint {
  int x;
  int y;
};
struct IppiRect {
  int x;
  int y;
  int width;
  int height;
};

enum IppRoundMode { ippRndZero = 0, ippRndNear = 1, ippRndFinancial = 2 };

// Composition rules of the AlphaComp routines; the ...Premul forms expect premultiplied inputs.
enum IppiAlphaType {
  ippAlphaOver = 0,
  ippAlphaIn = 1,
  ippAlphaOut = 2,
  ippAlphaATop = 3,
  ippAlphaXor = 4,
  ippAlphaPlus = 5,
  ippAlphaOverPremul = 6,
  ippAlphaInPremul = 7,
  ippAlphaOutPremul = 8,
  ippAlphaATopPremul = 9,
  ippAlphaXorPremul = 10,
  ippAlphaPlusPremul = 11,
};

// Interpolation codes of the resize routines.
enum : int {
  IPPI_INTER_NN = 1,
  IPPI_INTER_LINEAR = 2,
  IPPI_INTER_CUBIC = 4,
  IPPI_INTER_SUPER = 8,
  IPPI_INTER_LANCZOS = 16,
  IPPI_SUBPIXEL_EDGE = 1 << 30,
};

struct IppLibraryVersion {
  int major;
  int minor;
  int majorBuild;
  int build;
  char targetCpu[4];
  const char* Name;
  const char* Version;
  const char* BuildDate;
};
