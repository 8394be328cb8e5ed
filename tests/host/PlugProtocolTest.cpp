// The plug-in's side of the host protocol, driven through raw slots on the real VelvoPlug.dll:
// construction calls, the fields a host reads, names, messages, the unknown slots, state,
// independence of instances and clean teardown.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "MemoryStream.h"
#include "PlugHost.h"
#include "ProcessResourcesWin32.h"

namespace {

using vphost::HostCall;
using vphost::HostCallKind;
using vphost::HostObject;
using vphost::PlugInstance;
using vphost::PlugLibrary;

constexpr int32_t kTag = 0x1234ABCD;

class PlugProtocol : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    library_ = new PlugLibrary;
    std::string error;
    ASSERT_TRUE(library_->Load(VP_PLUGIN_PATH, error)) << error;
  }
  static void TearDownTestSuite() {
    delete library_;
    library_ = nullptr;
  }

  std::unique_ptr<PlugInstance> Create(int32_t tag = kTag) {
    std::unique_ptr<PlugInstance> plug = PlugInstance::Create(library_->Entry(), host_, tag);
    EXPECT_NE(plug, nullptr);
    return plug;
  }

  std::vector<int32_t> DispatchIds() const {
    std::vector<int32_t> ids;
    for (const HostCall& call : host_.Calls())
      if (call.Kind == HostCallKind::Dispatch) ids.push_back(call.ID);
    return ids;
  }

  static PlugLibrary* library_;
  HostObject host_;
};
PlugLibrary* PlugProtocol::library_ = nullptr;

TEST_F(PlugProtocol, ConstructionAsksTheHostInOrder) {
  auto plug = Create();
  const std::vector<HostCall>& calls = host_.Calls();
  ASSERT_FALSE(calls.empty());
  for (const HostCall& call : calls) EXPECT_EQ(call.Tag, kTag) << "message " << call.ID;
  EXPECT_EQ(calls.front().Kind, HostCallKind::Dispatch);
  EXPECT_EQ(calls.front().ID, hmConstructing);
  EXPECT_EQ(calls.back().Kind, HostCallKind::Dispatch);
  EXPECT_EQ(calls.back().ID, hmConstructed);
  EXPECT_EQ(calls.back().Index, 0);
  EXPECT_EQ(calls.back().Value, 1);
  // Progress texts may come in between; the questions come in this order, each once.
  std::vector<int32_t> asked;
  for (int32_t id : DispatchIds())
    if (id == hmConstructing || id == hmGetMainWindow || id == hmGetPathManager || id == hmQueryString ||
        id == hmConstructed)
      asked.push_back(id);
  EXPECT_EQ(asked, (std::vector<int32_t>{hmConstructing, hmGetMainWindow, hmGetPathManager, hmQueryString, hmConstructed}));
  // A host change is never echoed: construction sends no ParameterChanged.
  for (const HostCall& call : calls) EXPECT_NE(call.Kind, HostCallKind::ParameterChanged);
}

TEST_F(PlugProtocol, FieldsTheHostReads) {
  auto plug = Create();
  EXPECT_EQ(plug->HostTagField(), kTag);
  EXPECT_EQ(plug->HostField(), host_.Raw());
  EXPECT_EQ(plug->EditorHandle(), 0u);  // no editor shown
  const PlugInfo* info = plug->Info();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Version, 1);
  EXPECT_STREQ(info->LongName, "Velvo Poise");
  EXPECT_STREQ(info->ShortName, "Poise");
  EXPECT_EQ(info->Flags, 0x00400000);
  EXPECT_EQ(info->NumParams, 2);
  for (uint32_t word : info->Further) EXPECT_EQ(word, 0u);
  // Another tag is stored as given, and the record is one shared instance.
  auto other = Create(-7);
  EXPECT_EQ(other->HostTagField(), -7);
  EXPECT_EQ(other->Info(), info);
}

TEST_F(PlugProtocol, QueryNameWritesOnlyParameterNames) {
  auto plug = Create();
  const struct {
    int32_t Section, Index;
    const char* Name;  // nullptr: the buffer stays as it was
  } cases[] = {
      {0, 0, "^b^aBalance"}, {0, 1, "^b^aVolume"}, {1, 0, nullptr},       {1, 1, nullptr},
      {0, 2, nullptr},       {0, -1, nullptr},     {-1, 0, nullptr},       {0, INT32_MAX, nullptr},
  };
  for (const auto& c : cases) {
    char buffer[64];
    std::memset(buffer, 0x5A, sizeof buffer);
    plug->QueryName(c.Section, c.Index, 0, buffer);
    size_t written = c.Name ? std::strlen(c.Name) + 1 : 0;
    if (c.Name) {
      EXPECT_STREQ(buffer, c.Name);
    }
    for (size_t i = written; i < sizeof buffer; ++i)
      ASSERT_EQ(buffer[i], 0x5A) << "section " << c.Section << " index " << c.Index << " byte " << i;
  }
}

