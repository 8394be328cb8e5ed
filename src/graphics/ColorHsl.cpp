/*
 * Converts packed colours to hue, saturation and lightness and back, in double precision.
 * FromColor works from the largest and smallest channel; ToColor derives the two ends of a ramp
 * from lightness and saturation and reads all three channels from that ramp, a third of a turn
 * apart. Nothing is kept between calls.
 */
#include "ColorHsl.h"

#include <algorithm>
#include <cmath>

namespace hsl {

namespace {

double ChannelOf(uint32_t Color, int Shift) { return static_cast<double>((Color >> Shift) & 0xFF) / 255.0; }

uint32_t ToByte(double V) {
  return static_cast<uint32_t>(std::clamp(std::nearbyint(V * 255), 0.0, 255.0));
}

// One channel of a colour with hue T (0..1) on the ramp between P and Q.
double HueChannel(double P, double Q, double T) {
  if (T < 0) T += 1;
  if (T > 1) T -= 1;
  if (T < 1.0 / 6) return P + (Q - P) * 6 * T;
  if (T < 0.5) return Q;
  if (T < 2.0 / 3) return P + (Q - P) * (2.0 / 3 - T) * 6;
  return P;
}

}  // namespace

THsl FromColor(uint32_t Color) {
  const double R = ChannelOf(Color, 0), G = ChannelOf(Color, 8), B = ChannelOf(Color, 16);
  const double Hi = std::max({R, G, B}), Lo = std::min({R, G, B});
  THsl Out;
  Out.L = (Hi + Lo) / 2;
  const double D = Hi - Lo;
  if (D <= 0) return Out;
  Out.S = Out.L > 0.5 ? D / (2 - Hi - Lo) : D / (Hi + Lo);
  // With red largest the quotient runs from -1 to 1; adding 6 when green is below blue keeps the
  // hue from going negative.
  if (Hi == R) Out.H = (G - B) / D + (G < B ? 6 : 0);
  else if (Hi == G) Out.H = (B - R) / D + 2;
  else Out.H = (R - G) / D + 4;
  Out.H /= 6;
  return Out;
}

uint32_t ToColor(const THsl& C) {
  double R = C.L, G = C.L, B = C.L;
  if (C.S > 0) {
    const double Q = C.L < 0.5 ? C.L * (1 + C.S) : C.L + C.S - C.L * C.S;
    const double P = 2 * C.L - Q;
    R = HueChannel(P, Q, C.H + 1.0 / 3);
    G = HueChannel(P, Q, C.H);
    B = HueChannel(P, Q, C.H - 1.0 / 3);
  }
  return ToByte(R) | (ToByte(G) << 8) | (ToByte(B) << 16);
}

}  // namespace hsl
