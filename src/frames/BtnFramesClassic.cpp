// The classic frame styles (FS_Ruz3D .. FS_RuzFlatOld) and the border styles, drawn on a bitmap
// with its own opaque fills at alpha 256 from the border colours (platform colours, converted to
// opaque $AARRGGBB words). Rectangles are pixel rectangles in drawing coordinates, right and
// bottom excluded.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>

#include "BtnFrames.h"
#include "BtnFramesStyle.h"

using vcl::TRect;

namespace {

// Paints classic frames and borders as stacks of one-pixel rings, flat fills and gradients.
// DrawClassicFrame picks a routine from a table by style, and the routines work from the outside
// in, shrinking the rectangle before the next ring or face. Colours come from TBorderColors,
// mostly as shades of its base, and small helpers convert them to bitmap words just before the
// bitmap call. No state is kept between calls.
constexpr int32_t OpaqueAlpha = 256;

// Edges computed in 64 bits and saturated, so rectangles near the integer limits stay defined.
int32_t Saturated(int64_t V) { return static_cast<int32_t>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); }
TRect MakeRect(int64_t L, int64_t T, int64_t R, int64_t B) {
  return TRect{Saturated(L), Saturated(T), Saturated(R), Saturated(B)};
}
// The result is not clamped to an empty rectangle: Left 0 and Right 3 inset by 2 give Left 2 and
// Right 1, passed on as they are.
TRect Inset(const TRect& R, int32_t N) {
  return MakeRect(int64_t{R.Left} + N, int64_t{R.Top} + N, int64_t{R.Right} - N, int64_t{R.Bottom} - N);
}
// A ring of one pixel needs at least two pixels each way.
bool RingFits(const TRect& R) {
  return static_cast<int64_t>(R.Right) - R.Left >= 2 && static_cast<int64_t>(R.Bottom) - R.Top >= 2;
}

void Fill(TDIB& DIB, const TRect& R, uint32_t Color) {
  DIB.FillRect(R, PlatformToOpaqueDIBColor(Color), OpaqueAlpha);
}
// The 64-bit coordinates keep X + 1 from overflowing before MakeRect saturates it.
void Pixel(TDIB& DIB, int64_t X, int64_t Y, uint32_t Color) { Fill(DIB, MakeRect(X, Y, X + 1, Y + 1), Color); }
void Frame2(TDIB& DIB, const TRect& R, uint32_t TopLeft, uint32_t BottomRight) {
  DIB.Frame3D(R, PlatformToOpaqueDIBColor(TopLeft), PlatformToOpaqueDIBColor(BottomRight), OpaqueAlpha);
}
void Frame1(TDIB& DIB, const TRect& R, uint32_t Color) {
  DIB.FrameRect(R, PlatformToOpaqueDIBColor(Color), 1, OpaqueAlpha);
}
void Gradient(TDIB& DIB, const TRect& R, uint32_t Top, uint32_t Bottom) {
  DIB.FillGradientV(R, PlatformToOpaqueDIBColor(Top), 0, OpaqueAlpha, PlatformToOpaqueDIBColor(Bottom));
}
// Rows From..To-1 of R (clipped to R) in Color.
void FillRows(TDIB& DIB, const TRect& R, int64_t From, int64_t To, uint32_t Color) {
  From = std::max<int64_t>(From, R.Top);
  To = std::min<int64_t>(To, R.Bottom);
  if (From < To) Fill(DIB, MakeRect(R.Left, From, R.Right, To), Color);
}
// Upper half of R from Top1 to Bottom1, lower half from Top2 to Bottom2.
void SplitGradient(TDIB& DIB, const TRect& R, uint32_t Top1, uint32_t Bottom1, uint32_t Top2, uint32_t Bottom2) {
  // With an odd height the spare row goes to the lower half when the coordinates are not negative:
  // rows 0..4 split into 2 and 3.
  const int64_t Middle = (int64_t{R.Top} + R.Bottom) / 2;
  Gradient(DIB, MakeRect(R.Left, R.Top, R.Right, Middle), Top1, Bottom1);
  Gradient(DIB, MakeRect(R.Left, Middle, R.Right, R.Bottom), Top2, Bottom2);
}

using TClassicRoutine = void (*)(TDIB&, const TRect&, bool, const TBorderColors&);

// Swapping the light and dark sides turns the same two rings from raised to sunken. The pressed
// face also darkens: an Amount of 40 shifts its colour bytes by -10.
void DrawRuz3D(TDIB& DIB, const TRect& R, bool Down, const TBorderColors& C) {
  if (Down) {
    Frame2(DIB, R, C.Dark, C.Light);
    Frame2(DIB, Inset(R, 1), C.Shade(-0.5f), C.Shade(0.5f));
    Fill(DIB, Inset(R, 2), C.Shade(-0.25f));
  } else {
    Frame2(DIB, R, C.Light, C.Dark);
    Frame2(DIB, Inset(R, 1), C.Shade(0.5f), C.Shade(-0.5f));
    Fill(DIB, Inset(R, 2), C.Base);
  }
}