TEST_F(PlugProtocol, UnknownMessagesAndEventsGiveZeroAndChangeNothing) {
  auto plug = Create();
  plug->AccessParameter(0, -40, pfSet);
  plug->AccessParameter(1, 200, pfSet);
  const std::vector<uint8_t> state = plug->SaveState();
  for (int32_t id : {1, 3, 5, 6, 20, 22, 24, 34, 36, 59, 100, 1000, -1, INT32_MIN, INT32_MAX}) {
    for (intptr_t value : {intptr_t(0), intptr_t(1), intptr_t(-1), intptr_t(0x7FFFFFFF)})
      EXPECT_EQ(plug->HandleMessage(id, 7, value), 0) << "message " << id;
  }
  for (int32_t id : {0, 1, 2, 99, -5}) EXPECT_EQ(plug->HandleEvent(id, 12345, 0xFF), 0) << "event " << id;
  plug->Notify();
  EXPECT_EQ(plug->AccessParameter(0, 0, pfGet), -40);
  EXPECT_EQ(plug->AccessParameter(1, 0, pfGet), 200);
  EXPECT_EQ(plug->SaveState(), state);
  // Listed messages with plain values also answer 0.
  EXPECT_EQ(plug->HandleMessage(pmSampleRate, 0, 48000), 0);
  EXPECT_EQ(plug->HandleMessage(pmReset, 0, 0), 0);
  EXPECT_EQ(plug->HandleMessage(pmRefreshInterval, 0, 30), 0);
  EXPECT_EQ(plug->HandleMessage(pmMenuNavigate, 10, 1), 0);  // no popup menu is open
}

struct SlotCall {
  int32_t Result;
  uint32_t EspBefore;
  uint32_t EspAfter;
};

// Calls a slot with only the object pointer pushed and records the stack pointer around the call;
// the stack is restored afterwards whatever the callee popped, so a wrong convention shows as a
// difference instead of corrupting this frame.
SlotCall CallBareSlot(void* object, int32_t(VP_STDCALL* slot)(void*)) {
  SlotCall r;
  asm volatile(
      "movl %%esp, %%esi\n\t"
      "pushl %[obj]\n\t"
      "call *%[fn]\n\t"
      "movl %%esp, %%edi\n\t"
      "movl %%esi, %%esp\n\t"
      : "=a"(r.Result), "=&S"(r.EspBefore), "=&D"(r.EspAfter)
      : [obj] "r"(object), [fn] "r"(slot)
      : "ecx", "edx", "memory", "cc");
  return r;
}

TEST_F(PlugProtocol, FurtherSlotsReturnZeroAndPopOnlyTheObject) {
  auto plug = Create();
  for (int slot = 8; slot < 20; ++slot) {
    SlotCall r = CallBareSlot(plug->Object(), plug->Table()->Further[slot - 8]);
    EXPECT_EQ(r.Result, 0) << "slot " << slot;
    EXPECT_EQ(r.EspAfter, r.EspBefore) << "slot " << slot;
  }
  EXPECT_EQ(plug->AccessParameter(1, 0, pfGet), 256);  // still a working instance
}

TEST_F(PlugProtocol, StateRoundTripThroughAMemoryStream) {
  auto plug = Create();
  EXPECT_EQ(plug->SaveState(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 1, 0, 0}));
  plug->AccessParameter(0, -100, pfSet);
  plug->AccessParameter(1, 300, pfSet);
  const std::vector<uint8_t> saved = plug->SaveState();
  EXPECT_EQ(saved, (std::vector<uint8_t>{0x9C, 0xFF, 0xFF, 0xFF, 0x2C, 0x01, 0, 0}));
  plug->AccessParameter(0, 5, pfSet);
  plug->AccessParameter(1, 6, pfSet);
  vphost::MemoryStream stream(saved);
  plug->TransferState(&stream, 0);
  EXPECT_EQ(stream.Position(), 8u);
  EXPECT_EQ(plug->AccessParameter(0, 0, pfGet), -100);
  EXPECT_EQ(plug->AccessParameter(1, 0, pfGet), 300);
  // A short stream sets only what it delivers.
  plug->LoadState({0x10, 0, 0, 0});
  EXPECT_EQ(plug->AccessParameter(0, 0, pfGet), 16);
  EXPECT_EQ(plug->AccessParameter(1, 0, pfGet), 300);
  plug->LoadState({});
  EXPECT_EQ(plug->SaveState(), (std::vector<uint8_t>{0x10, 0, 0, 0, 0x2C, 0x01, 0, 0}));
}

