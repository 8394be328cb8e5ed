// TDIBmpList: a component holding one strip bitmap of equally sized cells (TDIBmp) that several
// controls share, with the size of one cell kept at hand. Any change of the bitmap that leaves it
// non-empty updates DefaultWidth (width of cell 0) and DefaultHeight (the bitmap's height).
#pragma once

#include <cstdint>
#include <memory>

#include "Classes.h"
#include "DIBmp.h"

class TDIBmpList : public vcl::TComponent {
 public:
  explicit TDIBmpList(vcl::TComponent* Owner);
  ~TDIBmpList() override;
  const char* ClassName() const override { return "TDIBmpList"; }

  TDIBmp* Glyph() const { return Glyph_.get(); }
  // Copies Value into the owned bitmap (null empties it).
  void SetGlyph(TDIBmp* Value);
  int32_t DefaultWidth = 0;
  int32_t DefaultHeight = 0;

  // Resamples the glyph to PPI (at least 96) unless it is already there; Flags as for Rescale.
  void ScaleToPPI(int32_t PPI, int32_t Flags);

 private:
  void GlyphChanged(vcl::TObject* Sender);
  std::unique_ptr<TDIBmp> Glyph_;
};
