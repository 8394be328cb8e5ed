// A seeded random run of the protocol on the real VelvoPlug.dll: 100,000 calls with any IDs,
// flags and values (the extremes included), short and empty states, and renders of NaN,
// infinities and denormals. Nothing may crash, and afterwards a sane setting renders as expected.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "MemoryStream.h"
#include "PlugHost.h"

namespace {

using vphost::PlugInstance;

// Logged by the test and fixed, so the same build draws the same sequence of calls again.
constexpr uint32_t kSeed = 20261222;
constexpr int kCalls = 100000;
// Bounds Frames() and sizes both render buffers, so no random render runs past either one.
constexpr int32_t kMaxFrames = 8192;

class Chooser {
 public:
  explicit Chooser(uint32_t seed) : rng_(seed) {}
  // Both ends of the distribution are inclusive, hence n - 1. n must be at least 1, as 0 would
  // wrap to the full 32-bit range.
  uint32_t Below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }
  int32_t AnyInt() { return int32_t(rng_()); }
  // Mostly the interesting numbers, sometimes anything.
  int32_t Value() {
    static const int32_t kEdges[] = {0,      1,      -1,     2,      -128,  128,       129,       256,
                                     320,    321,    32768,  65536,  65537, INT32_MIN, INT32_MAX, INT32_MIN + 1};
    // Below(3) is nonzero two times in three, so about two thirds of the values come from the
    // table.
    return Below(3) ? kEdges[Below(std::size(kEdges))] : AnyInt();
  }
  // Picks one of four size classes first, so empty and very short blocks stay frequent beside long
  // ones.
  int32_t Frames() {
    switch (Below(4)) {
      case 0: return int32_t(Below(4));
      case 1: return int32_t(Below(64));
      case 2: return int32_t(Below(1024));
      default: return int32_t(Below(kMaxFrames + 1));
    }
  }

 private:
  std::mt19937 rng_;
};

// Samples a render may meet: ordinary values and every kind of special float.
std::vector<float> NastyPool(Chooser& choose, size_t count) {
  // 1e-38f is a denormal too: the smallest normal float is about 1.18e-38.
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                            INFINITY, -INFINITY, std::numeric_limits<float>::denorm_min(), -1e-42f, 1e-38f,
                            std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 0.0f, -0.0f, 1.0f};
  std::vector<float> pool(count);
  for (float& s : pool) {
    if (choose.Below(4) == 0) {
      s = specials[choose.Below(std::size(specials))];
    } else {
      // Steps of one millionth from -1 to 1: a draw of 1500000 gives 0.5.
      s = float(int32_t(choose.Below(2000001)) - 1000000) * 1e-6f;
    }
  }
  return pool;
}