void DrawRuz3D2(TDIB& DIB, const TRect& R, bool Down, const TBorderColors& C) {
  if (Down) {
    Frame2(DIB, R, C.Shade(-1.5f), C.Shade(0.5f));
    Frame2(DIB, Inset(R, 1), C.Dark, C.Light);
    // For a positive Amount the pressed face is darkest at the top, while the raised face below
    // runs from light to dark.
    Gradient(DIB, Inset(R, 2), C.Shade(-0.5f), C.Shade(-0.1f));
  } else {
    Frame2(DIB, R, C.Shade(0.5f), C.Shade(-1.5f));
    Frame2(DIB, Inset(R, 1), C.Light, C.Dark);
    Gradient(DIB, Inset(R, 2), C.Shade(0.3f), C.Shade(-0.3f));
  }
}

void DrawRuzFlat(TDIB& DIB, const TRect& R, bool Down, const TBorderColors& C) {
  Frame1(DIB, R, C.Dark);
  Fill(DIB, Inset(R, 1), Down ? C.Shade(-0.4f) : C.Base);
}

// The scroller knob and arrow look: two rings and a face of three bands.
void DrawRuzFlat2(TDIB& DIB, const TRect& R, bool Down, const TBorderColors& C) {
  if (!RingFits(R)) return;
  const int64_t L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
  // H is the height of a face band. For T = 0 and B = 21 it is 9: the raised face has rows 1..9, a
  // divider at 10 and rows 11..18; the pressed face has rows 1..10, a divider at 11 and rows
  // 12..19, so the divider drops by one row.
  const int64_t H = btnframes::RoundToInt((static_cast<double>(B) - T - 3) / 2);
  if (Down) {
    Fill(DIB, MakeRect(L, T, L + 1, B), C.Dark);
    Fill(DIB, MakeRect(L, T, Rt, T + 1), C.Dark);
    // The right edge starts one row down and the bottom edge one column in, so the top-right and
    // bottom-left pixels keep the dark colour.
    Fill(DIB, MakeRect(Rt - 1, T + 1, Rt, B), C.Shade(-0.72f));
    Fill(DIB, MakeRect(L + 1, B - 1, Rt, B), C.Shade(-0.72f));
    const TRect Face = MakeRect(L + 1, T + 1, Rt - 1, B - 1);
    FillRows(DIB, Face, T + 1, T + 1 + H + 1, ShiftColor(C.Base, 4));
    FillRows(DIB, Face, T + 2 + H, T + 3 + H, ShiftColor(C.Base, -2));
    FillRows(DIB, Face, T + 3 + H, B - 1, ShiftColor(C.Base, -4));
    return;
  }
  Frame2(DIB, R, C.Light, C.Dark);
  // The highlight must follow the ring, which would otherwise paint over it.
  Pixel(DIB, L, T, C.Shade(1.65f));
  const TRect Inner = Inset(R, 1);
  if (!RingFits(Inner)) return;
  DIB.Frame3D(Inner, 0, PlatformToOpaqueDIBColor(C.Shade(0.25f)), OpaqueAlpha);
  Pixel(DIB, int64_t{Inner.Right} - 1, int64_t{Inner.Bottom} - 1, C.Shade(0.55f));
  // The face starts on the inner ring's own top-left pixel, so its bands cover that ring's top and
  // left edges; it stops two pixels short on the other sides, which leaves the right and bottom
  // edges visible.
  const TRect Face = MakeRect(L + 1, T + 1, Rt - 2, B - 2);
  FillRows(DIB, Face, T + 1, T + 1 + H, ShiftColor(C.Base, 5));
  FillRows(DIB, Face, T + 1 + H, T + 2 + H, ShiftColor(C.Base, -2));
  FillRows(DIB, Face, T + 2 + H, B - 2, ShiftColor(C.Base, -4));
}

void DrawRuzGradient(TDIB& DIB, const TRect& R, bool Down, const TBorderColors& C) {
  Frame1(DIB, R, C.Dark);
  if (Down) Gradient(DIB, Inset(R, 1), C.Shade(-0.6f), C.Shade(0.2f));
  else Gradient(DIB, Inset(R, 1), C.Shade(0.6f), C.Shade(-0.6f));
}

// Pressing only swaps the ring's two colours; the face stays at the base colour.
void DrawRaised(TDIB& DIB, const TRect& R, bool Down, const TBorderColors& C) {
  if (Down) Frame2(DIB, R, C.Dark, C.Light);
  else Frame2(DIB, R, C.Light, C.Dark);
  Fill(DIB, Inset(R, 1), C.Base);
}

