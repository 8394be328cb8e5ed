// The effect's host operations through the raw slots: names, parameters, state streams, the
// render and the effect's messages.
#include <gtest/gtest.h>
#include <objbase.h>
#include <objidl.h>

#include <cstring>
#include <vector>

#include "PlugFixture.h"

namespace {

// Gives each test one fresh plug-in with tag 9. The base TearDown destroys it while Host still
// exists, because gtest runs TearDown before the fixture's members go; the plug-in can therefore
// still call its host while it is being destroyed.
class TestPlugTest : public PlugFixture {
 protected:
  void SetUp() override {
    Plug = Create(Host, 9);
    ASSERT_NE(Plug, nullptr);
  }
  const TVelvoPlugTable& Slots() const { return SlotsOf(Plug); }
  int32_t Get(int32_t Index) { return Slots().AccessParameter(Plug, Index, 0, pfGet); }

  // A memory stream holding Bytes, positioned at its start.
  static IStream* StreamOf(const std::vector<uint8_t>& Bytes) {
    IStream* Stream = nullptr;
    // TRUE makes the stream own its memory block, so the caller's final Release frees both.
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &Stream), S_OK);
    if (!Bytes.empty()) Stream->Write(Bytes.data(), static_cast<ULONG>(Bytes.size()), nullptr);
    Rewind(Stream);
    return Stream;
  }
  static void Rewind(IStream* Stream) {
    LARGE_INTEGER Zero{};
    Stream->Seek(Zero, STREAM_SEEK_SET, nullptr);
  }
  // Returns at most 64 bytes and leaves the position behind the bytes read; a test that loads the
  // same stream afterwards has to rewind it first.
  static std::vector<uint8_t> ContentsOf(IStream* Stream) {
    Rewind(Stream);
    std::vector<uint8_t> Bytes(64);
    ULONG Read = 0;
    Stream->Read(Bytes.data(), static_cast<ULONG>(Bytes.size()), &Read);
    Bytes.resize(Read);
    return Bytes;
  }

  TRecordingHost Host;
  void* Plug = nullptr;
};

TEST_F(TestPlugTest, QueryNameWritesParameterNamesOnly) {
  const struct { int32_t Section, Index; const char* Expected; } Cases[] = {
      {0, 0, "^b^aBalance"}, {0, 1, "^b^aVolume"},
      {0, 2, nullptr}, {0, -1, nullptr}, {1, 0, nullptr}, {-1, 1, nullptr}, {7, 7, nullptr},
  };
  for (const auto& Case : Cases) {
    char Name[32];
    // The fill makes each byte that QueryName leaves alone recognisable, both behind a written
    // name and in the whole buffer when no name applies.
    std::memset(Name, '#', sizeof Name);
    Slots().QueryName(Plug, Case.Section, Case.Index, 0, Name);
    if (Case.Expected) {
      EXPECT_STREQ(Name, Case.Expected) << Case.Section << "/" << Case.Index;
      // For "^b^aBalance", 11 characters long, the zero is at index 11 and index 12 must still
      // hold the fill.
      EXPECT_EQ(Name[std::strlen(Case.Expected) + 1], '#');  // exactly the name and its zero
    } else {
      for (char C : Name) EXPECT_EQ(C, '#') << Case.Section << "/" << Case.Index;
    }
  }
  Slots().QueryName(Plug, 0, 0, 0, nullptr);  // no buffer: nothing to write
}

TEST_F(TestPlugTest, ParametersThroughTheSlot) {
  EXPECT_EQ(Get(0), 0);
  EXPECT_EQ(Get(1), 256);
  // Normalized values run up to 65536, which lands on the volume's maximum of 320; the converted
  // value is returned and, with pfSet, also stored.
  EXPECT_EQ(Slots().AccessParameter(Plug, 1, 65536, pfNormalized | pfSet), 320);
  EXPECT_EQ(Get(1), 320);
  // Without pfSet the call only converts: 49152 is three quarters of 65536, and three quarters of
  // the way from -128 to 128 is 64. The stored balance stays 0.
  EXPECT_EQ(Slots().AccessParameter(Plug, 0, 49152, pfNormalized), 64);
  EXPECT_EQ(Get(0), 0);
  // An index outside the two parameters hands the value back unchanged, whichever flags are given.
  EXPECT_EQ(Slots().AccessParameter(Plug, 5, 77, pfSet), 77);
  EXPECT_EQ(Slots().AccessParameter(Plug, -1, 78, pfSet | pfGet), 78);
  EXPECT_TRUE(Host.ParameterChanges.empty());  // host changes are not echoed back
}

