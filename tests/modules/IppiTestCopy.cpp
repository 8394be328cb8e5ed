// Fills, copies, channel insertion/removal and bordered copies against per-pixel references on
// every region geometry (channel conversions with the SSE2 loops forced and with the best the
// processor has); nothing outside the destination region (or channel) may change.
#include <algorithm>
#include <cstring>
#include <functional>

#include "IppiTestSupport.h"
#include "IppsTestSupport.h"

namespace {

using ippitest::Geometries;
using ippitest::TGeometry;
using ippitest::TImage;

using TCopy = IppStatus(DOV_IPPAPI*)(const Ipp8u*, int, Ipp8u*, int, IppiSize);

// Reference must write DstChannels bytes to Expected. It gets the old destination pixel so that it
// can carry over channels the routine must leave alone.
struct TCopyCase {
  const char* Name;
  TCopy Routine;
  int SrcChannels, DstChannels;
  // Expected destination pixel from the source pixel and the destination pixel before the call.
  std::function<void(const uint8_t* Src, const uint8_t* Before, uint8_t* Expected)> Reference;
};

// Fits the managed copy, which takes an extra flag, to the TCopy signature so that it can share
// the table; the flag is 0 here and 1 in the next function.
IppStatus DOV_IPPAPI ManagedTemporal(const Ipp8u* S, int SS, Ipp8u* D, int DS, IppiSize R) {
  return dovipp::ippiCopyManaged_8u_C1R(S, SS, D, DS, R, 0);
}
IppStatus DOV_IPPAPI ManagedNonTemporal(const Ipp8u* S, int SS, Ipp8u* D, int DS, IppiSize R) {
  return dovipp::ippiCopyManaged_8u_C1R(S, SS, D, DS, R, 1);
}

// The table is built on the first call and then shared by the tests. References work on whole
// destination pixels, so the one for C1C4 puts the source byte at index 1 and keeps the other
// three.
const std::vector<TCopyCase>& CopyCases() {
  static const std::vector<TCopyCase> Cases = {
      {"C3", dovipp::ippiCopy_8u_C3R, 3, 3, [](const uint8_t* S, const uint8_t*, uint8_t* E) { std::memcpy(E, S, 3); }},
      {"C4", dovipp::ippiCopy_8u_C4R, 4, 4, [](const uint8_t* S, const uint8_t*, uint8_t* E) { std::memcpy(E, S, 4); }},
      {"C1C4", dovipp::ippiCopy_8u_C1C4R, 1, 4,
       [](const uint8_t* S, const uint8_t* B, uint8_t* E) { std::memcpy(E, B, 4), E[1] = S[0]; }},
      {"C3AC4", dovipp::ippiCopy_8u_C3AC4R, 3, 4,
       [](const uint8_t* S, const uint8_t* B, uint8_t* E) { std::memcpy(E, S, 3), E[3] = B[3]; }},
      {"AC4C3", dovipp::ippiCopy_8u_AC4C3R, 4, 3,
       [](const uint8_t* S, const uint8_t*, uint8_t* E) { std::memcpy(E, S, 3); }},
      {"Managed", ManagedTemporal, 1, 1, [](const uint8_t* S, const uint8_t*, uint8_t* E) { E[0] = S[0]; }},
      {"ManagedNonTemporal", ManagedNonTemporal, 1, 1,
       [](const uint8_t* S, const uint8_t*, uint8_t* E) { E[0] = S[0]; }},
  };
  return Cases;
}

class IppiCopyForms : public ippstest::FormTest {};
INSTANTIATE_TEST_SUITE_P(Forms, IppiCopyForms, testing::Values(ippstest::TForm::Baseline, ippstest::TForm::Best),
                         ippstest::FormName);

TEST_P(IppiCopyForms, EveryRoutineMatchesThePerPixelReference) {
  for (const auto& Case : CopyCases()) {
    for (const TGeometry& G : Geometries()) {
      SCOPED_TRACE(std::string(Case.Name) + " " + ippitest::GeometryName(G));
      TImage Src(G, Case.SrcChannels, 0, 3);
      // C1C4 writes channel 1: the destination pointer is that channel of the first pixel.
      TImage Dst(G.Width, G.Height, Case.DstChannels, G.PadBytes + 2, (G.HeadBytes + 1) % 4, 0, 4);
      const auto Before = Dst.Bytes();
      // Only the pointer passed to the routine is shifted. The comparison below starts at the
      // pixel's first byte, so it also proves that channels 0, 2 and 3 kept their values.
      const int ChannelOffset = Case.Routine == dovipp::ippiCopy_8u_C1C4R ? 1 : 0;
      ASSERT_EQ(ippStsNoErr, Case.Routine(Src.Data(), Src.Step, Dst.Data() + ChannelOffset, Dst.Step, Src.Size()));
      EXPECT_TRUE(Dst.OutsideUnchanged(Before));
      for (int Y = 0; Y < G.Height; ++Y)
        for (int X = 0; X < G.Width; ++X) {
          uint8_t Expected[4];
          Case.Reference(Src.At(X, Y), Dst.AtIn(Before, X, Y), Expected);
          // Expected is filled only up to DstChannels bytes; the rest is uninitialised and must
          // stay out of the comparison.
          ASSERT_EQ(0, std::memcmp(Expected, Dst.At(X, Y), size_t(Case.DstChannels))) << "pixel " << X << "," << Y;
        }
    }
  }
}

// Rows without padding on both sides are copied as one long row; in buffers of exactly the image's
// size, the address checker catches a vector step that reads or writes past the last pixel.
TEST_P(IppiCopyForms, UnpaddedImagesInExactlySizedBuffers) {
  for (const auto& Case : CopyCases())
    for (int Width : {1, 8, 11, 12, 19, 33})
      for (int Height : {1, 3}) {
        SCOPED_TRACE(std::string(Case.Name) + " " + std::to_string(Width) + "x" + std::to_string(Height));
        const size_t Pixels = size_t(Width) * Height;
        std::vector<uint8_t> Src(Pixels * Case.SrcChannels), Dst(Pixels * Case.DstChannels);
        // At the same index the two fills differ by 26 * K - 195, which is odd and so never 0
        // modulo 256. Where source and destination have the same layout, a byte that was not
        // copied therefore cannot match by chance.
        for (size_t K = 0; K < Src.size(); ++K) Src[K] = uint8_t(K * 37 + 5);
        for (size_t K = 0; K < Dst.size(); ++K) Dst[K] = uint8_t(K * 11 + 200);
        const std::vector<uint8_t> Before = Dst;
        const int ChannelOffset = Case.Routine == dovipp::ippiCopy_8u_C1C4R ? 1 : 0;
        // Both steps equal the row's byte length, which is what makes the image one unbroken run.
        ASSERT_EQ(ippStsNoErr, Case.Routine(Src.data(), Width * Case.SrcChannels, Dst.data() + ChannelOffset,
                                            Width * Case.DstChannels, {Width, Height}));
        for (size_t P = 0; P < Pixels; ++P) {
          uint8_t Expected[4];
          Case.Reference(&Src[P * Case.SrcChannels], &Before[P * Case.DstChannels], Expected);
          ASSERT_EQ(0, std::memcmp(Expected, &Dst[P * Case.DstChannels], size_t(Case.DstChannels))) << "pixel " << P;
        }
      }
}

// An image large enough for the streaming form of the managed copy (rows of odd length at an
// unaligned address, so each row has a head, streamed middle and tail): the bytes equal a plain
// copy and the padding between rows stays as it was.
TEST(IppiCopy, ManagedNonTemporalCopyOfALargeImageEqualsPlainCopy) {
  // Each row is followed by 4160 - 4099 = 61 bytes of padding, and the image takes about 34.5
  // million bytes. The 64 extra bytes in the buffers make room for the start offsets 3 and 5.
  const int Width = 4099, Height = 8300, Step = 4160;
  std::vector<uint8_t> Src(size_t(Step) * Height + 64), Dst(Src.size(), 0xEE);
  for (size_t K = 0; K < Src.size(); ++K) Src[K] = uint8_t(K * 2654435761u >> 13);
  // The offsets differ, so source and destination are not aligned alike, and the last argument of
  // 1 asks for the non-temporal copy.
  ASSERT_EQ(ippStsNoErr, dovipp::ippiCopyManaged_8u_C1R(Src.data() + 3, Step, Dst.data() + 5, Step, {Width, Height}, 1));
  for (int Y = 0; Y < Height; ++Y) {
    const uint8_t* S = Src.data() + 3 + size_t(Y) * Step;
    const uint8_t* D = Dst.data() + 5 + size_t(Y) * Step;
    ASSERT_EQ(0, std::memcmp(S, D, Width)) << "row " << Y;
    // The padding still holds the 0xEE fill only if no streamed block ran over the end of its row.
    if (Y + 1 < Height) ASSERT_TRUE(std::all_of(D + Width, D + Step, [](uint8_t B) { return B == 0xEE; })) << "row " << Y;
  }
  // The image starts at offset 5, so this is the byte just before its first pixel.
  EXPECT_EQ(Dst[4], 0xEE);
}

class IppiSetForms : public ippstest::FormTest {};
INSTANTIATE_TEST_SUITE_P(Forms, IppiSetForms, testing::Values(ippstest::TForm::Baseline, ippstest::TForm::Best),
                         ippstest::FormName);

TEST_P(IppiSetForms, SetFillsEveryPixelAndNothingElse) {
  // Three different bytes, so a fill that loses its place within the three-byte pixel, for example
  // where one block meets the next, shows at once.
  const Ipp8u Value[3] = {0x12, 0xFE, 0x80};
  std::vector<TGeometry> Shapes = Geometries();
  // 900 = 9 * 96 + 36, so the tail is 36 bytes.
  Shapes.push_back({100, 3, 0, 0});  // one long run of 900 bytes: whole 96-byte steps and a tail
  Shapes.push_back({64, 2, 5, 1});   // rows of 192 bytes: whole steps only
  // 349526 * 3 = 1048578, two bytes over 1 MiB; one pixel fewer would stay below it.
  Shapes.push_back({349526, 1, 0, 0});  // a row just over 1 MiB: filled block, copies, a part copy
  Shapes.push_back({400000, 2, 7, 3});  // two padded rows of 1.2 MB
  for (const TGeometry& G : Shapes) {
    SCOPED_TRACE(ippitest::GeometryName(G));
    TImage Dst(G, 3);
    const auto Before = Dst.Bytes();
    ASSERT_EQ(ippStsNoErr, dovipp::ippiSet_8u_C3R(Value, Dst.Data(), Dst.Step, Dst.Size()));
    EXPECT_TRUE(Dst.OutsideUnchanged(Before));
    for (int Y = 0; Y < G.Height; ++Y)
      for (int X = 0; X < G.Width; ++X) ASSERT_EQ(0, std::memcmp(Value, Dst.At(X, Y), 3)) << X << "," << Y;
  }
}

// Several calls carry two faults at once, and the expected code tells which check comes first: a
// null pointer wins over an empty size, and an empty size over a zero step.
TEST(IppiCopy, StatusCodesInPublishedOrder) {
  uint8_t Buffer[64] = {};
  const IppiSize Roi{2, 2};
  for (const auto& Case : CopyCases()) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(ippStsNullPtrErr, Case.Routine(nullptr, 16, Buffer, 16, {0, 0}));
    EXPECT_EQ(ippStsNullPtrErr, Case.Routine(Buffer, 16, nullptr, 16, Roi));
    EXPECT_EQ(ippStsSizeErr, Case.Routine(Buffer, 0, Buffer + 32, 16, {0, 2}));
    EXPECT_EQ(ippStsSizeErr, Case.Routine(Buffer, 16, Buffer + 32, 16, {2, -1}));
    EXPECT_EQ(ippStsStepErr, Case.Routine(Buffer, 0, Buffer + 32, 16, Roi));
    // A negative step is refused just like zero, so these routines cannot be used to walk an image
    // from the bottom up.
    EXPECT_EQ(ippStsStepErr, Case.Routine(Buffer, 16, Buffer + 32, -16, Roi));
  }
  const Ipp8u Value[3] = {};
  EXPECT_EQ(ippStsNullPtrErr, dovipp::ippiSet_8u_C3R(nullptr, Buffer, 16, Roi));
  EXPECT_EQ(ippStsSizeErr, dovipp::ippiSet_8u_C3R(Value, Buffer, 16, {0, 1}));
  EXPECT_EQ(ippStsStepErr, dovipp::ippiSet_8u_C3R(Value, Buffer, 0, Roi));
}

