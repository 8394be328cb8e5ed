// TQuickFont: description, presets, folders, installed fonts, measuring and drawing.
#include "QuickFont.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "DIBmp.h"
#include "QuickFontModule.h"
#include "QuickRegistry.h"

namespace {

#ifdef _WIN32
constexpr char PathSeparator = '\\';
#else
constexpr char PathSeparator = '/';
#endif

// Measuring calls: the module's two reserved singles carry 11.0, and the layout options that
// would change the box (alignment, vertical mode, ellipses, wrapping, fill) are cleared.
constexpr uint32_t MeasureClearedFlags = 0x2DFB;
constexpr float MeasureReservedValue = 11.0f;

// One instance is shared by all fonts. Initialising lets nested InitQuickFontUnit calls from fonts
// built during setup return at once. FontsRead and Fonts outlive DoneQuickFontUnit, so the
// installed table is not read again on the next setup.
struct TUnitState {
  bool Initialised = false;
  bool Initialising = false;
  std::vector<std::string> Folders;
  std::vector<std::unique_ptr<TQuickFont>> Presets;
  bool FontsRead = false;
  std::vector<TFontRecord> Fonts;
};

// Never destroyed at exit: preset fonts hold module objects, and the module may be gone by then.
TUnitState& Unit() {
  static TUnitState* const Instance = new TUnitState;
  return *Instance;
}

// Folds only A to Z, so the bytes of multi-byte UTF-8 characters pass unchanged and the result
// does not depend on the locale.
char LowerAscii(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

std::string LowerCase(std::string S) {
  for (char& C : S) C = LowerAscii(C);
  return S;
}

bool SameText(const std::string& A, const std::string& B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(),
                                            [](char X, char Y) { return LowerAscii(X) == LowerAscii(Y); });
}

bool IsSeparator(char C) { return C == '\\' || C == '/' || C == ':'; }

// Index just after the last separator, or 0 without one: "a/b.ttf" gives 2, and "C:x.ttf" also
// gives 2 because the colon counts. A path ending in a separator gives its full length, hence an
// empty bare name.
size_t FileNameStart(const std::string& Path) {
  for (size_t I = Path.size(); I > 0; --I)
    if (IsSeparator(Path[I - 1])) return I;
  return 0;
}

bool HasFolder(const std::string& Path) { return FileNameStart(Path) > 0; }
bool HasExtension(const std::string& Path) {
  // The search starts at the file name so that a dot in a folder name is not taken for an
  // extension.
  return Path.find('.', FileNameStart(Path)) != std::string::npos;
}
std::string BareFileName(const std::string& Path) { return Path.substr(FileNameStart(Path)); }

bool FileExists(const std::string& Utf8Path) { return FontFileExists(Utf8Path); }

// The file for a face or file name: the installed regular face first, ".ttf" when there is no
// extension, the first folder when there is no folder; then the bare name in every folder from
// the last to the first. When nothing exists the first candidate stands.
std::string ResolveFontFile(const std::string& Value) {
  const std::vector<std::string>& Folders = Unit().Folders;
  std::string File;
  uint32_t FoundStyle = 0;
  // The returned style is ignored: a face installed without a regular record still yields its best
  // match. "segoeui" is a file name rather than a face name, so it normally finds no record and
  // goes on as it stands.
  if (FindFontFile(Value, 0, File, FoundStyle) == 0) File = Value;
  if (!HasExtension(File)) File += ".ttf";
  if (!HasFolder(File) && !Folders.empty()) File = Folders.front() + File;
  if (FileExists(File)) return File;
  const std::string Bare = BareFileName(File);
  // The reverse walk lets a folder added later win over an earlier one, but only after the
  // candidate above has failed.
  for (auto It = Folders.rbegin(); It != Folders.rend(); ++It)
    if (FileExists(*It + Bare)) return *It + Bare;
  return File;
}

bool FileInFirstFolder(const std::string& Name) {
  const std::vector<std::string>& Folders = Unit().Folders;
  return !Folders.empty() && FileExists(Folders.front() + Name);
}

void BuildDefaultFolders() {
  const std::string System = SystemFontFolder();
  // The system folder goes in first because the front entry has a special role: ResolveFontFile
  // prefixes it to bare names and FileInFirstFolder looks nowhere else. When it is empty, the
  // shared folder takes the front place.
  if (!System.empty()) AddFontFolder(System);
  // A relative folder would depend on the host's current directory: only a known shared folder.
  const std::string Shared = GetSharedPaths().SharedDLLFolder;
  if (!Shared.empty()) AddFontFolder(Shared + "Artwork" + PathSeparator + "Fonts");
}

int32_t FindPresetIn(const TUnitState& U, const std::string& Name) {
  for (size_t I = 0; I < U.Presets.size(); ++I)
    if (SameText(U.Presets[I]->Name(), Name)) return static_cast<int32_t>(I);
  return -1;
}

// Ignores underline and strikeout: bold italic counts 2, italic alone 1, underline alone 0.
int32_t BoldItalicCount(uint32_t Style) { return std::popcount(Style & (fsBold | fsItalic)); }

}  // namespace

