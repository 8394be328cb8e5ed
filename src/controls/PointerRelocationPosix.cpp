// Off Windows there is no pointer to relocate: the platform seam refuses every relocation.
#include "PointerRelocation.h"

namespace {

class TNoPointer final : public IPointerSeam {
 public:
  bool Read(TPointerPoint&) override { return false; }
  bool Move(const TPointerPoint&) override { return false; }
  void SetHidden(bool) override {}
  bool WrapBounds(const TPointerPoint&, TPointerRect&) override { return false; }
};

}  // namespace

IPointerSeam& PlatformPointerSeam() {
  static TNoPointer Seam;
  return Seam;
}
