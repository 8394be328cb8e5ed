// Pointer relocation: state of the one running relocation and the wrap arithmetic.
#include "PointerRelocation.h"

namespace {

struct TRelocation {
  bool Running = false;
  const void* Owner = nullptr;
  bool Touch = false;
  int32_t Multiplier = 1;
  TPointerPoint Saved;
  TPointerPoint Last;
  TPointerRect Wrap;
};

TRelocation State;
IPointerSeam* Installed = nullptr;

// Wraps one coordinate into [Low, High]: the overshoot beyond one edge re-enters from the other,
// taken modulo the span so that a far overshoot still lands inside.
int32_t WrapCoordinate(int32_t V, int32_t Low, int32_t High) {
  const int32_t Span = High - Low;
  if (V < Low) return High - (Low - V) % Span;
  if (V > High) return Low + (V - High) % Span;
  return V;
}

}  // namespace

IPointerSeam& PointerSeam() { return Installed ? *Installed : PlatformPointerSeam(); }
void SetPointerSeam(IPointerSeam* Seam) { Installed = Seam; }

bool BeginRelocation(const void* Control, const TPointerPoint& P, bool IsTouch) {
  if (State.Running) return false;
  IPointerSeam& Seam = PointerSeam();
  const TPointerPoint Physical = Seam.ToPhysical(Control, P);
  TPointerRect Bounds;
  if (!Seam.WrapBounds(Physical, Bounds)) return false;
  Seam.SetHidden(true);
  State.Running = true;
  State.Owner = Control;
  State.Touch = IsTouch;
  State.Multiplier = IsTouch ? 3 : 1;
  State.Saved = State.Last = Physical;
  State.Wrap = {Bounds.Left + RelocationInset, Bounds.Top + RelocationInset,
                Bounds.Right - RelocationInset, Bounds.Bottom - RelocationInset};
  return true;
}

void RelocationStep(double& DX, double& DY) {
  DX = DY = 0;
  if (!State.Running) return;
  IPointerSeam& Seam = PointerSeam();
  TPointerPoint Now;
  if (!Seam.Read(Now)) return;
  DX = static_cast<double>(State.Last.X - Now.X) * State.Multiplier;
  DY = static_cast<double>(State.Last.Y - Now.Y) * State.Multiplier;
  State.Last = Now;
  const TPointerRect& R = State.Wrap;
  if (State.Touch || R.Right <= R.Left || R.Bottom <= R.Top) return;
  const TPointerPoint Jump{WrapCoordinate(Now.X, R.Left, R.Right), WrapCoordinate(Now.Y, R.Top, R.Bottom)};
  if (Jump.X == Now.X && Jump.Y == Now.Y) return;
  // The next delta is measured from wherever the pointer really is after the warp.
  TPointerPoint After;
  if (Seam.Move(Jump) && Seam.Read(After)) State.Last = After;
}

bool EndRelocation() {
  if (!State.Running) return false;
  IPointerSeam& Seam = PointerSeam();
  if (!State.Touch) Seam.Move(State.Saved);
  Seam.SetHidden(false);
  State = TRelocation{};
  return true;
}

bool RelocationRunning() { return State.Running; }
const void* RelocationOwner() { return State.Owner; }
void SetRelocationMultiplier(int32_t Multiplier) { State.Multiplier = Multiplier; }
TPointerRect RelocationWrapRect() { return State.Wrap; }
