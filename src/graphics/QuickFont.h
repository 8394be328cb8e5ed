// The toolkit's fonts: TQuickFont describes a font (file, pixel height, stretch, synthetic weight,
// slant, sharpness, filter, hinting, spacing, colour) and measures and draws text into 32-bit
// bitmaps through the font-cache module. Controls name fonts by preset ("P_Normal", ...); files are
// found through the font folders and the table of installed fonts.
//
// Number formats: sizes and spacings in pixels (floating point); Color is a colour word as the
// caller uses it, -1 meaning none (the control's colour applies); the colour passed to DrawText is
// $AARRGGBB (alpha byte ignored) and Alpha runs 0..256 (256 opaque, up to 512 boosts edges).
// Paths are UTF-8 with the platform separator; folders end with it. Text is UTF-16.
// Threads: interface thread only; presets, folders and the installed-fonts table are global.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "FontCacheApi.h"

class TDIB;

// The platform headers map DrawText to their own function; here the name is ours. Windows code
// that needs the platform's call spells it DrawTextW.
#ifdef DrawText
#undef DrawText
#endif

enum TQFFilter : uint16_t {
  QFF_None, QFF_Default, QFF_Sharper, QFF_Smoother, QFF_Greyscale, QFF_Blur, QFF_LightShadow,
  QFF_StrongShadow, QFF_Glow, QFF_OutGlow
};
enum TQFHinting : uint16_t { QFH_None, QFH_Default, QFH_Light, QFH_Internal, QFH_LCD };

// Style bits of an installed font.
enum : uint32_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFontRecord {
  std::string FaceName;  // "Arial", "Segoe UI", ...
  std::string FileName;  // as registered: usually a bare file name, sometimes a full path
  uint32_t Style = 0;    // fs* bits
  friend bool operator==(const TFontRecord&, const TFontRecord&) = default;
};

// The parts of a framework font that AssignFromFont reads.
struct TFontSpec {
  std::string Name;    // face name, e.g. "Tahoma"
  double Size = 8;     // points
  int32_t Height = 0;  // pixels (the sign is ignored)
  bool Bold = false;
  bool Italic = false;
  int32_t Color = 0;
};

// A rectangle in floating-point pixels (DrawTextF).
struct TQFRectF {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TQuickFont : public vcl::TPersistent {
 public:
  TQuickFont();
  ~TQuickFont() override;
  TQuickFont(const TQuickFont&) = delete;
  TQuickFont& operator=(const TQuickFont&) = delete;
  const char* ClassName() const override { return "TQuickFont"; }

  // Copies name, file, description, spacing and YOffset (not Color), then Changed.
  void Assign(vcl::TPersistent* Source) override;
  void AssignAll(const TQuickFont& Source);  // Assign, and Color as well
  void AssignFromFont(const TFontSpec& Font);
  // With no Name, AssignFromFont; otherwise only a missing Color (-1) is taken from Font.
  void AssignDefault(const TFontSpec& Font);
  // Back to the defaults of a new font (Name "arial"), without notifying.
  void ResetDefaults();

  const std::string& Name() const { return Name_; }
  void SetName(const std::string& Value);
  // Sets Name alone, resolving nothing (a preset being built takes its name this way).
  void Rename(const std::string& Value) { Name_ = Value; }
  float Height() const { return Desc_.Height; }
  void SetHeight(float Value);   // |Value| clamped to 1..1000
  float Size() const { return Desc_.Height * 3 / 4; }
  void SetSize(float Value);     // Height <- |Value * 4 / 3|
  float Aspect() const { return Desc_.Aspect; }
  void SetAspect(float Value);
  float Weight() const { return Desc_.Weight; }
  void SetWeight(float Value);
  float WeightAspect() const { return Desc_.WeightAspect; }
  void SetWeightAspect(float Value);  // below 0 becomes 0
  float Italic() const { return Desc_.Italic; }
  void SetItalic(float Value);
  float Sharpness() const { return Desc_.Sharpness; }
  void SetSharpness(float Value);
  TQFFilter Filter() const { return static_cast<TQFFilter>(Desc_.Filter); }
  void SetFilter(TQFFilter Value);
  TQFHinting Hinting() const { return static_cast<TQFHinting>(Desc_.Hinting); }
  void SetHinting(TQFHinting Value);
  uint32_t FontFlags() const { return Desc_.FontFlags; }
  void SetFontFlags(uint32_t Value);  // FC_FF_* bits

  // Spacing and offset are plain fields: they go into every command and never re-realise.
  double XSpacing = 0;
  double YSpacing = 1;
  double MaxXSpacing = 8;
  double YOffset = 0;

  int32_t Color() const { return Color_; }
  void SetColor(int32_t Value);  // notifies, but the font stays realised

