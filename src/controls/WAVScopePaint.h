// The peak meter's built-in face: each channel's bar copied from a strip of three cells (the unlit
// meter, the lit meter, the lit meter in clip colour), with a soft leading edge and a three-pixel
// peak-hold mark blended from the lit cell. The meter control calls PaintVolumeter from its paint.
//
// Coordinates: Dest's drawing coordinates with (0, 0) at the meter's top-left; drawing stays inside
// Dest's clip and the meter's Width x Height. Blends are AlphaDraw with alpha 0..256 (premultiplied
// 32-bit strips and targets). Interface thread only.
#pragma once

#include <cstdint>

#include "Classes.h"
#include "WAVScopeMeter.h"

class TDIB;
class TDIBmpList;

// Alpha of the hold mark's rows (or columns) from the mark's far side towards the bar's end.
inline constexpr int32_t VolumeterHoldProfile[4] = {0, 192, 192, 0};

// The meter's strip: Strip holds three cells of CellWidth x CellHeight from column CellLeft on.
struct TVolumeterStrip {
  TDIB* Strip = nullptr;
  int32_t CellLeft = 0;
  int32_t CellWidth = 0;
  int32_t CellHeight = 0;
};
// The strip of a bitmap list (its glyph, cell 0's left edge, its cell size); empty without one.
TVolumeterStrip VolumeterStripOf(TDIBmpList* List);

// The built-in painting: vertical bars side by side for trVertical, stacked horizontal bars
// otherwise. Nothing without a strip of three cells.
void PaintVolumeterStrip(const TVolumeterMeter& Meter, const TVolumeterStrip& Strip, TDIB* Dest);

// The meter's paint: OnPaint(Sender) first when assigned, then the built-in painting when List is
// set. OnPaint may draw into Dest itself; it must not free the meter.
void PaintVolumeter(const TVolumeterMeter& Meter, TDIBmpList* List, TDIB* Dest, const vcl::TNotifyEvent& OnPaint,
                    vcl::TObject* Sender);