// Bordered copies: the source at (left, top) of the destination region, the rest constant or
// the nearest source edge pixel.
struct TBorderCase {
  IppiSize Src;
  // Only the top and left borders are given; the right and bottom ones are what remains of Dst.
  // For the last case below that is 60 - 17 - 33 = 10 columns and 12 - 2 - 7 = 3 rows.
  int Top, Left;
  IppiSize Dst;
};

const std::vector<TBorderCase>& BorderCases() {
  static const std::vector<TBorderCase> Cases = {
      {{1, 1}, 0, 0, {1, 1}}, {{1, 1}, 2, 3, {5, 4}}, {{4, 3}, 0, 0, {7, 5}},
      {{4, 3}, 1, 2, {6, 4}}, {{5, 2}, 3, 0, {5, 5}}, {{33, 7}, 2, 17, {60, 12}},
  };
  return Cases;
}

// Last is the highest valid index, not the count. With Last = 3, -2 gives 0, 5 gives 3 and 2 stays
// 2.
int ClampTo(int V, int Last) { return V < 0 ? 0 : (V > Last ? Last : V); }

TEST(IppiCopyBorder, ConstantAndReplicatedBordersMatchTheReference) {
  for (int Channels : {3, 4}) {
    for (bool Replicate : {false, true}) {
      for (const auto& Case : BorderCases()) {
        SCOPED_TRACE(std::to_string(Channels) + (Replicate ? " replicate " : " constant ") +
                     std::to_string(Case.Dst.width) + "x" + std::to_string(Case.Dst.height) + " at " +
                     std::to_string(Case.Left) + "," + std::to_string(Case.Top));
        TImage Src(Case.Src.width, Case.Src.height, Channels, 3, 1, 0, 7);
        TImage Dst(Case.Dst.width, Case.Dst.height, Channels, 5, 2, 0, 8);
        const auto Before = Dst.Bytes();
        // Four bytes serve both channel counts; with three channels the comparison below ignores
        // the last one.
        const Ipp8u Value[4] = {9, 200, 31, 77};
        IppStatus Status;
        if (Replicate)
          Status = Channels == 3 ? dovipp::ippiCopyReplicateBorder_8u_C3R(Src.Data(), Src.Step, Case.Src, Dst.Data(),
                                                                          Dst.Step, Case.Dst, Case.Top, Case.Left)
                                 : dovipp::ippiCopyReplicateBorder_8u_C4R(Src.Data(), Src.Step, Case.Src, Dst.Data(),
                                                                          Dst.Step, Case.Dst, Case.Top, Case.Left);
        else
          Status = Channels == 3 ? dovipp::ippiCopyConstBorder_8u_C3R(Src.Data(), Src.Step, Case.Src, Dst.Data(),
                                                                      Dst.Step, Case.Dst, Case.Top, Case.Left, Value)
                                 : dovipp::ippiCopyConstBorder_8u_C4R(Src.Data(), Src.Step, Case.Src, Dst.Data(),
                                                                      Dst.Step, Case.Dst, Case.Top, Case.Left, Value);
        ASSERT_EQ(ippStsNoErr, Status);
        EXPECT_TRUE(Dst.OutsideUnchanged(Before));
        for (int Y = 0; Y < Case.Dst.height; ++Y)
          for (int X = 0; X < Case.Dst.width; ++X) {
            // Destination coordinates moved into the source's frame; they are negative in the top
            // and left borders.
            const int SX = X - Case.Left, SY = Y - Case.Top;
            const bool Inside = SX >= 0 && SY >= 0 && SX < Case.Src.width && SY < Case.Src.height;
            // Clamping leaves inside coordinates as they are, so one expression serves both the
            // copied area and replicated borders. With Left 2 and Top 1, destination pixel (0,0)
            // maps to (-2,-1) and clamps to the source's corner (0,0). Value is expected only
            // outside the source in constant mode.
            const uint8_t* Expected =
                Inside || Replicate ? Src.At(ClampTo(SX, Case.Src.width - 1), ClampTo(SY, Case.Src.height - 1)) : Value;
            ASSERT_EQ(0, std::memcmp(Expected, Dst.At(X, Y), size_t(Channels))) << "pixel " << X << "," << Y;
          }
      }
    }
  }
}

