// The portable half of the graphics layer: TGraphic defaults, the picture registry, the canvas.
#include "Graphics.h"

#include <algorithm>
#include <cctype>

namespace vcl {

namespace {

// Shared body of the TGraphic defaults: a graphic class that does not override an operation fails
// loudly instead of doing nothing.
[[noreturn]] void NotSupported() { throw EInvalidGraphicOperation("Operation not supported"); }

// Brings extensions to the one form the registry compares, so ".BMP", "BMP" and "bmp" all become
// "bmp". Only one leading dot is dropped.
std::string LowerExtension(const std::string& Text) {
  std::string Result = Text;
  if (!Result.empty() && Result.front() == '.') Result.erase(0, 1);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // plain char can hold for non-ASCII bytes.
  for (char& C : Result) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return Result;
}

std::string ExtensionOf(const std::string& FileName) {
  const size_t Dot = FileName.find_last_of('.');
  const size_t Slash = FileName.find_last_of("/\\");
  // A dot before the last slash belongs to a directory: "dir.v2/readme" has no extension, while
  // "a.tar.gz" gives "gz".
  if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash)) return {};
  return LowerExtension(FileName.substr(Dot + 1));
}

// Function-local so that registration from any unit's initialiser finds it constructed.
std::vector<TPicture::TFileFormat>& FileFormats() {
  static std::vector<TPicture::TFileFormat> Formats;
  return Formats;
}
// Function-local for the same reason as the file formats.
std::vector<TPicture::TClipboardFormat>& ClipboardFormats() {
  static std::vector<TPicture::TClipboardFormat> Formats;
  return Formats;
}

}  // namespace

// ---- TGraphic -----------------------------------------------------------------------------------

void TGraphic::ReadData(TStream*) { NotSupported(); }
void TGraphic::WriteData(TStream*) { NotSupported(); }
void TGraphic::LoadFromStream(TStream*) { NotSupported(); }
void TGraphic::SaveToStream(TStream*) { NotSupported(); }
void TGraphic::LoadFromClipboardFormat(uint16_t, TGlobalHandle, TPaletteHandle) { NotSupported(); }
void TGraphic::SaveToClipboardFormat(uint16_t&, TGlobalHandle&, TPaletteHandle&) { NotSupported(); }

// Files go through the virtual stream methods, so a class that overrides LoadFromStream and
// SaveToStream gets both file methods with them.
void TGraphic::LoadFromFile(const std::string& FileName) {
  TFileStream Stream(FileName, fmOpenRead);
  LoadFromStream(&Stream);
}

void TGraphic::SaveToFile(const std::string& FileName) {
  TFileStream Stream(FileName, fmCreate);
  SaveToStream(&Stream);
}

void TGraphic::Changed(TObject*) {
  // Set before the event, so a handler already sees the graphic as modified.
  Modified = true;
  if (OnChange) OnChange(this);
}

void TGraphic::DefineProperties(TFiler* Filer) {
  // An empty graphic has no data to write, yet the reader is bound either way.
  const bool HasData = !GetEmpty();
  Filer->DefineBinaryProperty("Data", TStreamProc::Bind<&TGraphic::ReadDataProc>(this),
                              TStreamProc::Bind<&TGraphic::WriteDataProc>(this), HasData);
}

// ---- TPicture -----------------------------------------------------------------------------------

void TPicture::SetGraphic(std::unique_ptr<TGraphic> Value) { Graphic_ = std::move(Value); }

void TPicture::Assign(TPersistent* Source) {
  // Emptying is the only picture-to-picture copy the toolkit makes; graphics copy themselves
  // (TDIB::Assign takes a picture's graphic).
  auto* Picture = dynamic_cast<TPicture*>(Source);
  // A null source or a picture without a graphic empties this one; anything else is left to
  // TPersistent::Assign.
  if (!Source || (Picture && !Picture->Graphic())) {
    Graphic_.reset();
    return;
  }
  TPersistent::Assign(Source);
}

void TPicture::LoadFromFile(const std::string& FileName) {
  const std::string Extension = ExtensionOf(FileName);
  const TFileFormat* Format = FindFileFormat(Extension);
  // A graphic whose own loader hands an extension back to the picture would recurse forever:
  // an extension already being loaded on this thread counts as unknown.
  static thread_local std::vector<std::string> Loading;
  // While a "bmp" load is running, a nested load of any "bmp" file on this thread is refused; a
  // nested load of another extension goes ahead.
  const bool Reentered = std::find(Loading.begin(), Loading.end(), Extension) != Loading.end();
  if (!Format || Reentered) throw EInvalidGraphic("Unknown picture file extension (." + Extension + ")");
  // Format points into the registry, which a registration can move, so it is used before the
  // loader runs and not after.
  std::unique_ptr<TGraphic> Graphic = Format->Factory();
  Loading.push_back(Extension);
  try {
    Graphic->LoadFromFile(FileName);
  } catch (...) {
    // The extension must come off on failure too, or this thread would refuse it from then on.
    Loading.pop_back();
    throw;
  }
  Loading.pop_back();
  Graphic_ = std::move(Graphic);  // swapped in only once loaded
}