TEST_F(TestPlugTest, StateRoundTripsThroughAStream) {
  IStream* Saved = StreamOf({});
  EXPECT_EQ(Slots().TransferState(Plug, Saved, 1), 0);
  // The state is two little-endian 32-bit integers, balance then volume: 0 and 256, the latter as
  // 00 01 00 00.
  EXPECT_EQ(ContentsOf(Saved), (std::vector<uint8_t>{0, 0, 0, 0, 0, 1, 0, 0}));

  Slots().AccessParameter(Plug, 0, -64, pfSet);
  Slots().AccessParameter(Plug, 1, 300, pfSet);
  IStream* Changed = StreamOf({});
  Slots().TransferState(Plug, Changed, 1);
  // Kept so that the later load can be shown to recompute the gains too, not just the parameter
  // values.
  const float ChangedTarget = AsTestPlug(Plug).Effect.TargetGain[2].load();

  Rewind(Saved);
  Slots().TransferState(Plug, Saved, 0);
  EXPECT_EQ(Get(0), 0);
  EXPECT_EQ(Get(1), 256);
  // 1.00000012f is the next float above 1, so this exact comparison pins down the rounding of the
  // gain calculation; a rearranged formula may fail here.
  EXPECT_EQ(AsTestPlug(Plug).Effect.TargetGain[0].load(), 1.00000012f);

  Rewind(Changed);
  Slots().TransferState(Plug, Changed, 0);
  EXPECT_EQ(Get(0), -64);
  EXPECT_EQ(Get(1), 300);
  EXPECT_EQ(AsTestPlug(Plug).Effect.TargetGain[2].load(), ChangedTarget);
  Saved->Release();
  Changed->Release();
}

TEST_F(TestPlugTest, ShortStreamsApplyOnlyWholeValues) {
  const std::vector<uint8_t> Full{0xC0, 0xFF, 0xFF, 0xFF, 0x40, 0x01, 0, 0};  // -64, 320
  for (size_t Count = 0; Count <= Full.size(); ++Count) {
    // Both values are set anew for each length, otherwise a value loaded from a longer stream
    // could not be told from one left by the previous pass.
    Slots().AccessParameter(Plug, 0, 10, pfSet);
    Slots().AccessParameter(Plug, 1, 20, pfSet);
    IStream* Stream = StreamOf(std::vector<uint8_t>(Full.begin(), Full.begin() + Count));
    Slots().TransferState(Plug, Stream, 0);
    // With 6 bytes, for example, the balance is complete and becomes -64, while the two left-over
    // bytes are dropped and the volume stays 20.
    EXPECT_EQ(Get(0), Count >= 4 ? -64 : 10) << Count;
    EXPECT_EQ(Get(1), Count >= 8 ? 320 : 20) << Count;
    Stream->Release();
  }
  // A null stream does nothing either way.
  Slots().AccessParameter(Plug, 0, 10, pfSet);
  EXPECT_EQ(Slots().TransferState(Plug, nullptr, 0), 0);
  EXPECT_EQ(Slots().TransferState(Plug, nullptr, 1), 0);
  EXPECT_EQ(Get(0), 10);
}