TEST(IppiCopyBorder, RejectsDestinationsTooSmallForSourceAndBorders) {
  uint8_t Src[64] = {}, Dst[256] = {};
  const Ipp8u Value[4] = {};
  struct TBad {
    IppiSize Src;
    int Top, Left;
    IppiSize Dst;
    IppStatus Expected;
  };
  // The first two cases fail by one column or row: 1 + 2 = 3 does not fit in 2. The negative
  // borders would pass such a sum, as -1 + 2 fits in 3, so they need a check of their own. The
  // last two have an empty source and an empty destination.
  const TBad Cases[] = {
      {{2, 2}, 0, 1, {2, 2}, ippStsSizeErr},  {{2, 2}, 1, 0, {2, 2}, ippStsSizeErr},
      {{2, 2}, 0, 0, {1, 2}, ippStsSizeErr},  {{2, 2}, -1, 0, {3, 3}, ippStsSizeErr},
      {{2, 2}, 0, -1, {3, 3}, ippStsSizeErr}, {{0, 2}, 0, 0, {3, 3}, ippStsSizeErr},
      {{2, 2}, 0, 0, {3, 0}, ippStsSizeErr},
  };
  for (const TBad& C : Cases) {
    // One constant and one replicating routine, with different channel counts, go through the same
    // cases, so both must apply the same size rules.
    EXPECT_EQ(C.Expected, dovipp::ippiCopyConstBorder_8u_C3R(Src, 16, C.Src, Dst, 32, C.Dst, C.Top, C.Left, Value));
    EXPECT_EQ(C.Expected, dovipp::ippiCopyReplicateBorder_8u_C4R(Src, 16, C.Src, Dst, 32, C.Dst, C.Top, C.Left));
  }
  // The sizes and steps are valid here, so the missing border value alone must cause the error.
  EXPECT_EQ(ippStsNullPtrErr, dovipp::ippiCopyConstBorder_8u_C4R(Src, 16, {2, 2}, Dst, 32, {3, 3}, 0, 0, nullptr));
  EXPECT_EQ(ippStsNullPtrErr, dovipp::ippiCopyReplicateBorder_8u_C3R(nullptr, 16, {2, 2}, Dst, 32, {3, 3}, 0, 0));
  // The source step and then the destination step is bad, each with valid pointers and sizes, so
  // that neither of the earlier checks can hide the step error.
  EXPECT_EQ(ippStsStepErr, dovipp::ippiCopyReplicateBorder_8u_C3R(Src, 0, {2, 2}, Dst, 32, {3, 3}, 0, 0));
  EXPECT_EQ(ippStsStepErr, dovipp::ippiCopyConstBorder_8u_C3R(Src, 16, {2, 2}, Dst, -32, {3, 3}, 0, 0, Value));
  EXPECT_EQ(0, Dst[0]);
}

}  // namespace
