// The Windows side of the fonts: a missing font-cache module shows the toolkit's message box once
// (a watcher thread reads and closes it, so nothing waits for a person) and leaves fonts
// unrealised; the module loads from an explicit path and draws; the installed-fonts table comes
// from the system's font registry.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "DIBmp.h"
#include "QuickFont.h"
#include "QuickFontModule.h"
#include "TestPaths.h"

namespace {

std::string WindowsPath(std::string Path) {
  for (char& C : Path)
    if (C == '/') C = '\\';
  return Path.size() > 1 && Path[0] == '\\' ? "Z:" + Path : Path;
}

std::string SharedDist() { return WindowsPath(vptest::BinaryDir() + "/dist/Shared/"); }

// Closes every message box with the given title while it runs and remembers what they said.
class TBoxWatcher {
 public:
  explicit TBoxWatcher(const wchar_t* Title) : Title_(Title), Thread_([this] { Run(); }) {}
  ~TBoxWatcher() { Stop(); }
  void Stop() {
    Done_ = true;
    if (Thread_.joinable()) Thread_.join();
  }
  int Seen() const { return Seen_; }
  const std::wstring& Text() const { return Text_; }

 private:
  void Run() {
    HWND Last = nullptr;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Done_ && std::chrono::steady_clock::now() < Deadline) {
      HWND Box = FindWindowW(L"#32770", Title_);
      if (Box && IsWindowVisible(Box)) {
        if (Box != Last) {
          ++Seen_;
          wchar_t Buffer[256] = {};
          GetDlgItemTextW(Box, 0xFFFF, Buffer, 255);  // the message box's text control
          Text_ = Buffer;
          Last = Box;
        }
        PostMessageW(Box, WM_COMMAND, IDOK, 0);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  const wchar_t* Title_;
  std::atomic<bool> Done_{false};
  std::atomic<int> Seen_{0};
  std::wstring Text_;
  std::thread Thread_;
};

void UseModule(const std::string& Path) {
  DoneQuickFontUnit();
  SetFontCacheModulePath(Path);
  SetFontCacheMissingNotice(nullptr);
}

TEST(QuickFontWin32Test, AMissingModuleShowsTheBoxOnceAndFontsStayUnrealised) {
  UseModule(SharedDist() + "NoSuchFolder\\RivizIdorOvevo.dll");
  TBoxWatcher Watcher(L"Failed to load RivizIdorOvevo");
  EXPECT_FALSE(FontCacheLoaded());
  EXPECT_FALSE(FontCacheLoaded());
  {
    TQuickFont Font;
    Font.SetName("P_Normal");
    double W = -1, H = -1;
    Font.TextExtent(u"text", 0, W, H);
    EXPECT_EQ(W, 0);
    EXPECT_EQ(Font.Handle(), nullptr);
    TDIB DIB(20, 20, 32, true);
    vcl::TRect R{0, 0, 20, 20};
    DrawText(&DIB, &Font, u"text", 256, 0xFFFFFFFF, 0, R);
  }
  ReleaseFontCacheModule();
  EXPECT_FALSE(FontCacheLoaded()) << "a later attempt";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Watcher.Stop();
  EXPECT_EQ(Watcher.Seen(), 1);
  EXPECT_EQ(Watcher.Text(), L"RivizIdorOvevo DLL not found!");
  DoneQuickFontUnit();
}

TEST(QuickFontWin32Test, TheModuleLoadsByPathAndDraws) {
  UseModule(SharedDist() + "RivizIdorOvevo.dll");
  TBoxWatcher Watcher(L"Failed to load RivizIdorOvevo");
  InitQuickFontUnit();
  ClearFontFolders();
  AddFontFolder(SharedDist() + "Artwork\\Fonts");
  CreateStandardPresets();
  ASSERT_TRUE(FontCacheLoaded());
  TQuickFont Font;
  Font.SetName("P_Normal");
  EXPECT_EQ(Font.FileName(), SharedDist() + "Artwork\\Fonts\\OpenSans-Regular.ttf");
  int32_t W = 0, H = 0;
  Font.TextSize(u"Hello", 0, W, H);
  EXPECT_GT(W, 15);
  EXPECT_GT(H, 8);
  TDIB DIB(60, 24, 32, true);
  vcl::TRect R{2, 2, 60, 24};
  DrawText(&DIB, &Font, u"Hello", 256, 0xFF000000, FC_TF_RESULT_INK, R);
  EXPECT_GT(R.Width(), 10);
  bool Inked = false;
  for (int32_t Y = 0; Y < DIB.Height(); ++Y)
    for (int32_t X = 0; X < DIB.Width(); ++X) Inked |= DIB.RowPtr(Y)[X * 4 + 3] != 0;
  EXPECT_TRUE(Inked);
  Watcher.Stop();
  EXPECT_EQ(Watcher.Seen(), 0);
  DoneQuickFontUnit();
}

// Font files are looked for and opened (by the module) with the system's error boxes off, and
// the calling thread's error mode comes back exactly as the host had it.
TEST(QuickFontWin32Test, FileChecksAndTheModulesFileOpeningKeepTheCallersErrorMode) {
  UseModule(SharedDist() + "RivizIdorOvevo.dll");
  TBoxWatcher Watcher(L"Failed to load RivizIdorOvevo");
  InitQuickFontUnit();
  ASSERT_TRUE(FontCacheLoaded());
  const std::string Fonts = SharedDist() + "Artwork\\Fonts\\";
  struct {
    std::string Path;
    bool Exists;
  } Cases[] = {
      {Fonts + "OpenSans-Regular.ttf", true},
      {Fonts + "NoSuchFace.ttf", false},
      {SharedDist() + "Artwork", false},     // a folder is no font file
      {"Q:\\NoDisk\\Face.ttf", false},       // a drive that is not there
  };
  const UINT HostMode = SEM_NOGPFAULTERRORBOX;  // the caller's own choice, without the quiet flags
  DWORD Saved = 0;
  ASSERT_TRUE(SetThreadErrorMode(HostMode, &Saved));
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Path);
    EXPECT_EQ(FontFileExists(C.Path), C.Exists);
    EXPECT_EQ(GetThreadErrorMode(), HostMode);
    TQuickFont Font;
    Font.SetName(C.Path);
    Font.Realize();  // the module opens the file (or its fallback face)
    EXPECT_NE(Font.Handle(), nullptr);
    EXPECT_EQ(GetThreadErrorMode(), HostMode);
  }
  EXPECT_FALSE(FontFileExists(""));
  SetThreadErrorMode(Saved, nullptr);
  Watcher.Stop();
  EXPECT_EQ(Watcher.Seen(), 0);
  DoneQuickFontUnit();
}

TEST(QuickFontWin32Test, TheInstalledFontsComeFromTheRegistry) {
  const auto Values = ReadFontRegistryValues();
  ASSERT_FALSE(Values.empty()) << "the system's font key is empty";
  const std::vector<TFontRecord>& Fonts = InstalledFonts();
  ASSERT_FALSE(Fonts.empty());
  for (const TFontRecord& R : Fonts) {
    EXPECT_EQ(R.FaceName.find("(TrueType)"), std::string::npos) << R.FaceName;
    EXPECT_EQ(R.FaceName.find(" Bold"), std::string::npos) << R.FaceName;
    EXPECT_FALSE(R.FaceName.empty());
    EXPECT_EQ(R.FaceName, R.FaceName.substr(R.FaceName.find_first_not_of(' '))) << "untrimmed";
    std::string File;
    uint32_t Style = 0;
    EXPECT_NE(FindFontFile(R.FaceName, R.Style, File, Style), 0) << R.FaceName;
  }
  EXPECT_EQ(SystemFontFolder().substr(SystemFontFolder().size() - 7), "\\Fonts\\");
}

}  // namespace
