#include "VectorGradientPaint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DIBmp.h"
#include "DIBmpKernels.h"
#include "PixelRows.h"
#include "QuickFontModule.h"

namespace {

FcThreadBank* AcquireSharedBank() {
  const TFontCacheExports& E = FontCacheExports();
  return E.AcquireSharedThreadBank ? E.AcquireSharedThreadBank(1) : nullptr;
}

// One paint's shading: the light's geometry and the clip cut into bands.
struct TShadeJob {
  const TDIB* Bitmap;
  vcl::TRect Area;  // the control's rectangle
  vcl::TRect Clip;  // the part of it to shade
  uint32_t Color;
  float Lightness, RadiusX, RadiusY, CX, CY;
  int32_t Bands;

  vcl::TRect Band(int32_t Index) const {
    const int32_t Rows = Clip.Height() / Bands;
    const int32_t Top = Clip.Top + Index * Rows;
    const int32_t Bottom = Index == Bands - 1 ? Clip.Bottom : Top + Rows;
    return vcl::Rect(Clip.Left, Top, Clip.Right, Bottom);
  }
  void ShadeRows(float Light, const vcl::TRect& Rows) const {
    if (Rows.IsEmpty()) return;
    Bitmap->ShadeEllipseBand(Area, Color, Light, RadiusY, RadiusX, CY, CX, Rows, 0, 0);
  }
  // A band holding the control's top row shades that row brighter, then the rest.
  void ShadeBand(int32_t Index) const {
    vcl::TRect B = Band(Index);
    if (B.Top == Area.Top && !B.IsEmpty()) {
      ShadeRows(Lightness * GradientTopRowBoost, vcl::Rect(B.Left, B.Top, B.Right, B.Top + 1));
      ++B.Top;
    }
    ShadeRows(Lightness, B);
  }
};

void FC_API ShadeBandProc(void* Context, int32_t Band, int32_t Bands) {
  const auto& Job = *static_cast<const TShadeJob*>(Context);
  if (Bands == Job.Bands && Band >= 0 && Band < Bands) Job.ShadeBand(Band);
}

bool Positive(float V) { return V > 0 && std::isfinite(V); }

// Copies the rows of Clip (drawing coordinates) between Bitmap and a packed buffer.
void ReadRows(const TDIB& Bitmap, const vcl::TRect& Clip, uint8_t* To) {
  const size_t Row = size_t(Clip.Width()) * Bitmap.BytesPerPixel();
  for (int32_t Y = Clip.Top; Y < Clip.Bottom; ++Y, To += Row) std::memcpy(To, Bitmap.PixelPtr(Clip.Left, Y), Row);
}
void WriteRows(const TDIB& Bitmap, const vcl::TRect& Clip, const uint8_t* From) {
  const size_t Row = size_t(Clip.Width()) * Bitmap.BytesPerPixel();
  for (int32_t Y = Clip.Top; Y < Clip.Bottom; ++Y, From += Row) pixelrows::CopyBytes(Bitmap.PixelPtr(Clip.Left, Y), From, Row);
}

// Per row of packed 32-bit Rows: the one value of a row of equal pixels, -1 for any other row
// (and for every row of another depth).
std::vector<int64_t> UniformRows(const uint8_t* Rows, const vcl::TRect& Clip, int32_t BytesPerPixel) {
  std::vector<int64_t> Fill(size_t(Clip.Height()), -1);
  if (BytesPerPixel != 4) return Fill;
  const size_t Pixels = size_t(Clip.Width()), Row = 4 * Pixels;
  for (size_t Y = 0; Y < Fill.size(); ++Y, Rows += Row) {
    uint32_t First;
    std::memcpy(&First, Rows, 4);
    if (pixelrows::AllPixels(Rows, First, Pixels)) Fill[Y] = First;
  }
  return Fill;
}

// One pass over the rows of Clip: each row that equals its kept beneath gets its kept shading; a
// beneath row of one colour is compared with that colour, not read from the kept copy. At the
// first row that differs the rows already written get their beneath back and false returns, so
// the bitmap is as it was.
bool CopyKeptRows(const TDIB& Bitmap, const vcl::TRect& Clip, const uint8_t* Beneath, const std::vector<int64_t>& Fill,
                  const uint8_t* Shaded) {
  const size_t Row = size_t(Clip.Width()) * Bitmap.BytesPerPixel();
  for (int32_t Y = Clip.Top; Y < Clip.Bottom; ++Y) {
    uint8_t* Pixels = Bitmap.PixelPtr(Clip.Left, Y);
    const size_t At = size_t(Y - Clip.Top) * Row;
    const int64_t One = Fill[size_t(Y - Clip.Top)];
    const bool Same = One >= 0 ? pixelrows::AllPixels(Pixels, static_cast<uint32_t>(One), size_t(Clip.Width()))
                               : dibkernels::SameBytes(Pixels, Beneath + At, Row);
    if (!Same) {
      WriteRows(Bitmap, vcl::Rect(Clip.Left, Clip.Top, Clip.Right, Y), Beneath);
      return false;
    }
    pixelrows::CopyBytes(Pixels, Shaded + At, Row);
  }
  return true;
}

}  // namespace