// ---- TQuickFont ---------------------------------------------------------------------------------

TQuickFont::TQuickFont() {
  // Setup must come before ResetDefaults, which reads the folder list to build the default path.
  // For a preset made during setup this call returns immediately, with the folders already filled.
  InitQuickFontUnit();
  ResetDefaults();
}

TQuickFont::~TQuickFont() { FreeHandle(); }

void TQuickFont::ResetDefaults() {
  Name_ = "arial";
  const std::vector<std::string>& Folders = Unit().Folders;
  const std::string NewFile = (Folders.empty() ? std::string() : Folders.front()) + "arial.ttf";
  // Compared before being overwritten, so resetting a font that already has the default file and
  // description keeps its font object.
  if (NewFile != FileName_) Dirty_ = true;
  FileName_ = NewFile;
  FcFontDesc Defaults{};
  Defaults.Height = 16;
  Defaults.Aspect = 1;
  Defaults.Sharpness = 1;
  Defaults.Filter = QFF_Default;
  Defaults.Hinting = QFH_Default;
  if (std::memcmp(&Defaults, &Desc_, sizeof Desc_) != 0) Dirty_ = true;
  Desc_ = Defaults;
  XSpacing = 0;
  YSpacing = 1;
  MaxXSpacing = 8;
  YOffset = 0;
  Color_ = -1;
}

void TQuickFont::Assign(vcl::TPersistent* Source) {
  auto* Font = dynamic_cast<TQuickFont*>(Source);
  if (!Font) {
    vcl::TPersistent::Assign(Source);
    return;
  }
  if (Font == this) return;
  Name_ = Font->Name_;
  FileName_ = Font->FileName_;
  Desc_ = Font->Desc_;
  XSpacing = Font->XSpacing;
  YSpacing = Font->YSpacing;
  MaxXSpacing = Font->MaxXSpacing;
  YOffset = Font->YOffset;
  // A single notification after the fields are copied, so OnChange does not fire on a half-copied
  // font. The font object is not shared; this font acquires its own on next use.
  Changed();
}

void TQuickFont::AssignAll(const TQuickFont& Source) {
  // The cast only satisfies the signature of Assign, which reads from its source. Color_ is then
  // copied directly, without a second OnChange.
  Assign(const_cast<TQuickFont*>(&Source));
  Color_ = Source.Color_;
}

void TQuickFont::AssignFromFont(const TFontSpec& Font) {
  ResetDefaults();
  SetName(Font.Name);
  SetSize(static_cast<float>(Font.Size));
  // Runs after SetSize, so the pixel height decides: a Height of -11 ends as 11 whatever Size
  // says.
  SetHeight(static_cast<float>(Font.Height));
  if (Font.Bold)
    SetWeight(1.0f / 3);
  else
    SetAspect(0.96f);
  if (Font.Italic) SetItalic(0.5f);
  // Read before the name tests because SetName on a preset copies the preset's whole description,
  // height included. The first matching test wins, so bold Tahoma at 9 must be tested before the
  // general case up to 10. Tahoma at 11, for example, becomes P_Normal.
  const float H = Height();
  if (SameText(Font.Name, "Tahoma") && H == 9 && Font.Bold)
    SetName("P_SmallBold");
  else if (SameText(Font.Name, "Tahoma") && H <= 10)
    SetName("P_Small");
  else if (SameText(Font.Name, "Tahoma") && H <= 12)
    SetName("P_Normal");
  else if (SameText(Font.Name, "MS Sans Serif"))
    SetName("P_Normal");
  else if (SameText(Font.Name, "Arial") && H <= 12 && Font.Bold)
    SetName("P_NormalBold");
  else {
    // Lower-cases the face and drops its spaces, so "Segoe UI" becomes "segoeui", which
    // ResolveFontFile can complete to "segoeui.ttf". Unless that name is a preset, the weight,
    // aspect and italic set above stay in force.
    std::string Face;
    for (char C : Font.Name)
      if (C != ' ') Face += LowerAscii(C);
    SetName(Face);
    if (H == 10)
      SetHeight(9);
    else if (H == 12)
      SetHeight(13);
  }
  SetColor(Font.Color);
}