// Two rings with opposite lighting form a groove that looks the same in both states; only the face
// darkens when pressed.
void DrawEngraved(TDIB& DIB, const TRect& R, bool Down, const TBorderColors& C) {
  Frame2(DIB, R, C.Dark, C.Light);
  Frame2(DIB, Inset(R, 1), C.Light, C.Dark);
  Fill(DIB, Inset(R, 2), Down ? C.Shade(-0.3f) : C.Base);
}

void DrawPlain(TDIB& DIB, const TRect& R, bool Down, const TBorderColors& C) {
  Fill(DIB, R, Down ? C.Shade(-0.4f) : C.Base);
}

// Here the border shows the pressed state and the face does not change.
void DrawFlatBorder(TDIB& DIB, const TRect& R, bool Down, const TBorderColors& C) {
  Frame1(DIB, R, Down ? C.Shade(-1.6f) : C.Dark);
  Fill(DIB, Inset(R, 1), C.Base);
}

// The two gradients do not meet in colour: when up, the upper half ends at Shade(0.4) and the
// lower starts at the base, which puts a hard line across the middle.
void DrawGlass(TDIB& DIB, const TRect& R, bool Down, const TBorderColors& C) {
  Frame1(DIB, R, C.Dark);
  if (Down) SplitGradient(DIB, Inset(R, 1), C.Shade(0.2f), C.Shade(-0.4f), C.Shade(-0.8f), C.Shade(-0.2f));
  else SplitGradient(DIB, Inset(R, 1), C.Shade(1.2f), C.Shade(0.4f), C.Base, C.Shade(-0.6f));
}

void DrawGlass2(TDIB& DIB, const TRect& R, bool Down, const TBorderColors& C) {
  if (Down) {
    Frame2(DIB, R, C.Dark, C.Light);
    SplitGradient(DIB, Inset(R, 1), C.Shade(0.2f), C.Shade(-0.6f), C.Shade(-1.0f), C.Shade(-0.3f));
  } else {
    // When up, the lower half brightens towards the bottom, from Shade(-0.5) to Shade(0.3).
    Frame2(DIB, R, C.Light, C.Dark);
    SplitGradient(DIB, Inset(R, 1), C.Shade(0.8f), C.Base, C.Shade(-0.5f), C.Shade(0.3f));
  }
}

void DrawRuzFlatOld(TDIB& DIB, const TRect& R, bool Down, const TBorderColors& C) {
  Frame1(DIB, R, Down ? C.Dark : C.Shade(-1.2f));
  Fill(DIB, Inset(R, 1), Down ? C.Shade(-0.5f) : C.Base);
}

// Indexed by style - FS_Ruz3D.
constexpr TClassicRoutine ClassicRoutines[] = {
    DrawRuz3D, DrawRuz3D2, DrawRuzFlat,  DrawRuzFlat2,   DrawRuzGradient, DrawRaised,
    DrawEngraved, DrawPlain, DrawFlatBorder, DrawGlass, DrawGlass2,     DrawRuzFlatOld,
};
// Checks the number of entries, not their order; a routine inserted or moved must match the
// enumeration by hand.
static_assert(std::size(ClassicRoutines) == FS_RuzFlatOld - FS_Ruz3D + 1);

}  // namespace

void DrawClassicFrame(uint8_t Style, TDIB& Bitmap, const TRect& R, bool Down, const TBorderColors& Colors) {
  // The table has no entries outside this range, so the test must come before the subtraction.
  if (Style < FS_Ruz3D || Style > FS_RuzFlatOld) return;
  ClassicRoutines[Style - FS_Ruz3D](Bitmap, R, Down, Colors);
}

void DrawBorder(uint8_t Style, TDIB& DIB, const TRect& R, const TBorderColors& Colors) {
  switch (Style) {
    case bsRaised:
      Frame2(DIB, R, Colors.Light, Colors.Dark);
      Pixel(DIB, R.Left, R.Top, Colors.Shade(1.75f));
      break;
    case bsSingle:
    case bsDouble:
      Frame2(DIB, R, Colors.Dark, Colors.Light);
      // This border is lit from the opposite side to bsRaised, so its highlight sits in the
      // bottom-right corner.
      Pixel(DIB, int64_t{R.Right} - 1, int64_t{R.Bottom} - 1, Colors.Shade(1.75f));
      break;
    case bsFlatSingle:
    case bsFlatDouble:
      Frame2(DIB, R, Colors.Light, Colors.Light);
      break;
    case bsBlack:
      // Platform colour 0 becomes opaque black because the conversion forces alpha to 0xFF.
      Frame1(DIB, R, 0);
      break;
    default:
      return;
  }
  // The double styles share the outer ring of their single forms and add a black ring one pixel
  // further in.
  if (Style == bsDouble || Style == bsFlatDouble) Frame1(DIB, Inset(R, 1), 0);
}