TGradientBandJob::TGradientBandJob() : TGradientBandJob(AcquireSharedBank()) {
  // AcquireSharedBank handed us its reference; the delegated constructor took none of its own.
}

TGradientBandJob::TGradientBandJob(FcThreadBank* Bank) : Bank_(Bank) {
  if (Bank_) Job_ = Bank_->Ops->CreateJob(Bank_);
}

TGradientBandJob::~TGradientBandJob() {
  if (Job_) Job_->Ops->Release(Job_);
  if (Bank_) Bank_->Ops->Release(Bank_);
}

int32_t TGradientBandJob::Workers() const { return Job_ ? Bank_->Ops->WorkerCount(Bank_) : 0; }

void TGradientBandJob::Run(FcBandProc Proc, void* Context, int32_t Bands) {
  if (Job_) Job_->Ops->Run(Job_, Proc, Context, Bands);
}

int32_t GradientBandCount(int32_t Workers, int32_t Rows) { return std::max(1, std::min(Workers, Rows)); }

int32_t PaintVectorGradient(TDIB* Bitmap, const TVectorGradientLook& Look, int32_t Width, int32_t Height,
                            TGradientBandJob* Job) {
  if (!Bitmap || Bitmap->GetEmpty() || Look.Style != VG_SpotLight) return 0;
  // A radius or aspect of 0 or below has no light to shade with (and would divide by zero).
  if (!Positive(Look.Radius) || !Positive(Look.Aspect) || !std::isfinite(Look.Lightness)) return 0;
  const vcl::TRect Area = vcl::Rect(0, 0, Width, Height);
  vcl::TRect Clip;
  if (Area.IsEmpty() || !vcl::IntersectRect(Clip, Area, Bitmap->ClipRect())) return 0;

  const float G = std::max(1.0f, Width / 2.0f);
  TShadeJob Shade{Bitmap, Area, Clip, Look.Color, Look.Lightness,
                  Look.Radius * std::sqrt(2.0f) * G, Look.Aspect * Height / G,
                  Look.XOffset + G, Look.YOffset, 1};
  if (!Positive(Shade.RadiusX) || !Positive(Shade.RadiusY)) return 0;

  const bool Banded = Job && Job->Exists() && Clip.Width() >= GradientMinBandedSize &&
                      Clip.Height() >= GradientMinBandedSize;
  if (Banded) Shade.Bands = GradientBandCount(Job->Workers(), Clip.Height());

  const uint8_t OldMode = Bitmap->PixelMode();
  const uint8_t OldDitherX = Bitmap->DitherX, OldDitherY = Bitmap->DitherY;
  Bitmap->ResetDither();
  Bitmap->SetPixelMode(pmShade);
  Bitmap->GetBits();  // pending platform drawing lands before the bands touch the pixels
  if (Shade.Bands > 1)
    Job->Run(&ShadeBandProc, &Shade, Shade.Bands);
  else
    Shade.ShadeBand(0);
  Bitmap->SetPixelMode(OldMode);
  Bitmap->SetDither(OldDitherX, OldDitherY);
  return Shade.Bands;
}

// ---- TGradientShadeCache -------------------------------------------------------------------------