void TQuickFont::AssignDefault(const TFontSpec& Font) {
  if (Name_.empty())
    AssignFromFont(Font);
  else if (Color_ == -1)
    SetColor(Font.Color);
}

// Modified is only raised here, not cleared, so the caller must start it at false.
void TQuickFont::SetFileName(const std::string& Value, bool& Modified) {
  if (Value == FileName_) return;
  FileName_ = Value;
  Modified = true;
}

void TQuickFont::SetName(const std::string& Value) {
  TUnitState& U = Unit();
  const int32_t Index = FindPresetIn(U, Value);
  // A name that matches a preset copies that preset instead of looking for a file. The identity
  // test keeps a registered preset that is given its own name from being treated as a copy of
  // itself; it goes on to the file lookup.
  if (Index >= 0 && U.Presets[Index].get() != this) {
    Assign(U.Presets[Index].get());
    // Assign has just copied the preset's spelling; this puts back the caller's, which may differ
    // in case.
    Name_ = Value;
    return;
  }
  bool Modified = false;
  SetFileName(ResolveFontFile(Value), Modified);
  Name_ = Value;
  // Only a different file counts as a change. If the new name resolves to the same file, the font
  // object stays and OnChange is not called.
  if (Modified) Changed();
}

void TQuickFont::StoreDescValue(float& Field, float Value) {
  // NaN compares unequal even to itself, so once stored it would make the font dirty on each later
  // set. An equal value returns early and keeps the realised object.
  if (std::isnan(Value) || Field == Value) return;
  Field = Value;
  Changed();
}

void TQuickFont::SetHeight(float Value) {
  if (std::isnan(Value)) return;
  // Clamping gives 13 for -13 and 1 for 0, so the description does not receive a zero or negative
  // height from here.
  StoreDescValue(Desc_.Height, std::clamp(std::fabs(Value), 1.0f, 1000.0f));
}
void TQuickFont::SetSize(float Value) { SetHeight(Value * 4 / 3); }
void TQuickFont::SetAspect(float Value) { StoreDescValue(Desc_.Aspect, Value); }
void TQuickFont::SetWeight(float Value) { StoreDescValue(Desc_.Weight, Value); }
// NaN fails the comparison with 0, passes through unchanged and is then dropped by StoreDescValue.
void TQuickFont::SetWeightAspect(float Value) { StoreDescValue(Desc_.WeightAspect, Value < 0 ? 0.0f : Value); }
void TQuickFont::SetItalic(float Value) { StoreDescValue(Desc_.Italic, Value); }
void TQuickFont::SetSharpness(float Value) { StoreDescValue(Desc_.Sharpness, Value); }

void TQuickFont::SetFilter(TQFFilter Value) {
  if (Desc_.Filter == Value) return;
  Desc_.Filter = Value;
  Changed();
}

void TQuickFont::SetHinting(TQFHinting Value) {
  if (Desc_.Hinting == Value) return;
  Desc_.Hinting = Value;
  Changed();
}

void TQuickFont::SetFontFlags(uint32_t Value) {
  if (Desc_.FontFlags == Value) return;
  Desc_.FontFlags = Value;
  Changed();
}

void TQuickFont::SetColor(int32_t Value) {
  if (Color_ == Value) return;
  Color_ = Value;
  if (OnChange) OnChange(this);
}

bool TQuickFont::StoresDescription() const { return FindPresetIn(Unit(), Name_) < 0; }

void TQuickFont::Changed() {
  Dirty_ = true;
  if (OnChange) OnChange(this);
}

void TQuickFont::FreeHandle() {
  if (!Handle_) return;
  FcFont* Old = Handle_;
  // The member is cleared before the call, so the font no longer refers to the object while it is
  // being freed.
  Handle_ = nullptr;
  Old->Ops->Free(Old);
}

void TQuickFont::Realize() {
  FreeHandle();
  const TFontCacheExports& Exports = FontCacheExports();
  if (Exports.AcquireFont) Handle_ = Exports.AcquireFont(FontPathForModule(FileName_).c_str(), &Desc_);
  // Cleared even when no object was obtained, so a missing module or a failed acquire is not
  // retried on each draw. Another attempt needs Changed or a direct call to Realize.
  Dirty_ = false;
}

void TQuickFont::EnsureRealized() {
  if (Dirty_) Realize();
}

bool TQuickFont::Execute(FcTextCommand& Command) {
  EnsureRealized();
  if (!Handle_) return false;
  // Copied from the public fields on each call, which is why changing them needs no notification
  // and no new font object.
  Command.XSpacing = XSpacing;
  Command.YSpacing = YSpacing;
  Command.MaxXSpacing = MaxXSpacing;
  return Handle_->Ops->Execute(Handle_, &Command) != 0;
}

