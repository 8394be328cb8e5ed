// Bitmap lists: the owned strip and its cell size.
#include "BmpLists.h"

TDIBmpList::TDIBmpList(vcl::TComponent* Owner) : vcl::TComponent(Owner), Glyph_(std::make_unique<TDIBmp>()) {
  Glyph_->OnChange = vcl::TNotifyEvent::Bind<&TDIBmpList::GlyphChanged>(this);
}

TDIBmpList::~TDIBmpList() { Glyph_->OnChange = {}; }

void TDIBmpList::SetGlyph(TDIBmp* Value) { Glyph_->Assign(Value); }

void TDIBmpList::ScaleToPPI(int32_t PPI, int32_t Flags) { Glyph_->SetPixelsPerInch(PPI, Flags); }

void TDIBmpList::GlyphChanged(vcl::TObject*) {
  if (Glyph_->GetEmpty()) return;  // an empty bitmap keeps the last cell size
  DefaultWidth = Glyph_->GetCellRect(0).Width;
  DefaultHeight = Glyph_->Height();
}