TEST_F(TestPlugTest, RenderAndResetThroughTheSlots) {
  std::vector<float> Frames(2 * 64, 1.0f);
  // Input and output are the same buffer, so this also covers rendering in place. The gain rises
  // by 0.01 a frame, reaching 0.63 at frame 63.
  Slots().RenderEffect(Plug, Frames.data(), Frames.data(), 64);
  EXPECT_NEAR(Frames[2 * 63], 0.63f, 1e-6f);  // rate-limited ramp from silence

  EXPECT_EQ(Slots().HandleMessage(Plug, pmReset, 0, 0), 0);
  Slots().AccessParameter(Plug, 0, -128, pfSet);
  // This second reset makes the new balance effective at once; without it the single frame below
  // would show a gain still on its ramp.
  EXPECT_EQ(Slots().HandleMessage(Plug, pmReset, 0, 0), 0);
  const float In[] = {0.5f, 0.25f};
  float Out[2] = {};
  Slots().RenderEffect(Plug, In, Out, 1);
  // At full left both inputs end up in the left output: (0.5 + 0.25) * 0.7071 = 0.53033, and the
  // right output is silent.
  EXPECT_NEAR(Out[0], 0.53033f, 1e-5f);
  EXPECT_EQ(Out[1], 0.0f);
  EXPECT_NEAR(AsTestPlug(Plug).Effect.Peak[0].load(), 0.53033f, 1e-5f);

  // An empty or negative frame count must not touch the null buffers, yet it still brings the peak
  // back to 0.
  Slots().RenderEffect(Plug, nullptr, nullptr, 0);
  Slots().RenderEffect(Plug, nullptr, nullptr, -8);
  EXPECT_EQ(AsTestPlug(Plug).Effect.Peak[0].load(), 0.0f);
}

// pmReset takes the targets of that moment; a later parameter change or loaded state ramps
// from there instead of jumping (frame k of a block of ones: 1 - 0.01 k at 44100 Hz).
TEST_F(TestPlugTest, ChangeAfterResetRampsFromTheResetGains) {
  const struct {
    const char* Name;
    bool LoadState;
  } Cases[] = {{"volume 0 through the slot", false}, {"state with volume 0 loaded", true}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The cases share one plug-in, so each begins by restoring full gain and resetting, which
    // makes 1.0 the start of the ramp.
    Slots().AccessParameter(Plug, 1, 256, pfSet);
    EXPECT_EQ(Slots().HandleMessage(Plug, pmReset, 0, 0), 0);
    if (Case.LoadState) {
      IStream* Stream = StreamOf({0, 0, 0, 0, 0, 0, 0, 0});
      Slots().TransferState(Plug, Stream, 0);
      Stream->Release();
      EXPECT_EQ(Get(1), 0);
    } else {
      Slots().AccessParameter(Plug, 1, 0, pfSet);
    }
    std::vector<float> Frames(2 * 64, 1.0f);
    Slots().RenderEffect(Plug, Frames.data(), Frames.data(), 64);
    // Frame 0 still has the gain of the reset and frame 63 is down to 0.37; a jump to the new
    // target would give 0 from the first frame.
    for (int k = 0; k < 64; ++k) ASSERT_NEAR(Frames[2 * k], 1.0f - 0.01f * k, 2e-6f) << "frame " << k;
  }
}

TEST_F(TestPlugTest, EditorMessagesOfTheHiddenEditor) {
  EXPECT_EQ(Slots().HandleMessage(Plug, pmShowEditor, 0, 0x777), 0);  // no window: nothing is shown
  EXPECT_EQ(AsTestPlug(Plug).EditorHandle, 0u);
  EXPECT_EQ(PlugHelper->ShownEditors.IndexOf(Plug), -1);
  EXPECT_EQ(Slots().HandleMessage(Plug, pmShowEditor, 0, 0), 0);
  EXPECT_EQ(Slots().HandleMessage(Plug, pmShowEditor, 0, 0), 0);  // hiding twice is harmless
  // A nonzero EditorHandle therefore does not mean that the editor is visible; membership in
  // ShownEditors tells that.
  EXPECT_TRUE(IsWindow(reinterpret_cast<HWND>(AsTestPlug(Plug).EditorHandle)));  // the panel, in the hidden form
  EXPECT_EQ(PlugHelper->ShownEditors.Count, 0);

  uint8_t Pixels[3 * 4 * 4];
  std::memset(Pixels, 0x5A, sizeof Pixels);
  PreviewRequest Request{Pixels, 4, 4, 0, 0, 0};
  // The hidden panel still answers a preview: its top-left corner.
  EXPECT_EQ(Slots().HandleMessage(Plug, pmEditorPreview, 0, reinterpret_cast<intptr_t>(&Request)), 0);
  EXPECT_EQ(Request.Width, 4);
  EXPECT_EQ(Request.Height, 4);
  EXPECT_TRUE(AsTestPlug(Plug).PreviewTaken);
  EXPECT_EQ(Slots().HandleMessage(Plug, pmMenuNavigate, 10, 1), 0);
  EXPECT_EQ(Slots().HandleMessage(Plug, pmRefreshInterval, 0, 0), 0);
}

}  // namespace