bool TQuickFont::GetMetrics(FcMetrics& Metrics) {
  // Zeroed first so that a font without an object reports 0 for the metrics; MetricsValue depends
  // on this because it ignores the return value.
  Metrics = FcMetrics{};
  EnsureRealized();
  if (!Handle_) return false;
  Handle_->Ops->GetMetrics(Handle_, &Metrics);
  return true;
}

void TQuickFont::TextExtent(const std::u16string& Text, uint32_t Flags, double& Width, double& Height) {
  // Without a result mode the command would not be asked for a rectangle, and the extent is
  // computed from that rectangle.
  if ((Flags & FC_TF_RESULT_MASK) == 0) Flags |= FC_TF_RESULT_BOX;
  Flags = (Flags & ~MeasureClearedFlags) | FC_TF_MEASURE_ONLY;
  FcTextCommand Command{};
  Command.Text = reinterpret_cast<const uint16_t*>(Text.c_str());
  Command.Alpha = 256;
  Command.Flags = Flags;
  Command.Reserved1 = Command.Reserved2 = MeasureReservedValue;
  // Set before Execute so that failure leaves an extent of 0 by 0.
  Width = Height = 0;
  if (!Execute(Command)) return;
  Width = Command.Right - Command.Left;
  Height = Command.Bottom - Command.Top;
}

void TQuickFont::TextSize(const std::u16string& Text, uint32_t Flags, int32_t& Width, int32_t& Height) {
  double W = 0, H = 0;
  TextExtent(Text, Flags, W, H);
  // The two roundings differ at halves: a width of 2.5 becomes 3, while a height of 2.5 becomes 2
  // under the default rounding mode, which goes to the even neighbour.
  Width = static_cast<int32_t>(std::floor(W + 0.5));
  Height = static_cast<int32_t>(std::nearbyint(H));
}

int32_t TQuickFont::LineHeight(double Factor) {
  const double M = MetricsValue();
  const int32_t A = static_cast<int32_t>(std::nearbyint(M));
  const int32_t B = static_cast<int32_t>(std::nearbyint(M * 2.5 * Factor));
  // Setting the low bit makes the step above A odd. With an x-height of 6 and Factor 0.8, A is 6
  // and B is 12, so the step 6 becomes 7 and the result is 13. Without a font object both are 0
  // and the result is 1.
  return A + ((B - A) | 1);
}

float TQuickFont::MetricsValue() {
  FcMetrics Metrics;
  GetMetrics(Metrics);
  return Metrics.XHeight;
}

// ---- drawing ------------------------------------------------------------------------------------

namespace {

int32_t RoundToInt(double V) {
  // Clamped before the cast because converting an out-of-range double to an integer is undefined
  // behaviour.
  return static_cast<int32_t>(std::clamp(std::nearbyint(V), -2147483648.0, 2147483647.0));
}

// Restores the bitmap's clip when a clipped call ends.
class TClipRestorer {
 public:
  // Must be constructed before the clip is changed, since it saves the clip current at that
  // moment. The destructor then restores it on each way out of the scope.
  explicit TClipRestorer(TDIB* DIB) : DIB_(DIB), Saved_(DIB->ClipRect()) {}
  ~TClipRestorer() { DIB_->SetClipRect(Saved_, 0); }
  TClipRestorer(const TClipRestorer&) = delete;
  TClipRestorer& operator=(const TClipRestorer&) = delete;

