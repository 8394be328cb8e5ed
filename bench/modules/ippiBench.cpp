// Ratios of the image routines on images of 4 KiB, 64 KiB and 4 MiB: copies, fills and
// composition against memcpy of the same bytes, arithmetic, box filter and resize against the
// plain per-pixel loops of ippiBenchScalar.cpp, each pair timed in the same run.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "DovIppRoutines.h"
#include "ippiBenchScalar.h"

namespace {

using ippibench::TView;
using vpbench::Goal;

// A 4-channel-sized image with a margin of Margin pixels, viewable with 1, 3 or 4 channels.
struct TImage {
  // Initialisers run in member declaration order, so Step must stay declared before Storage, whose
  // size uses it. Width 32 with a margin of 1 gives a step of 34 * 4 = 136 bytes and 136 * 34 =
  // 4624 bytes in all.
  TImage(int Width, int Height, int Margin = 0)
      : Width(Width),
        Height(Height),
        Margin(Margin),
        Step((Width + 2 * Margin) * 4),
        Storage(size_t(Step) * (Height + 2 * Margin)) {
    // The product alone would repeat every 256 bytes. The shifted term adds 2 for each further
    // 256, which stretches the period to 32 KiB.
    for (size_t K = 0; K < Storage.size(); ++K) Storage[K] = uint8_t(K * 131 + (K >> 7));
  }
  // Skips the top margin rows and the left margin pixels, 136 + 4 = 140 bytes in the example
  // above, so that neighbours up to Margin pixels outside the picture still lie in Storage.
  uint8_t* Data() { return Storage.data() + size_t(Margin) * Step + size_t(Margin) * 4; }
  // Borrows Storage, so the view must not outlive the image. Step is that of 4-byte pixels, so
  // callers with packed 3-channel rows build their own view.
  TView View() { return {Data(), Step, Width, Height}; }
  IppiSize Size() const { return {Width, Height}; }
  int Width, Height, Margin, Step;
  std::vector<uint8_t> Storage;
};

// The shifts drop any remainder. The 3-channel runs are labelled with their own byte count: 128 x
// 128 pixels take 49152 bytes and print as 48KiB.
std::string Label(const char* Name, size_t Bytes) {
  const char* Unit = Bytes >= (1u << 20) ? "MiB" : "KiB";
  const size_t Value = Bytes >= (1u << 20) ? Bytes >> 20 : Bytes >> 10;
  return std::string(Name) + "/" + std::to_string(Value) + Unit;
}

// Against memcpy of the larger of the two images, between the same two buffers, timed
// alternately with the routine.
void VersusMemcpy(const char* Name, size_t Bytes, const std::function<void()>& Routine, double Target,
                  const uint8_t* From, uint8_t* To) {
  // The bound is called the way the routine is, through a std::function.
  const std::function<void()> Bound = [&] { std::memcpy(To, From, Bytes); };
  // Times.Ratio() is routine time over memcpy time, so a target of 1.05 allows the routine five
  // percent more than the copy.
  const vpbench::TPairSeconds Times = vpbench::SteadyPair(Routine, Bound);
  vpbench::Report(Label(Name, Bytes) + " vs memcpy", Times.Ratio(), Goal::AtMost, Target);
}

// A fill against memset of the same bytes of the same image.
void VersusMemset(const char* Name, size_t Bytes, const std::function<void()>& Routine, double Target, uint8_t* To) {
  const std::function<void()> Bound = [&] { std::memset(To, 0x5A, Bytes); };
  const vpbench::TPairSeconds Times = vpbench::SteadyPair(Routine, Bound);
  vpbench::Report(Label(Name, Bytes) + " vs memset", Times.Ratio(), Goal::AtMost, Target);
}

// Speed-up over the plain per-pixel loop.
void VersusScalar(const char* Name, size_t Bytes, const std::function<void()>& Routine,
                  const std::function<void()>& Scalar, double Target) {
  // Here the quotient is turned round, scalar time over routine time, so larger is better and the
  // target is a lower limit.
  vpbench::Report(Label(Name, Bytes) + " speed-up vs scalar", vpbench::SteadyPair(Routine, Scalar).SpeedUp(),
                  Goal::AtLeast, Target);
}

// Runs every pair for one image size. The three sizes that main passes give whole sides: 4096 / 4
// = 1024 pixels make 32, and the other two make 128 and 1024.
void RunSize(size_t Bytes) {
  using namespace dovipp;
  // Square 4-channel images of the given size; 3-channel views use the same pixel count.
  const int Side = int(std::sqrt(double(Bytes) / 4));
  // A and B are only read below, while D is the shared destination. The in-place routines start
  // from whatever the preceding runs left in D.
  TImage A(Side, Side), B(Side, Side), D(Side, Side);
  const IppiSize Roi = A.Size();
  const size_t Bytes4 = size_t(Side) * Side * 4, Bytes3 = size_t(Side) * Side * 3;
  const Ipp8u Value[4] = {3, 250, 17, 90};
  // Rows are packed without padding for each channel count. Step3 and Step1 are shorter than
  // Step4, so those layouts fit in the same buffers.
  const int Step3 = Side * 3, Step4 = A.Step, Step1 = Side;

  VersusMemcpy(
      "ippiCopy_8u_C4R", Bytes4, [&] { ippiCopy_8u_C4R(A.Data(), Step4, D.Data(), Step4, Roi); }, 1.05, A.Data(),
      D.Data());
  VersusMemcpy(
      "ippiCopy_8u_C3R", Bytes3, [&] { ippiCopy_8u_C3R(A.Data(), Step3, D.Data(), Step3, Roi); }, 1.05, A.Data(),
      D.Data());
  VersusMemcpy(
      "ippiCopy_8u_C3AC4R", Bytes4, [&] { ippiCopy_8u_C3AC4R(A.Data(), Step3, D.Data(), Step4, Roi); }, 1.5, A.Data(),
      D.Data());
  VersusMemcpy(
      "ippiCopy_8u_AC4C3R", Bytes4, [&] { ippiCopy_8u_AC4C3R(A.Data(), Step4, D.Data(), Step3, Roi); }, 1.5, A.Data(),
      D.Data());
  // The destination starts at byte 3, so the single channel lands in the fourth byte of each
  // pixel. The last write is at offset Side * Side * 4 - 1, the final byte of D.
  VersusMemcpy(
      "ippiCopy_8u_C1C4R", Bytes4, [&] { ippiCopy_8u_C1C4R(A.Data(), Step1, D.Data() + 3, Step4, Roi); }, 1.5, A.Data(),
      D.Data());
  // The width counts one-channel pixels, hence Side * 4 to cover the full bytes of a 4-channel
  // row. This run and the next differ only in the last argument.
  VersusMemcpy(
      "ippiCopyManaged_8u_C1R", Bytes4,
      [&] {
        ippiCopyManaged_8u_C1R(A.Data(), Step4, D.Data(), Step4, {Side * 4, Side}, 0);
      },
      1.05, A.Data(), D.Data());
  VersusMemcpy(
      "ippiCopyManaged_8u_C1R/nontemporal", Bytes4,
      [&] {
        ippiCopyManaged_8u_C1R(A.Data(), Step4, D.Data(), Step4, {Side * 4, Side}, 1);
      },
      1.05, A.Data(), D.Data());
  VersusMemset(
      "ippiSet_8u_C3R", Bytes3, [&] { ippiSet_8u_C3R(Value, D.Data(), Step3, Roi); }, 1.05, D.Data());
  VersusMemcpy(
      "ippiAlphaCompC_8u_C4R/over", Bytes4,
      [&] { ippiAlphaCompC_8u_C4R(A.Data(), Step4, 100, B.Data(), Step4, 200, D.Data(), Step4, Roi, ippAlphaOver); },
      1.5, A.Data(), D.Data());
  VersusMemcpy(
      "ippiAlphaCompC_8u_C3R/overpremul", Bytes3,
      [&] {
        ippiAlphaCompC_8u_C3R(A.Data(), Step3, 100, B.Data(), Step3, 200, D.Data(), Step3, Roi, ippAlphaOverPremul);
      },
      1.5, A.Data(), D.Data());
  // Works in place, so repeated calls within a sample premultiply D again. The memcpy bound writes
  // A's bytes back into D between the samples.
  VersusMemcpy(
      "ippiAlphaPremul_8u_AC4IR", Bytes4, [&] { ippiAlphaPremul_8u_AC4IR(D.Data(), Step4, Roi); }, 1.5, A.Data(),
      D.Data());

  VersusScalar(
      "ippiCopy_8u_C3AC4R", Bytes4, [&] { ippiCopy_8u_C3AC4R(A.Data(), Step3, D.Data(), Step4, Roi); },
      [&] {
        ippibench::ScalarCopyC3AC4({A.Data(), Step3, Side, Side}, D.View());
      },
      1.0);
  VersusScalar(
      "ippiAlphaCompC_8u_C4R/over", Bytes4,
      [&] { ippiAlphaCompC_8u_C4R(A.Data(), Step4, 100, B.Data(), Step4, 200, D.Data(), Step4, Roi, ippAlphaOver); },
      [&] { ippibench::ScalarAlphaOverC4(A.View(), 100, B.View(), 200, D.View()); }, 2.0);
  VersusScalar(
      "ippiAlphaPremul_8u_AC4IR", Bytes4, [&] { ippiAlphaPremul_8u_AC4IR(D.Data(), Step4, Roi); },
      [&] { ippibench::ScalarPremul(D.View()); }, 2.0);
  // The constant 250 saturates every channel value above 5, so the clamp is part of the measured
  // work. The scalar loop reads just the first three entries of Value.
  VersusScalar(
      "ippiAddC_8u_C3IRSfs", Bytes3, [&] { ippiAddC_8u_C3IRSfs(Value, D.Data(), Step3, Roi, 0); },
      [&] {
        ippibench::ScalarAddC3(Value, {D.Data(), Step3, Side, Side});
      },
      2.0);
  VersusScalar(
      "ippiMulC_8u_C3IRSfs/sf0", Bytes3, [&] { ippiMulC_8u_C3IRSfs(Value, D.Data(), Step3, Roi, 0); },
      [&] {
        ippibench::ScalarMulC3(Value, {D.Data(), Step3, Side, Side}, 0);
      },
      2.0);
  // A factor of 3 divides the product by 8 before the clamp: 3 * 200 = 600 becomes 75, where the
  // run with factor 0 stores 255.
  VersusScalar(
      "ippiMulC_8u_C3IRSfs/sf3", Bytes3, [&] { ippiMulC_8u_C3IRSfs(Value, D.Data(), Step3, Roi, 3); },
      [&] {
        ippibench::ScalarMulC3(Value, {D.Data(), Step3, Side, Side}, 3);
      },
      2.0);

  for (int Mask : {3, 7}) {
    // The margin is half the mask, 1 pixel for 3x3 and 3 for 7x7, because a mask centred on an
    // edge pixel reaches that far outside. The routine filters Work in place, while the scalar
    // loop reads Src and writes D.
    TImage Src(Side, Side, Mask / 2), Work(Side, Side, Mask / 2);
    const std::string Name = "ippiFilterBox_8u_C4IR/" + std::to_string(Mask) + "x" + std::to_string(Mask);
    VersusScalar(
        Name.c_str(), Bytes4,
        [&] {
          ippiFilterBox_8u_C4IR(Work.Data(), Work.Step, Roi, {Mask, Mask}, {Mask / 2, Mask / 2});
        },
        [&] { ippibench::ScalarBoxC4(Src.View(), D.View(), Mask); }, 1.0);
  }

  for (double Factor : {2.0, 0.5}) {
    // A side of 32 becomes 64 or 16. The printed size stays that of the source in both cases.
    const int DstSide = int(Side * Factor);
    TImage Out(DstSide, DstSide);
    const IppiRect SrcRoi{0, 0, Side, Side}, DstRoi{0, 0, DstSide, DstSide};
    int Size = 0;
    ippiResizeGetBufSize(SrcRoi, DstRoi, 4, IPPI_INTER_LINEAR, &Size);
    // Allocated once ahead of the timing, so the measured calls reuse the scratch memory and do
    // not pay for it.
    std::vector<uint8_t> Scratch(static_cast<size_t>(Size));
    const std::string Name = std::string("ippiResizeSqrPixel_8u_C4R/linear x") + (Factor > 1 ? "2" : "0.5");
    VersusScalar(
        Name.c_str(), Bytes4,
        [&] {
          ippiResizeSqrPixel_8u_C4R(A.Data(), Roi, Step4, SrcRoi, Out.Data(), Out.Step, DstRoi, Factor, Factor, 0, 0,
                                    IPPI_INTER_LINEAR, Scratch.data());
        },
        [&] { ippibench::ScalarResizeLinearC4(A.View(), Out.View(), Factor, Factor); }, 1.0);
  }
}

}  // namespace

int main() {
  // The casts give the list elements one type, which the braced list needs for deduction. Report's
  // result is not used, so a missed target still exits with 0.
  for (size_t Bytes : {size_t(4) << 10, size_t(64) << 10, size_t(4) << 20}) RunSize(Bytes);
  return 0;
}
