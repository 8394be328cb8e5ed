// The native build of the module: libRivizIdorOvevo.so from dist/Shared, loaded with dlopen and
// used only through its exports, as the toolkit's loader does with the DLL on Windows.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "FontCacheApi.h"

namespace {

// dlsym returns null for a name the module does not export, and the cast keeps that null, so
// callers must check the result before calling through it. Nothing checks that Fn matches the
// exported function's real signature.
template <class Fn>
Fn Resolve(void* module, const char* name) {
  return reinterpret_cast<Fn>(dlsym(module, name));
}

// Context for the timer callback. Timer must be set before registration, because the callback
// reads its due ticks through it.
struct Counter {
  FcAnimTimer* Timer;
  int Calls = 0, Ticks = 0;
  static void Callback(void* self) {
    auto* c = static_cast<Counter*>(self);
    ++c->Calls;
    c->Ticks += c->Timer->Ops->TicksDue(c->Timer);
  }
};

// Each band touches only its own element, so different bands can run on different threads without
// a lock. A band number outside the vector makes at() throw instead of corrupting memory.
void Band(void* ctx, int32_t band, int32_t) { static_cast<std::vector<int>*>(ctx)->at(band) += 1; }

TEST(FontCacheSharedObject, ExportsServeFontsPoolAndTimer) {
  const std::string path = std::string(VP_SHARED_DIST_DIR) + "/libRivizIdorOvevo.so";
  // RTLD_NOW resolves the module's undefined functions here, so a missing one fails at load and
  // not at a later call.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto acquireFont = Resolve<FcAcquireFontFn>(module, "FontCache_AcquireFont");
  auto acquireBank = Resolve<FcAcquireThreadBankFn>(module, "AcquireSharedThreadBank");
  auto acquireTimer = Resolve<FcAcquireAnimTimerFn>(module, "AcquireSharedAnimTimer");
  ASSERT_NE(acquireFont, nullptr);
  ASSERT_NE(acquireBank, nullptr);
  ASSERT_NE(acquireTimer, nullptr);
  EXPECT_NE(Resolve<FcCleanUpFn>(module, "FontCache_CleanUp"), nullptr);
  EXPECT_NE(Resolve<FcGetStatsFn>(module, "FontCache_GetStats"), nullptr);
  // Nothing of the engine leaks out besides the exports.
  EXPECT_EQ(dlsym(module, "_ZN9fontcache11AcquireFontEPKcPK10FcFontDesc"), nullptr);

  FcFontDesc d{0, 14, 1, 0, 0, 0, 1, FC_FILTER_DEFAULT, FC_HINTING_DEFAULT, 0};
  FcFont* font = acquireFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", &d);
  ASSERT_NE(font, nullptr);
  std::vector<uint32_t> px(80 * 24, 0);
  const char16_t text[] = u"Shared";
  FcTextCommand c{};
  c.Pixels = reinterpret_cast<uint8_t*>(px.data());
  c.Stride = 80 * 4;
  c.ClipWidth = c.BitmapWidth = 80;
  c.ClipHeight = c.BitmapHeight = 24;
  c.Right = 80;
  c.Bottom = 24;
  c.Text = reinterpret_cast<const uint16_t*>(text);
  c.Color = 0xFFFFFF;
  c.Alpha = 256;
  c.Flags = FC_TF_VCENTER;
  c.YSpacing = 1;
  c.MaxXSpacing = 8;
  EXPECT_EQ(font->Ops->Execute(font, &c), 1);
  int inked = 0;
  // The buffer starts as zeros, so a pixel with a non-zero top byte can only come from Execute.
  for (uint32_t p : px) inked += (p >> 24) != 0;
  EXPECT_GT(inked, 40);
  font->Ops->Free(font);

  FcThreadBank* bank = acquireBank(1);
  FcJob* job = bank->Ops->CreateJob(bank);
  // One counter for each worker; the vector's size is also the number of bands asked of Run and
  // the value it must return.
  std::vector<int> runs(bank->Ops->WorkerCount(bank), 0);
  EXPECT_EQ(job->Ops->Run(job, &Band, &runs, int32_t(runs.size())), int32_t(runs.size()));
  // A skipped band would leave 0 and a repeated one 2, so the comparison proves that each ran
  // exactly once.
  EXPECT_EQ(runs, std::vector<int>(runs.size(), 1));
  job->Ops->Release(job);
  bank->Ops->Release(bank);

  FcAnimTimer* timer = acquireTimer();
  timer->Ops->SetInterval(timer, 2);
  Counter counter{timer};
  EXPECT_EQ(timer->Ops->RegisterAnim(timer, &Counter::Callback, &counter), 1);
  // Nine milliseconds hold four whole intervals of 2 ms. The sleep may last longer, so the tick
  // check below is a lower bound.
  std::this_thread::sleep_for(std::chrono::milliseconds(9));
  // Several intervals have passed, yet one Pump makes a single callback; the missed time shows in
  // TicksDue instead.
  EXPECT_EQ(timer->Ops->Pump(timer), 1);
  EXPECT_EQ(counter.Calls, 1);
  EXPECT_GE(counter.Ticks, 4);
  timer->Ops->Release(timer);
  // Font, job, bank and timer are all released before this, since their Ops functions are reached
  // through the module being unloaded.
  dlclose(module);
}

}  // namespace