 private:
  TDIB* DIB_;
  vcl::TRect Saved_;
};

// Hands the module a view that starts at the clip's top left pixel, so Rect is shifted into that
// frame before the call and shifted back afterwards. With the bitmap fields left zero, the command
// can still be measured.
void ExecuteInClip(TDIB* DIB, TQuickFont* Font, const std::u16string& Text, int32_t Alpha, uint32_t Color,
                   uint32_t Flags, TQFRectF& Rect) {
  const vcl::TRect Clip = DIB->ClipRect();
  FcTextCommand Command{};
  // Only 32-bit pixels can take text; other bitmaps are still measured.
  if (DIB->BitCount() == 32 && DIB->Bits() && !Clip.IsEmpty()) {
    // The row offset is widened before multiplying so that it does not overflow 32 bits where
    // pointers are 64 bits wide; the column offset is four bytes per pixel.
    Command.Pixels = DIB->Bits() + static_cast<intptr_t>(Clip.Top) * DIB->WidthBytes() +
                     static_cast<intptr_t>(Clip.Left) * 4;
    Command.Stride = DIB->WidthBytes();
    Command.ClipWidth = Clip.Width();
    Command.ClipHeight = Clip.Height();
    Command.ClipLeft = Clip.Left + DIB->OriginX();
    Command.ClipTop = Clip.Top + DIB->OriginY();
    Command.BitmapWidth = DIB->Width();
    Command.BitmapHeight = DIB->Height();
  }
  // Subtracting YOffset here moves the text down by that amount. With Clip.Top 5, YOffset 2 and
  // Rect.Top 20, ShiftY is 3 and Command.Top is 17, which is bitmap row 22.
  const double ShiftX = Clip.Left, ShiftY = Clip.Top - Font->YOffset;
  Command.Left = Rect.Left - ShiftX;
  Command.Top = Rect.Top - ShiftY;
  Command.Right = Rect.Right - ShiftX;
  Command.Bottom = Rect.Bottom - ShiftY;
  Command.Text = reinterpret_cast<const uint16_t*>(Text.c_str());
  Command.Color = Color;
  Command.Alpha = Alpha;
  Command.Flags = Flags;
  if (Flags & FC_TF_MEASURE_ONLY) Command.Reserved1 = Command.Reserved2 = MeasureReservedValue;
  Font->Execute(Command);
  const uint32_t Mode = Flags & FC_TF_RESULT_MASK;
  // Without a result mode the caller's Rect stays as it was.
  if (!Mode) return;
  if (!Font->Handle()) {
    // No font object (module missing): nothing was laid out.
    Rect.Right = Rect.Left;
    Rect.Bottom = Rect.Top;
    return;
  }
  // Ink bounds are pixel positions as drawn; boxes come back in the caller's frame.
  const double BackY = Mode == FC_TF_RESULT_INK ? Clip.Top : ShiftY;
  // For a returned top of 17 with Clip.Top 5 and YOffset 2, a box gives 17 + 3 = 20, the caller's
  // own value, while ink gives 17 + 5 = 22, the row drawn on.
  Rect.Left = Command.Left + ShiftX;
  Rect.Top = Command.Top + BackY;
  Rect.Right = Command.Right + ShiftX;
  Rect.Bottom = Command.Bottom + BackY;
}

}  // namespace

void DrawTextF(TDIB* DIB, TQuickFont* Font, const std::u16string& Text, int32_t Alpha, uint32_t Color,
               uint32_t Flags, TQFRectF& Rect) {
  if (!DIB || !Font) return;
  const bool Measuring = (Flags & FC_TF_RESULT_MASK) != 0;
  // A fully transparent draw can be skipped, but a measuring call must go on because its caller
  // reads Rect.
  if (!Measuring && Alpha < 1) return;
  if (Flags & FC_TF_CLIP) {
    TClipRestorer Restore(DIB);
    const vcl::TRect Saved = DIB->ClipRect();
    vcl::TRect Narrow{RoundToInt(Rect.Left), RoundToInt(Rect.Top), RoundToInt(Rect.Right), RoundToInt(Rect.Bottom)};
    vcl::TRect Visible;
    // When the rectangle lies wholly outside the current clip there is nothing to draw, and a
    // measuring caller gets an empty result at its own top left corner.
    if (!vcl::IntersectRect(Visible, Saved, Narrow)) {
      if (Measuring) {
        Rect.Right = Rect.Left;
        Rect.Bottom = Rect.Top;
      }
      return;
    }
    // Must precede ExecuteInClip, which derives the pixel pointer and shifts from the bitmap's
    // current clip. Rect itself is passed on whole, so narrowing limits the pixels and not the
    // layout rectangle.
    DIB->SetClipRect(Visible, 0);
    ExecuteInClip(DIB, Font, Text, Alpha, Color, Flags, Rect);
    return;
  }
  ExecuteInClip(DIB, Font, Text, Alpha, Color, Flags, Rect);
}

void DrawText(TDIB* DIB, TQuickFont* Font, const std::u16string& Text, int32_t Alpha, uint32_t Color,
              uint32_t Flags, vcl::TRect& Rect) {
  TQFRectF R{double(Rect.Left), double(Rect.Top), double(Rect.Right), double(Rect.Bottom)};
  DrawTextF(DIB, Font, Text, Alpha, Color, Flags, R);
  if (!(Flags & FC_TF_RESULT_MASK)) return;
  Rect = vcl::TRect{RoundToInt(R.Left), RoundToInt(R.Top), RoundToInt(R.Right), RoundToInt(R.Bottom)};
}

// ---- unit, presets and folders ------------------------------------------------------------------

void InitQuickFontUnit() {
  // The order matters: the presets resolve their files through the folders, so the folders must
  // exist first. Initialised is set last, and until then Initialising stops the recursion that
  // comes from the TQuickFont constructor.
  TUnitState& U = Unit();
  if (U.Initialised || U.Initialising) return;
  U.Initialising = true;
  FontCacheExports();
  BuildDefaultFolders();
  CreateStandardPresets();
  U.Initialising = false;
  U.Initialised = true;
}