  vcl::TNotifyEvent OnChange;

  // Height to YOffset are streamed only for a font that is not a preset (a preset supplies them).
  bool StoresDescription() const;

  const std::string& FileName() const { return FileName_; }
  const FcFontDesc& Description() const { return Desc_; }
  FcFont* Handle() const { return Handle_; }
  bool Dirty() const { return Dirty_; }

  void Changed();   // Dirty, then OnChange
  void Realize();   // (re)creates Handle from FileName and the description; null without the module

  // Measuring: the text's box (line boxes unless Flags ask for ink, bits 20-21).
  void TextExtent(const std::u16string& Text, uint32_t Flags, double& Width, double& Height);
  void TextSize(const std::u16string& Text, uint32_t Flags, int32_t& Width, int32_t& Height);
  // An odd-step line distance derived from the x-height: Round(x) + ((Round(x*2.5*Factor) - Round(x)) or 1).
  int32_t LineHeight(double Factor);
  float MetricsValue();  // the x-height in pixels, 0 without a font object
  bool GetMetrics(FcMetrics& Metrics);

  // Fills Command's spacing fields and executes it (realising a dirty font first).
  bool Execute(FcTextCommand& Command);

 private:
  void StoreDescValue(float& Field, float Value);
  void SetFileName(const std::string& Value, bool& Modified);
  void EnsureRealized();
  void FreeHandle();

  std::string Name_;
  std::string FileName_;
  FcFontDesc Desc_{};
  int32_t Color_ = -1;
  FcFont* Handle_ = nullptr;
  bool Dirty_ = true;
};

// Draws or measures Text in Rect (drawing coordinates of DIB). Nothing is drawn with Alpha < 1
// unless Flags ask for a result (bits 20-21); with a result mode Rect receives it. Bit 18 clips to
// Rect. DrawText rounds the result to whole pixels.
void DrawTextF(TDIB* DIB, TQuickFont* Font, const std::u16string& Text, int32_t Alpha, uint32_t Color,
               uint32_t Flags, TQFRectF& Rect);
void DrawText(TDIB* DIB, TQuickFont* Font, const std::u16string& Text, int32_t Alpha, uint32_t Color,
              uint32_t Flags, vcl::TRect& Rect);

// ---- presets ------------------------------------------------------------------------------------

// Makes sure the unit is set up (module, folders, presets); every function below calls it.
void InitQuickFontUnit();
// Frees the presets, clears the folders and releases the module; the next use sets up again.
void DoneQuickFontUnit();

// Takes ownership; a preset of the same name (case-insensitive) is freed and replaced in place.
void RegisterPreset(std::unique_ptr<TQuickFont> Font);
int32_t FindPreset(const std::string& Name);  // -1 when absent
int32_t PresetCount();
TQuickFont* Preset(int32_t Index);
// Frees the presets and builds the standard ones from the current font folders.
void CreateStandardPresets();

// ---- font folders -------------------------------------------------------------------------------

void AddFontFolder(const std::string& Path);  // a separator is appended when missing
const std::vector<std::string>& FontFolders();
void ClearFontFolders();
// The system's font folder (Windows: "<windows>\Fonts\"); empty where there is none.
std::string SystemFontFolder();

// ---- installed fonts ----------------------------------------------------------------------------

// The table, read from the system's font registry on first use (empty off Windows).
const std::vector<TFontRecord>& InstalledFonts();
void SetInstalledFonts(std::vector<TFontRecord> Fonts);  // replaces the table (tests)
// Adds the records of one registry value ("Arial Bold (TrueType)" = "arialbd.ttf"); false when
// the value is not a TrueType or OpenType font.
bool ParseFontRegistryValue(const std::string& ValueName, const std::string& Data,
                            std::vector<TFontRecord>& Records);
// Reads the raw values of the registry key (Windows); empty elsewhere.
std::vector<std::pair<std::string, std::string>> ReadFontRegistryValues();

// 1: a record of FaceName with exactly Style; 2: the best other record of that face; 0: none.
int32_t FindFontFile(const std::string& FaceName, uint32_t Style, std::string& FileName,
                     uint32_t& FoundStyle);
int32_t FindFontFileIn(const std::vector<TFontRecord>& Records, const std::string& FaceName,
                       uint32_t Style, std::string& FileName, uint32_t& FoundStyle);

// The path as the module's file functions take it (the ANSI code page on Windows).
std::string FontPathForModule(const std::string& Utf8Path);
// True when Utf8Path names a file (not a folder). Silent: on Windows the query runs with this
// thread's critical-error and open-file boxes off (an empty drive never prompts), and the
// thread's error mode is given back as it was.
bool FontFileExists(const std::string& Utf8Path);
