// What the portable bitmap code asks of the platform: sections, device contexts, palettes and the
// flush of pending drawing. DIBmpWin32.cpp implements it with GDI; DIBmpNative.cpp has no sections
// (every image is heap-backed) and no palettes.
#pragma once

#include "DIBmp.h"

namespace dibplatform {

// True where images can live in sections with device contexts.
bool HasSections();
// Gives the image a memory device context (raises EOutOfResources when none can be made).
void CreateImageDC(TDIBSharedImage& Image);
void DeleteImageDC(TDIBSharedImage& Image);
// Creates the section for Image.BitmapInfo, selects it and sets PBits, Handle, OldHandle;
// raises EOutOfResources("DIB cannot be made") on failure.
void CreateSection(TDIBSharedImage& Image);
void FreeSection(TDIBSharedImage& Image);
// Sets the first ColorCount colours of the section.
void SetSectionColors(TDIBSharedImage& Image);
// Completes pending platform drawing before pixels are read or written directly.
void Flush();
// Logical palette of Count colours (red and blue swapped into palette order); null when none.
vcl::TPaletteHandle CreatePalette(const TRGBQuad* Colors, int32_t Count);
void DeletePalette(vcl::TPaletteHandle Palette);

}  // namespace dibplatform