void DoneQuickFontUnit() {
  TUnitState& U = Unit();
  // The presets go before the module is released, because each destructor frees its font object
  // through that module.
  U.Presets.clear();
  U.Folders.clear();
  ReleaseFontCacheModule();
  U.Initialised = false;
}

void RegisterPreset(std::unique_ptr<TQuickFont> Font) {
  if (!Font) return;
  TUnitState& U = Unit();
  // The name is looked up before the pointer is moved away. Replacing in place keeps the indexes
  // of the other presets, but a pointer obtained earlier to the replaced font is no longer valid.
  const int32_t Index = FindPresetIn(U, Font->Name());
  if (Index >= 0)
    U.Presets[Index] = std::move(Font);
  else
    U.Presets.push_back(std::move(Font));
}

int32_t FindPreset(const std::string& Name) {
  InitQuickFontUnit();
  return FindPresetIn(Unit(), Name);
}

int32_t PresetCount() {
  InitQuickFontUnit();
  return static_cast<int32_t>(Unit().Presets.size());
}

TQuickFont* Preset(int32_t Index) {
  InitQuickFontUnit();
  const auto& Presets = Unit().Presets;
  // The unit keeps ownership; the pointer lasts until that preset is replaced or the presets are
  // cleared. An index out of range, including the -1 from FindPreset, gives null.
  return Index >= 0 && Index < static_cast<int32_t>(Presets.size()) ? Presets[Index].get() : nullptr;
}

namespace {

// A preset under construction: resolved file, then values; RegisterPreset takes it.
struct TPresetBuilder {
  std::unique_ptr<TQuickFont> Font = std::make_unique<TQuickFont>();

  TPresetBuilder(const char* PresetName, float Height, const std::string& File) {
    // SetName resolves the file and leaves Name_ set to the file name. Rename then gives the
    // preset its name; SetName could not do that, as it would look for a preset or a file called
    // that.
    Font->SetName(File);
    Font->SetHeight(Height);
    Rename(PresetName);
  }
  TPresetBuilder(const char* PresetName, const TQuickFont* Source) {
    if (Source) Font->AssignAll(*Source);
    Rename(PresetName);
  }
  void Rename(const char* PresetName) { Font->Rename(PresetName); }
  TQuickFont* Register() {
    // Taken before the move. It stays valid while later presets are added, because the list holds
    // pointers and growing it does not move the fonts.
    TQuickFont* Result = Font.get();
    RegisterPreset(std::move(Font));
    return Result;
  }
};

}  // namespace

