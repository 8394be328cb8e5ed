// The audio thread of `poisehost editor` (Win32): renders the live signal through the plug-in in
// blocks of 10 ms at the pace of real time, so the editor's meter moves as under a real host.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "EditorScript.h"

namespace vphost {

class PlugInstance;

class RenderThread {
 public:
  RenderThread(PlugInstance& plug, uint32_t sampleRate);
  ~RenderThread();  // stops the thread; no render call follows
  RenderThread(const RenderThread&) = delete;
  RenderThread& operator=(const RenderThread&) = delete;

  void SetSignal(SignalKind kind) { signal_.store(kind); }

 private:
  void Run();

  PlugInstance& plug_;
  uint32_t sampleRate_;
  std::atomic<SignalKind> signal_{SignalKind::TestSignal};
  std::atomic<bool> stop_{false};
  std::thread thread_;  // last: starts once the members above exist
};

}  // namespace vphost
