// Process-wide pointer relocation for knob drags: while a knob is dragged the pointer is hidden and
// wrapped inside the monitor so that the drag never runs out of room; on release it shows again at
// the press point. One relocation runs at a time, on the interface thread.
// The pointer itself is reached through IPointerSeam (read, move, hide, wrap bounds) because a warp
// can be refused or arrive late (remote desktops, X11); tests install a scripted seam.
// Coordinates are physical screen pixels.
#pragma once

#include <cstdint>

struct TPointerPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

struct TPointerRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

class IPointerSeam {
 public:
  virtual ~IPointerSeam() = default;
  virtual bool Read(TPointerPoint& P) = 0;
  virtual bool Move(const TPointerPoint& P) = 0;
  virtual void SetHidden(bool Hidden) = 0;
  // Bounds of the monitor nearest to P, intersected with the cursor clip when there is one.
  virtual bool WrapBounds(const TPointerPoint& P, TPointerRect& Bounds) = 0;
  // A point of the control's top-level window in physical coordinates (identity by default).
  virtual TPointerPoint ToPhysical(const void* Control, const TPointerPoint& P) {
    (void)Control;
    return P;
  }
};

// The installed seam; the platform's by default (off Windows one that refuses every relocation).
IPointerSeam& PointerSeam();
void SetPointerSeam(IPointerSeam* Seam);  // nullptr: the platform's again
IPointerSeam& PlatformPointerSeam();

// The wrap rectangle keeps this distance from every side of the bounds.
inline constexpr int32_t RelocationInset = 32;

// Starts a relocation at screen point P: false when one runs already or the system calls fail
// (the relocation then stays inactive and the pointer stays visible). Touch or pen input (IsTouch)
// triples the deltas and never wraps.
bool BeginRelocation(const void* Control, const TPointerPoint& P, bool IsTouch);
// The pointer's movement since the last step, multiplied, positive to the left and upwards:
// DX = (last X - current X) * multiplier. Wraps a mouse pointer that left the wrap rectangle
// (the overshoot taken modulo the rectangle) and reads the pointer back, so a refused warp never
// shows up as a jump. A failed read gives 0, 0.
void RelocationStep(double& DX, double& DY);
// Puts a mouse pointer back at the press point and shows it; true when a relocation was running.
bool EndRelocation();
bool RelocationRunning();
const void* RelocationOwner();
void SetRelocationMultiplier(int32_t Multiplier);
TPointerRect RelocationWrapRect();  // for tests and diagnostics