void CreateStandardPresets() {
  TUnitState& U = Unit();
  U.Presets.clear();
  // This one test selects the face for the text presets and also the weights, aspects and spacings
  // that go with it, so these values must be changed together.
  const bool Segoe = FileInFirstFolder("segoeui.ttf");
  const std::string Text = Segoe ? "segoeui" : "OpenSans-Regular";
  auto Make = [](const char* Name, float Height, const std::string& File) { return TPresetBuilder(Name, Height, File); };

  {
    TPresetBuilder B = Make("P_SmallBold", 9, Text);
    // The bold presets use the same regular file as the others; their boldness is a weight value,
    // not a separate bold face.
    B.Font->SetWeight(0.65f);
    B.Font->XSpacing = 0.65;
    B.Register();
  }
  {
    TPresetBuilder B = Make("P_Small", 9, Text);
    B.Font->SetWeight(0.1f);
    B.Font->XSpacing = Segoe ? 0.1 : 0.3;
    B.Register();
  }
  TQuickFont* Tiny;
  {
    TPresetBuilder B = Make("P_Tiny", 7, Segoe ? "segoeui" : "tahoma");
    B.Font->SetSharpness(1.5f);
    B.Font->SetAspect(0.8f);
    B.Font->SetWeight(Segoe ? 1.0f : 0.7f);
    B.Font->XSpacing = Segoe ? 2.0 : 1.7;
    Tiny = B.Register();
  }
  {
    // Copies everything from P_Tiny, including sharpness, weight and spacing, and changes only the
    // aspect from 0.8 to 0.9. P_Tiny must therefore be registered first.
    TPresetBuilder B("P_Tiny2", Tiny);
    B.Font->SetAspect(0.9f);
    B.Register();
  }
  TQuickFont* Normal;
  {
    TPresetBuilder B = Make("P_Normal", 11, Text);
    if (!Segoe) {
      B.Font->SetWeight(-0.075f);
      B.Font->SetAspect(0.96f);
    }
    Normal = B.Register();
  }
  {
    TPresetBuilder B("P_NormalLight", Normal);
    if (FileInFirstFolder("segoeuisl.ttf")) {
      // SetName overwrites Name_ with "segoeuisl", so the preset name is remembered and put back
      // with Rename. Height and the other values copied from P_Normal stay.
      const std::string Name = B.Font->Name();
      B.Font->SetName("segoeuisl");
      B.Rename(Name.c_str());
    } else {
      B.Font->SetWeight(-0.2f);
    }
    B.Register();
  }
  // Builds P_NormalBold and P_TitleBar as separate fonts with equal values, so one can be replaced
  // through RegisterPreset without touching the other.
  auto BoldText = [&](const char* Name) {
    TPresetBuilder B = Make(Name, 11, Text);
    if (!Segoe) B.Font->SetAspect(0.96f);
    B.Font->SetWeight(0.5f);
    B.Font->XSpacing = 0.5;
    return B;
  };
  TQuickFont* NormalBold = BoldText("P_NormalBold").Register();
  {
    // The derived presets are copies made at this moment; a later change to P_Normal does not
    // reach them.
    TPresetBuilder B("P_Large", Normal);
    B.Font->SetHeight(13);
    B.Register();
  }
  {
    TPresetBuilder B("P_LargeBold", NormalBold);
    B.Font->SetHeight(13);
    B.Register();
  }
  TQuickFont* TitleBar = BoldText("P_TitleBar").Register();
  {
    TPresetBuilder B("P_LargeTitleBar", TitleBar);
    B.Font->SetHeight(13);
    B.Register();
  }
  {
    TPresetBuilder B = Make("P_DigitWheel", 18, "OpenSans-CondLight");
    B.Font->SetWeight(0.2f);
    B.Register();
  }
  Make("P_Monospaced", 11, Segoe ? "consola" : "lucon").Register();
  // These file names carry their extension, so ResolveFontFile does not append ".ttf" to them.
  auto GlyphFont = [&](const char* Name, const char* File, uint32_t Flags) {
    TPresetBuilder B = Make(Name, 16, File);
    B.Font->SetHinting(QFH_Internal);
    B.Font->SetFilter(QFF_Sharper);
    B.Font->SetFontFlags(B.Font->FontFlags() | Flags);
    B.Register();
  };
  GlyphFont("P_QVGlyphs", "QVGlyphsEx.qvfont", FC_FF_SYMBOL);
  GlyphFont("P_WebSymbols", "WebSymbols-Regular.otf", FC_FF_SYMBOL | FC_FF_NO_SPACING);
}

// Does not set up the unit, since setup itself calls it. A folder added before the first use
// therefore comes ahead of the defaults and becomes the front one. Fonts that already have a file
// keep it until they are named again.
void AddFontFolder(const std::string& Path) {
  if (Path.empty()) return;
  std::string Folder = Path;
  if (!IsSeparator(Folder.back())) Folder += PathSeparator;
  Unit().Folders.push_back(Folder);
}

const std::vector<std::string>& FontFolders() {
  InitQuickFontUnit();
  return Unit().Folders;
}

void ClearFontFolders() { Unit().Folders.clear(); }

// ---- installed fonts ----------------------------------------------------------------------------

namespace {

std::string Trim(const std::string& S) {
  size_t B = 0, E = S.size();
  while (B < E && (S[B] == ' ' || S[B] == '\t')) ++B;
  while (E > B && (S[E - 1] == ' ' || S[E - 1] == '\t')) --E;
  return S.substr(B, E - B);
}

// Removes the first occurrence of Word (case-sensitive, as registered) and reports it.
bool RemoveWord(std::string& S, const char* Word) {
  const size_t At = S.find(Word);
  if (At == std::string::npos) return false;
  S.erase(At, std::strlen(Word));
  return true;
}

}  // namespace

