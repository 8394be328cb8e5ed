// The bitmap unit off Windows: no sections, device contexts or palettes. Every image is
// heap-backed, and transfers to device contexts have no target, so they draw nothing.
#include "DIBmp.h"
#include "DIBmpPlatform.h"

namespace dibplatform {

bool HasSections() { return false; }
void CreateImageDC(TDIBSharedImage&) {}
void DeleteImageDC(TDIBSharedImage&) {}
void CreateSection(TDIBSharedImage&) { throw vcl::EOutOfResources(vcl::CannotBeMadeMessage("DIB")); }
void FreeSection(TDIBSharedImage&) {}
void SetSectionColors(TDIBSharedImage&) {}
void Flush() {}
vcl::TPaletteHandle CreatePalette(const TRGBQuad*, int32_t) { return nullptr; }
void DeletePalette(vcl::TPaletteHandle) {}

}  // namespace dibplatform

void TDIB::DrawToDC(vcl::TDCHandle, int32_t, int32_t, const vcl::TRect&) {}
void TDIB::AlphaDrawToDC(vcl::TDCHandle, int32_t, int32_t, int32_t, const vcl::TRect&) {}
void TDIB::Draw(vcl::TCanvas*, const vcl::TRect&) {}
vcl::TCanvas* TDIB::Canvas() { return nullptr; }
void TDIB::SetPalette(vcl::TPaletteHandle) {}

// Only bitmaps and pictures can be assigned here: other graphics need a platform canvas.
void TDIB::AssignPlatform(vcl::TPersistent* Source) { vcl::TGraphic::Assign(Source); }
void TDIB::AssignTo(vcl::TPersistent* Dest) { vcl::TGraphic::AssignTo(Dest); }