bool TGradientShadeCache::TKey::operator==(const TKey& Other) const {
  const TVectorGradientLook &A = Look, &B = Other.Look;
  // Floats compared by value: a NaN never matches, so such a look is always shaded afresh.
  return A.Style == B.Style && A.XOffset == B.XOffset && A.YOffset == B.YOffset && A.Radius == B.Radius &&
         A.Aspect == B.Aspect && A.Lightness == B.Lightness && A.Color == B.Color && Width == Other.Width &&
         Height == Other.Height && BytesPerPixel == Other.BytesPerPixel && Clip == Other.Clip;
}

void TGradientShadeCache::Keep(TKept&& Paint) {
  const size_t Limit = 2 * size_t(Paint.Key.Width) * Paint.Key.Height * Paint.Key.BytesPerPixel;
  size_t Total = Paint.Shaded.size();
  for (const TKept& K : Kept_)
    if (K.Key.Width == Paint.Key.Width && K.Key.Height == Paint.Key.Height) Total += K.Shaded.size();
  // Paints of another size are stale; then the oldest go until the rest fit.
  std::erase_if(Kept_, [&](const TKept& K) { return K.Key.Width != Paint.Key.Width || K.Key.Height != Paint.Key.Height; });
  while (Total > Limit && !Kept_.empty()) {
    auto Oldest = std::min_element(Kept_.begin(), Kept_.end(),
                                   [](const TKept& A, const TKept& B) { return A.LastUse < B.LastUse; });
    Total -= Oldest->Shaded.size();
    Kept_.erase(Oldest);
  }
  Kept_.push_back(std::move(Paint));
}

int32_t TGradientShadeCache::Paint(TDIB* Bitmap, const TVectorGradientLook& Look, int32_t Width, int32_t Height,
                                   TGradientBandJob* Job) {
  LastWasCopy_ = false;
  vcl::TRect Clip;
  const bool Keepable = Bitmap && !Bitmap->GetEmpty() && Bitmap->GetBits() &&
                        (Bitmap->BitCount() == 32 || Bitmap->BitCount() == 24) &&
                        vcl::IntersectRect(Clip, vcl::Rect(0, 0, Width, Height), Bitmap->ClipRect());
  if (!Keepable) return PaintVectorGradient(Bitmap, Look, Width, Height, Job);
  const TKey Key{Look, Width, Height, Bitmap->BytesPerPixel(), Clip};
  // A stamp names the kept pixels of Clip, so it is reported only when Clip is all of the layer's clip.
  TLayerStamp* Layer = Clip == Bitmap->ClipRect() ? CurrentLayerStamp() : nullptr;
  const bool Stamped = Layer && Layer->Beneath.Known();
  ++Uses_;
  for (TKept& K : Kept_) {
    if (!(K.Key == Key)) continue;
    if (Stamped && K.Under == Layer->Beneath) {
      WriteRows(*Bitmap, Clip, K.Shaded.data());
    } else {
      if (!CopyKeptRows(*Bitmap, Clip, K.Beneath.data(), K.Fill, K.Shaded.data())) break;
      if (Stamped) K.Under = Layer->Beneath;  // these pixels beneath are Beneath's, as just compared
    }
    K.LastUse = Uses_;
    LastWasCopy_ = true;
    if (Layer) Layer->Produced = K.Stamp;
    return K.Bands;
  }
  std::erase_if(Kept_, [&](const TKept& K) { return K.Key == Key; });  // its pixels beneath changed
  TKept New{Key, 0, Uses_, {}, {}, {}, Stamped ? Layer->Beneath : TBeneathStamp{}, NewContentStamp()};
  if (Layer) Layer->Produced = New.Stamp;
  const size_t Size = size_t(Clip.Width()) * Clip.Height() * Bitmap->BytesPerPixel();
  New.Beneath.resize(Size);
  New.Shaded.resize(Size);
  ReadRows(*Bitmap, Clip, New.Beneath.data());
  New.Fill = UniformRows(New.Beneath.data(), Clip, Bitmap->BytesPerPixel());
  New.Bands = PaintVectorGradient(Bitmap, Look, Width, Height, Job);
  ReadRows(*Bitmap, Clip, New.Shaded.data());
  const int32_t Bands = New.Bands;
  Keep(std::move(New));
  return Bands;
}
