// The guard around every operation the host calls: no exception crosses into the host (the
// operation answers Fallback instead), and the caller's x87 control word and MXCSR are the same
// afterwards whatever the operation changed. Usage: return GuardHostCall(0, [&] { ...; return r; });
#pragma once

#include <utility>

#include "FpuState.h"

template <class R, class Body>
R GuardHostCall(R Fallback, Body&& Operation) noexcept {
  TFpuStateGuard CallerFpuState;
  try {
    return std::forward<Body>(Operation)();
  } catch (...) {
    return Fallback;
  }
}

template <class Body>
void GuardHostCall(Body&& Operation) noexcept {
  TFpuStateGuard CallerFpuState;
  try {
    std::forward<Body>(Operation)();
  } catch (...) {
  }
}