void TPicture::LoadFromClipboardFormat(uint16_t Format, TGlobalHandle Data, TPaletteHandle Palette) {
  const TClipboardFormat* Entry = FindClipboardFormat(Format);
  if (!Entry) throw EInvalidGraphic("Unsupported clipboard format");
  std::unique_ptr<TGraphic> Graphic = Entry->Factory();
  Graphic->LoadFromClipboardFormat(Format, Data, Palette);
  // As with files, the old graphic stays in place if loading throws.
  Graphic_ = std::move(Graphic);
}

void TPicture::RegisterFileFormat(const std::string& Extension, const std::string& Description,
                                  TGraphicFactory Factory, const void* ClassTag) {
  auto& Formats = FileFormats();
  // Newest registration wins when two classes claim one extension.
  Formats.insert(Formats.begin(), TFileFormat{LowerExtension(Extension), Description, Factory, ClassTag});
}

void TPicture::RegisterClipboardFormat(uint16_t Format, TGraphicFactory Factory, const void* ClassTag) {
  auto& Formats = ClipboardFormats();
  // Put in front so that, as with file formats, the newest registration is found first.
  Formats.insert(Formats.begin(), TClipboardFormat{Format, Factory, ClassTag});
}

// The tag's address identifies the class, so all its file and clipboard entries go together.
void TPicture::UnregisterGraphicClass(const void* ClassTag) {
  std::erase_if(FileFormats(), [&](const TFileFormat& F) { return F.ClassTag == ClassTag; });
  std::erase_if(ClipboardFormats(), [&](const TClipboardFormat& F) { return F.ClassTag == ClassTag; });
}

// Takes the extension with or without its dot, in any case. The pointer holds only until the next
// registration or removal, since the entries live in a vector.
const TPicture::TFileFormat* TPicture::FindFileFormat(const std::string& Extension) {
  const std::string Key = LowerExtension(Extension);
  for (const auto& F : FileFormats())
    if (F.Extension == Key) return &F;
  return nullptr;
}

const TPicture::TClipboardFormat* TPicture::FindClipboardFormat(uint16_t Format) {
  for (const auto& F : ClipboardFormats())
    if (F.Format == Format) return &F;
  return nullptr;
}

// ---- TCanvas ------------------------------------------------------------------------------------

void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

void TCanvas::Draw(int32_t X, int32_t Y, TGraphic* Graphic) {
  // Nothing to draw means no events either: OnChanging and OnChange surround actual drawing.
  if (!Graphic || Graphic->Empty()) return;
  Changing();
  Graphic->Draw(this, Bounds(X, Y, Graphic->GetWidth(), Graphic->GetHeight()));
  Changed();
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  Changing();
  // Differs from Draw in the target alone: the graphic fills Rect instead of its own size at X, Y.
  Graphic->Draw(this, Rect);
  Changed();
}

// ---- TFont --------------------------------------------------------------------------------------

int32_t MulDivRound(int32_t A, int32_t B, int32_t C) {
  // The same answer the Windows MulDiv function gives for a zero divisor.
  if (C == 0) return -1;
  // 64 bits wide, so the product of two 32-bit values cannot overflow.
  const int64_t Product = static_cast<int64_t>(A) * B;
  const int64_t Half = (C < 0 ? -static_cast<int64_t>(C) : C) / 2;
  const bool Negative = (Product < 0) != (C < 0);
  // Adding half the divisor to the magnitude rounds halves away from zero. 5 * 1 / 2 becomes (5 +
  // 1) / 2 = 3, and -5 * 1 / 2 becomes -3.
  const int64_t Magnitude = ((Product < 0 ? -Product : Product) + Half) / (C < 0 ? -static_cast<int64_t>(C) : C);
  return static_cast<int32_t>(Negative ? -Magnitude : Magnitude);
}

void TFont::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TFont*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  if (Other == this) return;
  Name_ = Other->Name_;
  Height_ = Other->Height_;
  Color_ = Other->Color_;
  Style_ = Other->Style_;
  // Copied along with the height, because Size derives the points from both.
  PixelsPerInch = Other->PixelsPerInch;
  // One event for the whole copy, raised even if the values were equal already. Assigning a font
  // to itself raises none.
  Changed();
}

void TFont::SetName(const std::string& Value) {
  // Like the other setters that compare first, this raises no event when the value stays the same.
  if (Value == Name_) return;
  Name_ = Value;
  Changed();
}

void TFont::SetHeight(int32_t Value) {
  if (Value == Height_) return;
  Height_ = Value;
  Changed();
}

// A negative height stands for a positive point size. At 96 pixels per inch a height of -13 gives
// 13 * 72 / 96 = 9.75, rounded to 10.
int32_t TFont::Size() const { return -MulDivRound(Height_, 72, PixelsPerInch); }

// The reverse of Size: 10 points at 96 pixels per inch give 960 / 72 = 13.33, stored as -13.
// SetHeight raises the event if that differs.
void TFont::SetSize(int32_t Points) { SetHeight(-MulDivRound(Points, PixelsPerInch, 72)); }

void TFont::SetColor(TColor Value) {
  if (Value == Color_) return;
  Color_ = Value;
  Changed();
}

void TFont::SetStyle(TFontStyles Value) {
  if (Value == Style_) return;
  Style_ = Value;
  Changed();
}

void TFont::Changed() {
  if (OnChange) OnChange(this);
}

}  // namespace vcl
