// Full repaint of the 454 x 296 panel of twelve overlapping controls (three transparent, two
// blended) through its paint list, against copying each visible layer's area once with CopyRect:
// the bound touches exactly the pixels the list leaves visible, so the ratio is the cost of the
// walk, the faces and the blending on top of that.
#include <cstdint>

#include "BenchRatio.h"
#include "PaintTestTree.h"

using vcl::TRect;

namespace {

// Every visible part of every item, in panel coordinates, nested lists included.
void CollectVisibleParts(TFakeControl& Window, int32_t X, int32_t Y, std::vector<TRect>& Parts) {
  const TQuickPaintList* List = Window.OwnPaintList();
  for (int32_t I = List->Count() - 1; I >= 0; --I) {
    const TQuickPaintItem& Item = List->Item(I);
    if (Item.Kind & pkWindowedChild) {
      CollectVisibleParts(*static_cast<TFakeControl*>(Item.Control), X + Item.OffsetX, Y + Item.OffsetY, Parts);
      continue;
    }
    const TQuickRegion Visible = Item.Region ? *Item.Region : TQuickRegion(Item.Bounds);
    for (const TRect& R : Visible.Rects()) Parts.push_back(vcl::OffsetRect(R, X, Y));
  }
}

void Run() {
  TPanelScene Scene;
  TFakeControl& Panel = Scene.Tree.Root();
  const TRect All{0, 0, 454, 296};
  TDIB Target(454, 296, 32, true), Layers(454, 296, 32, true);
  Layers.FillRect(All, 0xFF336699, 256);
  RebuildPaintList(Panel);
  std::vector<TRect> Parts;
  CollectVisibleParts(Panel, 0, 0, Parts);
  const TQuickRegion Everything(All);

  const double Compose = vpbench::MinSeconds([&] { ComposePaintList(Panel, Target, Everything); }, 400);
  const double Copy = vpbench::MinSeconds(
      [&] {
        for (const TRect& R : Parts) Layers.CopyRect(&Target, R.Left, R.Top, R);
      },
      400);
  vpbench::Report("Paint list full repaint 454x296, 12 controls vs CopyRect of visible layers", Compose / Copy,
                  vpbench::Goal::AtMost, 1.5);
}

}  // namespace

int main() {
  Run();
  return 0;
}