// One value can name several faces: "Cambria & Cambria Math (TrueType)" is split at the ampersand
// into "Cambria" and "Cambria Math", and both records get the same file. A false return leaves
// Records unchanged.
bool ParseFontRegistryValue(const std::string& ValueName, const std::string& Data,
                            std::vector<TFontRecord>& Records) {
  const size_t Dot = Data.rfind('.');
  // A last dot that lies before the file name belongs to a folder, so the value has no extension.
  if (Dot == std::string::npos || Dot < FileNameStart(Data)) return false;
  const std::string Extension = LowerCase(Data.substr(Dot));
  if (Extension != ".ttf" && Extension != ".ttc" && Extension != ".otf") return false;
  std::string Name = ValueName;
  if (!RemoveWord(Name, "(TrueType)") && !RemoveWord(Name, "(OpenType)")) return false;
  size_t Start = 0;
  // The bound includes the end, so an empty last part is visited too; it yields no face name and
  // is dropped below.
  while (Start <= Name.size()) {
    size_t End = Name.find('&', Start);
    if (End == std::string::npos) End = Name.size();
    TFontRecord Record;
    std::string Face = Name.substr(Start, End - Start);
    // The leading space keeps words such as "Semibold" whole: "Segoe UI Semibold Italic" becomes
    // the face "Segoe UI Semibold" with style 2. "Arial Bold Italic" becomes "Arial" with style 3.
    if (RemoveWord(Face, " Bold")) Record.Style |= fsBold;
    if (RemoveWord(Face, " Italic")) Record.Style |= fsItalic;
    if (RemoveWord(Face, " Underline")) Record.Style |= fsUnderline;
    if (RemoveWord(Face, " Strikeout")) Record.Style |= fsStrikeOut;
    Record.FaceName = Trim(Face);
    Record.FileName = Data;
    if (!Record.FaceName.empty()) Records.push_back(std::move(Record));
    Start = End + 1;
  }
  return true;
}

const std::vector<TFontRecord>& InstalledFonts() {
  TUnitState& U = Unit();
  if (!U.FontsRead) {
    // Set even if the registry yields nothing, so an empty result is kept and not read again.
    U.FontsRead = true;
    for (const auto& [Name, Data] : ReadFontRegistryValues()) ParseFontRegistryValue(Name, Data, U.Fonts);
  }
  return U.Fonts;
}

void SetInstalledFonts(std::vector<TFontRecord> Fonts) {
  TUnitState& U = Unit();
  U.Fonts = std::move(Fonts);
  // Marks the table as read so that InstalledFonts does not add the registry's records to the
  // given ones.
  U.FontsRead = true;
}

int32_t FindFontFileIn(const std::vector<TFontRecord>& Records, const std::string& FaceName, uint32_t Style,
                       std::string& FileName, uint32_t& FoundStyle) {
  const TFontRecord* SameCount = nullptr;
  const TFontRecord* Regular = nullptr;
  const TFontRecord* Nearest = nullptr;
  int32_t NearestDistance = 0;
  const int32_t Wanted = BoldItalicCount(Style);
  for (const TFontRecord& R : Records) {
    if (!SameText(R.FaceName, FaceName)) continue;
    if (R.Style == Style) {
      FileName = R.FileName;
      FoundStyle = R.Style;
      return 1;
    }
    const int32_t Distance = std::abs(BoldItalicCount(R.Style) - Wanted);
    // Same number of bold and italic bits, though not the same bits: a request for bold can be met
    // by an italic record when no bold one exists.
    if (Distance == 0 && !SameCount) SameCount = &R;
    if ((R.Style & (fsBold | fsItalic)) == 0 && !Regular) Regular = &R;
    // The strict comparison keeps the earliest record among equally distant ones.
    if (!Nearest || Distance < NearestDistance) {
      Nearest = &R;
      NearestDistance = Distance;
    }
  }
  // Regular comes before a nearer style: with regular and bold records, a request for bold italic
  // gets regular, although bold is only one bit away. Nearest decides only when the face has no
  // regular record, as when regular is asked for and just bold and bold italic exist; bold then
  // wins.
  const TFontRecord* Best = SameCount ? SameCount : Regular ? Regular : Nearest;
  if (!Best) return 0;
  FileName = Best->FileName;
  FoundStyle = Best->Style;
  return 2;
}

int32_t FindFontFile(const std::string& FaceName, uint32_t Style, std::string& FileName, uint32_t& FoundStyle) {
  return FindFontFileIn(InstalledFonts(), FaceName, Style, FileName, FoundStyle);
}

#ifndef _WIN32
// Elsewhere there is no system font folder, no font registry and no message box; the shared
// artwork folder supplies the faces, and a missing module is reported on the error stream.
std::string SystemFontFolder() { return {}; }
std::vector<std::pair<std::string, std::string>> ReadFontRegistryValues() { return {}; }
std::string FontPathForModule(const std::string& Utf8Path) { return Utf8Path; }
bool FontFileExists(const std::string& Utf8Path) {
  if (Utf8Path.empty()) return false;
  std::error_code Error;
  // The char8_t string makes the path constructor read the bytes as UTF-8. Passing the error code
  // makes a missing or unreadable path return false instead of throwing.
  const std::u8string U8(Utf8Path.begin(), Utf8Path.end());
  return std::filesystem::is_regular_file(std::filesystem::path(U8), Error);
}
void ShowFontCacheMissingBox(const char* Title, const char* Text) { std::fprintf(stderr, "%s: %s\n", Title, Text); }
#endif