std::vector<float> RenderSettled(PlugInstance& plug, const std::vector<float>& input) {
  plug.HandleMessage(pmSampleRate, 0, 44100);
  plug.HandleMessage(pmReset, 0, 0);
  std::vector<float> out(input.size());
  plug.RenderEffect(input.data(), out.data(), int32_t(input.size() / 2));
  return out;
}

TEST_F(PlugProtocol, TwoInstancesAreIndependent) {
  auto a = Create(1);
  auto b = Create(2);
  a->AccessParameter(0, -128, pfSet);
  EXPECT_EQ(b->AccessParameter(0, 0, pfGet), 0);
  b->AccessParameter(1, 0, pfSet);
  EXPECT_EQ(a->AccessParameter(1, 0, pfGet), 256);
  EXPECT_NE(a->SaveState(), b->SaveState());

  const std::vector<float> input = {0.5f, 0.25f, -0.5f, 1.0f, 0.125f, -0.25f, 0.0f, 0.75f};
  std::vector<float> outA = RenderSettled(*a, input);
  std::vector<float> outB = RenderSettled(*b, input);
  for (size_t f = 0; f < input.size() / 2; ++f) {
    EXPECT_NEAR(outA[2 * f], 0.70711f * (input[2 * f] + input[2 * f + 1]), 1e-5f) << f;
    EXPECT_EQ(outA[2 * f + 1], 0.0f) << f;
    EXPECT_EQ(outB[2 * f], 0.0f) << f;  // volume 0
    EXPECT_EQ(outB[2 * f + 1], 0.0f) << f;
  }
  // Loading one's state into the other makes them agree, and leaves the first alone.
  b->LoadState(a->SaveState());
  EXPECT_EQ(b->AccessParameter(0, 0, pfGet), -128);
  EXPECT_EQ(b->AccessParameter(1, 0, pfGet), 256);
  EXPECT_EQ(RenderSettled(*b, input), RenderSettled(*a, input));
  // Each instance reports with its own tag.
  a.reset();
  host_.ClearCalls();
  b->HandleMessage(pmReset, 0, 0);
  vphost::PumpMessages();
  for (const HostCall& call : host_.Calls()) EXPECT_NE(call.Tag, 1);
}

TEST_F(PlugProtocol, FirstBlockRampsUpFromSilence) {
  auto plug = Create();
  plug->HandleMessage(pmSampleRate, 0, 44100);
  std::vector<float> block(512, 1.0f);
  plug->RenderEffect(block.data(), block.data(), 256);
  for (int k = 0; k < 256; ++k) {
    ASSERT_NEAR(block[2 * k], k / 256.0f, 1e-6f) << k;
    ASSERT_NEAR(block[2 * k + 1], k / 256.0f, 1e-6f) << k;
  }
  // The first block ended on the target: the next one is flat at the settled (unity) gain.
  std::vector<float> next(512, 1.0f);
  plug->RenderEffect(next.data(), next.data(), 256);
  for (int i = 0; i < 512; ++i) {
    ASSERT_EQ(next[i], next[0]) << "sample " << i;
    ASSERT_NEAR(next[i], 1.0f, 2.5e-7f) << "sample " << i;
  }
}

TEST_F(PlugProtocol, CreateDestroyCyclesLeaveNothingBehind) {
  host_.SetRecording(false);
  auto cycle = [&] {
    auto plug = Create();
    plug->HandleMessage(pmSampleRate, 0, 48000);
    plug->AccessParameter(0, 17, pfSet | pfUpdateEditor);
    plug->SaveState();
    plug.reset();
    vphost::PumpMessages();
  };
  cycle();  // the first instance may set up what the process keeps for all of them
  const vptest::TProcessResources before = vptest::ProcessResources();
  std::cout << "after the first cycle: " << before << "\n";
  EXPECT_GT(before.Handles, 0u) << "no handle count to compare";
  EXPECT_GT(before.Windows, 0) << "the host's own window is not counted";
  // Wine reports no GDI or USER object counts (both 0); the window count stands in for USER.
  for (int i = 0; i < 1000; ++i) cycle();
  const vptest::TProcessResources after = vptest::ProcessResources();
  EXPECT_EQ(after, before);
}

}  // namespace
