// Native builds have no interface message loop: the timer is driven by its Pump operation.
#include "AnimTimer.h"

namespace fontcache {

std::unique_ptr<AnimTimerDriver> CreateAnimTimerDriver(std::function<void()>, int) { return nullptr; }

}  // namespace fontcache
