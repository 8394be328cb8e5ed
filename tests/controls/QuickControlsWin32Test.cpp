// The Win32 helpers under Wine: regions keep their pixels both ways, and a drop of file names
// longer than 260 characters hands every name over whole.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstring>

#include "QuickControlsWin32.h"

namespace {

TEST(QuickControlsWin32, RegionsKeepTheirPixels) {
  TQuickRegion Shape(vcl::TRect{0, 0, 100, 60});
  Shape.Subtract(vcl::TRect{20, 10, 50, 40});
  Shape.Unite(vcl::TRect{120, 5, 130, 15});
  HRGN Platform = CreatePlatformRegion(Shape);
  ASSERT_NE(Platform, nullptr);
  EXPECT_FALSE(PtInRegion(Platform, 30, 20));
  EXPECT_TRUE(PtInRegion(Platform, 10, 20));
  EXPECT_TRUE(PtInRegion(Platform, 125, 10));
  const TQuickRegion Back = RegionFromPlatform(Platform);
  EXPECT_EQ(Back.Area(), Shape.Area());
  TQuickRegion Difference = Back;
  Difference.Subtract(Shape);
  EXPECT_TRUE(Difference.IsEmpty());
  DeleteObject(Platform);
  HRGN Empty = CreatePlatformRegion(TQuickRegion());
  RECT Box;
  EXPECT_EQ(GetRgnBox(Empty, &Box), NULLREGION);
  DeleteObject(Empty);
}

// A drop handle as the shell builds it: DROPFILES, then wide names each ending in 0, then 0.
HGLOBAL MakeDrop(const std::vector<std::wstring>& Names) {
  size_t Chars = 1;
  for (const auto& N : Names) Chars += N.size() + 1;
  HGLOBAL Memory = GlobalAlloc(GHND, sizeof(DROPFILES) + Chars * sizeof(wchar_t));
  auto* Files = static_cast<DROPFILES*>(GlobalLock(Memory));
  Files->pFiles = sizeof(DROPFILES);
  Files->pt = POINT{7, 9};
  Files->fWide = TRUE;
  auto* Out = reinterpret_cast<wchar_t*>(reinterpret_cast<uint8_t*>(Files) + sizeof(DROPFILES));
  for (const auto& N : Names) {
    std::memcpy(Out, N.c_str(), (N.size() + 1) * sizeof(wchar_t));
    Out += N.size() + 1;
  }
  GlobalUnlock(Memory);
  return Memory;
}

TEST(QuickControlsWin32, DroppedNamesArriveWhole) {
  const std::wstring Long = L"C:\\" + std::wstring(300, L'd') + L"\\take.wav";
  const std::wstring Short = L"C:\\x\\\u00e9t\u00e9.wav";
  HGLOBAL Drop = MakeDrop({Long, Short});
  const auto Names = DroppedFileNames(static_cast<HDROP>(Drop));
  ASSERT_EQ(Names.size(), 2u);
  EXPECT_EQ(Names[0].size(), Long.size());
  EXPECT_EQ(Names[0].substr(Names[0].size() - 9), "\\take.wav");
  EXPECT_EQ(Names[1], "C:\\x\\\xc3\xa9t\xc3\xa9.wav");
  GlobalFree(Drop);
}

}  // namespace
