// Bitmap lists: the owned strip, its cell size and PPI scaling.
#include "BmpLists.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(DIBmpList, GlyphChangesSetTheCellSize) {
  TDIBmpList List(nullptr);
  EXPECT_TRUE(List.Glyph()->GetEmpty());
  TDIBmp Strip(90, 12, 32, true);
  Strip.SetQVCount(4);
  List.SetGlyph(&Strip);
  EXPECT_EQ(List.Glyph()->QVCount(), 4);
  EXPECT_EQ(List.DefaultWidth, 23);
  EXPECT_EQ(List.DefaultHeight, 12);

  // A change made on the owned bitmap itself counts too.
  List.Glyph()->SetQVCount(-30);
  EXPECT_EQ(List.DefaultWidth, 30);

  TDIBmp Empty;
  List.SetGlyph(&Empty);
  EXPECT_TRUE(List.Glyph()->GetEmpty());
  EXPECT_EQ(List.DefaultWidth, 30);  // an empty bitmap keeps the previous sizes
  EXPECT_EQ(List.DefaultHeight, 12);
}

TEST(DIBmpList, ScalingTwiceToOnePPIResamplesOnce) {
  TDIBmpList List(nullptr);
  TDIBmp Strip(60, 10, 32, true);
  std::memset(Strip.Image()->PBits, 0, Strip.Size());
  Strip.SetQVCount(-20);
  List.SetGlyph(&Strip);
  List.ScaleToPPI(144, 0);
  EXPECT_EQ(List.Glyph()->Width(), 90);
  EXPECT_EQ(List.DefaultWidth, 30);
  EXPECT_EQ(List.DefaultHeight, 15);
  TDIBSharedImage* Scaled = List.Glyph()->Image();
  List.ScaleToPPI(144, 0);
  EXPECT_EQ(List.Glyph()->Image(), Scaled);
  List.ScaleToPPI(72, 0);  // below 96 counts as 96: back to the design size
  EXPECT_EQ(List.Glyph()->PixelsPerInch(), 96);
  EXPECT_EQ(List.DefaultWidth, 20);
}

TEST(DIBmpList, RefusedScalingKeepsTheGlyphAndItsCellSize) {
  TDIBmpList List(nullptr);
  TDIBmp Strip(60, 10, 32, true);
  std::memset(Strip.Image()->PBits, 0, Strip.Size());
  Strip.SetQVCount(-20);
  List.SetGlyph(&Strip);
  TDIBSharedImage* Before = List.Glyph()->Image();
  EXPECT_THROW(List.ScaleToPPI(144, rsModeBits), vcl::EInvalidGraphicOperation);
  EXPECT_EQ(List.Glyph()->Image(), Before);
  EXPECT_EQ(List.Glyph()->PixelsPerInch(), 96);
  EXPECT_EQ(List.DefaultWidth, 20);
  EXPECT_EQ(List.DefaultHeight, 10);
  List.ScaleToPPI(144, 0);  // the same request without the variant bits goes through
  EXPECT_EQ(List.DefaultWidth, 30);
}

TEST(DIBmpList, OwnerFreesTheList) {
  vcl::TComponent Owner(nullptr);
  auto* List = new TDIBmpList(&Owner);
  EXPECT_EQ(Owner.ComponentCount(), 1);
  EXPECT_EQ(List->Owner(), &Owner);
  delete List;  // leaving on its own unregisters it
  EXPECT_EQ(Owner.ComponentCount(), 0);
  new TDIBmpList(&Owner);  // freed with the owner (the sanitizers see a leak otherwise)
}
