/*
 * Keeps the scroller's integer option set from construction onwards and narrows its double values
 * to int32_t.
 */
#include "Numb.h"

#include <cmath>
#include <limits>

TNumBar::TNumBar(vcl::TComponent* Owner) : TQuickScroller(Owner) { SetOptions(Options()); }

void TNumBar::SetOptions(scroller::TNumBarOptions V) {
  TQuickScroller::SetOptions((V | scroller::nbInteger) & ~scroller::nbCanSelect);
}

TNumBar* TNumBar::LinkedNumBar() const { return dynamic_cast<TNumBar*>(LinkedScroller()); }

int32_t TNumBar::Round(double V) {
  constexpr double Lo = std::numeric_limits<int32_t>::min(), Hi = std::numeric_limits<int32_t>::max();
  // Without this test fmin would ignore the NaN and yield Hi.
  if (std::isnan(V)) return 0;
  return static_cast<int32_t>(std::fmax(Lo, std::fmin(Hi, std::round(V))));
}