// One instance lives through the whole run, so whatever a call leaves behind meets all later ones.
// Results inside the loop go unchecked; the settled render at the end shows whether the instance
// still works.
TEST(PlugRandomProtocol, SurvivesAnyCallsAndRecovers) {
  vphost::PlugLibrary library;
  std::string error;
  ASSERT_TRUE(library.Load(VP_PLUGIN_PATH, error)) << error;
  vphost::HostObject host;
  host.SetRecording(false);
  auto plug = PlugInstance::Create(library.Entry(), host, 77);
  ASSERT_NE(plug, nullptr);

  std::cout << "seed " << kSeed << "\n";
  Chooser choose(kSeed);
  const std::vector<float> pool = NastyPool(choose, size_t(kMaxFrames) * 8);
  std::vector<float> out(size_t(kMaxFrames) * 2);
  std::vector<char> name(1024);
  for (int call = 0; call < kCalls; ++call) {
    // Out of eight draws, two send messages, two access parameters, one transfers state, one asks
    // for names and sends an event, and two render.
    switch (choose.Below(8)) {
      case 0:
      case 1: {
        // pmShowEditor (0) takes a window and pmEditorPreview (35) a pointer: no garbage for those.
        int32_t id;
        do {
          id = choose.Below(2) ? int32_t(choose.Below(120)) : choose.AnyInt();
        } while (id == pmShowEditor || id == pmEditorPreview);
        plug->HandleMessage(id, choose.Value(), choose.Value());
        break;
      }
      case 2:
      case 3: {
        int32_t flags = choose.Below(2) ? int32_t(choose.Below(64)) : choose.AnyInt();
        // Indices 0 and 1 are the parameters; 2 is the first one out of range.
        plug->AccessParameter(choose.Below(3) ? int32_t(choose.Below(3)) : choose.Value(), choose.Value(), flags);
        break;
      }
      case 4: {
        // A full state is 8 bytes, so lengths 0 to 16 cover empty, short, exact and overlong ones.
        std::vector<uint8_t> bytes(choose.Below(17));
        for (uint8_t& b : bytes) b = uint8_t(choose.Below(256));
        if (choose.Below(2)) {
          plug->SaveState();
        } else {
          plug->LoadState(bytes);
        }
        break;
      }
      case 5: {
        plug->QueryName(choose.Below(2) ? int32_t(choose.Below(3)) : choose.Value(),
                        choose.Below(2) ? int32_t(choose.Below(4)) : choose.Value(), choose.Value(), name.data());
        plug->HandleEvent(choose.Value(), choose.Value(), choose.Value());
        break;
      }
      default: {
        const int32_t frames = choose.Frames();
        // The start is drawn in frames and doubled, so it falls on a left sample. With 32768
        // frames in the pool and a block of 8192, the last start is 24575 and the read ends within
        // the pool.
        const float* source = pool.data() + choose.Below(uint32_t(pool.size() / 2 - size_t(frames))) * 2;
        if (choose.Below(2)) {
          // In-place rendering needs a copy because the pool is shared by all renders. A stereo
          // frame is 8 bytes.
          std::memcpy(out.data(), source, size_t(frames) * 8);
          plug->RenderEffect(out.data(), out.data(), frames);
        } else {
          plug->RenderEffect(source, out.data(), frames);
        }
        if (choose.Below(16) == 0) vphost::PumpMessages();
        break;
      }
    }
  }

  // A sane setting after all that: balance full left, unity volume, ramps dropped.
  plug->HandleMessage(pmSampleRate, 0, 44100);
  EXPECT_EQ(plug->AccessParameter(0, -128, pfSet | pfUpdateEditor), -128);
  EXPECT_EQ(plug->AccessParameter(1, 256, pfSet | pfUpdateEditor), 256);
  // Must follow the two sets: without it the next block would ramp towards the new gains and miss
  // the settled values below.
  plug->HandleMessage(pmReset, 0, 0);
  // Two little-endian 32-bit integers: -128 is 80 FF FF FF and 256 is 00 01 00 00.
  EXPECT_EQ(plug->SaveState(), (std::vector<uint8_t>{0x80, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0, 0}));
  std::vector<float> input(1024);
  for (size_t i = 0; i < input.size(); ++i) input[i] = float(std::sin(double(i) * 0.37)) * 0.5f;
  std::vector<float> rendered(input.size());
  plug->RenderEffect(input.data(), rendered.data(), int32_t(input.size() / 2));
  for (size_t f = 0; f < input.size() / 2; ++f) {
    ASSERT_TRUE(std::isfinite(rendered[2 * f])) << f;
    // Full left sums both channels into the left at 0.70711 and leaves the right silent.
    ASSERT_NEAR(rendered[2 * f], 0.70711f * (input[2 * f] + input[2 * f + 1]), 1e-5f) << f;
    ASSERT_EQ(rendered[2 * f + 1], 0.0f) << f;
  }
  // The Balance example frame: (0.5, 0.25) becomes (0.53033, 0).
  float frame[2] = {0.5f, 0.25f};
  plug->RenderEffect(frame, frame, 1);
  EXPECT_NEAR(frame[0], 0.53033f, 1e-5f);
  EXPECT_EQ(frame[1], 0.0f);
}

}  // namespace
