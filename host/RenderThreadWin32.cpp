#include "RenderThread.h"

#include <windows.h>

#include <chrono>
#include <vector>

#include "LiveSignal.h"
#include "PlugHost.h"

namespace vphost {

RenderThread::RenderThread(PlugInstance& plug, uint32_t sampleRate)
    : plug_(plug), sampleRate_(sampleRate), thread_([this] { Run(); }) {}

RenderThread::~RenderThread() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
}

void RenderThread::Run() {
  using Clock = std::chrono::steady_clock;
  const size_t frames = sampleRate_ / 100;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(frames) / sampleRate_));
  LiveSignal signal(sampleRate_);
  std::vector<float> block(frames * 2);
  auto next = Clock::now();
  while (!stop_.load()) {
    signal.Fill(signal_.load(), block.data(), frames);
    plug_.RenderEffect(block.data(), block.data(), int32_t(frames));
    next += period;
    const auto now = Clock::now();
    if (next < now - period * 10) next = now;  // after a long stall, keep real time instead of catching up
    // One plain Sleep per block, rounded up to the whole millisecond: the standard sleep goes
    // through the threads library, which rounds down and waits on an event object instead.
    if (next > now) Sleep(DWORD((std::chrono::duration_cast<std::chrono::microseconds>(next - now).count() + 999) / 1000));
  }
}

}  // namespace vphost
