// A host that ends the way most hosts do: it loads the plug-in, brings it into one state and
// returns from main without FreeLibrary (but for the state "freed"). ExitHost <plug-in path>
// <state>; it prints "<state> reached" just before returning, so a caller can tell a prompt end
// from an early failure. Otherwise nothing the plug-in handed out is released on purpose: the
// process ends with it all in place.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PlugHost.h"

namespace {

using vphost::HostObject;
using vphost::PlugInstance;
using vphost::PlugLibrary;

constexpr int32_t kTag = 0x5A5A0001;
constexpr int32_t kBlockFrames = 256;

// Renders blocks of a quiet signal on its own thread, `blocks` of them or (with -1) until the
// process ends underneath it.
struct RenderJob {
  PlugInstance* Plug;
  int Blocks;
  volatile LONG Started = 0;
};

DWORD WINAPI RenderThread(void* param) {
  auto* job = static_cast<RenderJob*>(param);
  std::vector<float> block(size_t(kBlockFrames) * 2, 0.25f);
  for (int i = 0; job->Blocks < 0 || i < job->Blocks; ++i) {
    job->Plug->RenderEffect(block.data(), block.data(), kBlockFrames);
    InterlockedExchange(&job->Started, 1);
  }
  return 0;
}

HANDLE StartRendering(RenderJob& job) {
  HANDLE thread = CreateThread(nullptr, 0, &RenderThread, &job, 0, nullptr);
  if (!thread) return nullptr;
  while (InterlockedCompareExchange(&job.Started, 0, 0) == 0) Sleep(1);
  return thread;
}

// The library and host stay allocated for ever; an instance is released into the void.
PlugInstance* CreateInstance(PlugLibrary& library, HostObject& host) {
  std::unique_ptr<PlugInstance> plug = PlugInstance::Create(library.Entry(), host, kTag);
  vphost::PumpMessages();  // lets the library's idle and timer work run once
  return plug.release();
}

// Returns false when the state could not be reached.
bool Reach(const std::string& state, PlugLibrary& library, HostObject& host) {
  if (state == "loaded") return true;
  PlugInstance* plug = CreateInstance(library, host);
  if (!plug) return false;
  if (state == "created-destroyed" || state == "freed") {
    plug->Destroy();
    delete plug;
    vphost::PumpMessages();
    return true;
  }
  if (state == "instance-alive") return true;
  if (state == "rendering") {
    static RenderJob job{plug, -1};
    return StartRendering(job) != nullptr;  // main returns while the thread renders
  }
  if (state == "rendered") {
    RenderJob job{plug, 200};
    HANDLE thread = StartRendering(job);
    if (!thread) return false;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    vphost::PumpMessages();
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ExitHost <plug-in path> <state>\n");
    return 2;
  }
  auto* library = new PlugLibrary;
  std::string error;
  if (!library->Load(argv[1], error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 3;
  }
  auto* host = new HostObject;
  if (!Reach(argv[2], *library, *host)) {
    std::fprintf(stderr, "state %s not reached\n", argv[2]);
    return 4;
  }
  if (std::strcmp(argv[2], "freed") == 0) delete library;  // FreeLibrary: the units finalise at unload
  std::printf("%s reached\n", argv[2]);
  std::fflush(stdout);
  return 0;
}
