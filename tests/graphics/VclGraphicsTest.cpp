// The framework classes the bitmaps stand on: streams, ownership, the filer and the picture
// registry.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Classes.h"
#include "DIBmp.h"
#include "Graphics.h"
#include "TestPaths.h"

using namespace vcl;

namespace {
void RemoveFile(const std::string& Name) {
#ifdef _WIN32
  _wremove(reinterpret_cast<const wchar_t*>(Utf8ToUtf16(Name).c_str()));
#else
  std::remove(Name.c_str());
#endif
}
}  // namespace

TEST(VclStreams, MemoryStreamGrowsSeeksAndRefusesShortReads) {
  TMemoryStream S;
  S.WriteBuffer("abcdef", 6);
  EXPECT_EQ(S.Size(), 6);
  EXPECT_EQ(S.Position(), 6);
  S.SetPosition(2);
  char Buffer[4]{};
  S.ReadBuffer(Buffer, 3);
  EXPECT_STREQ(Buffer, "cde");
  EXPECT_EQ(S.Read(Buffer, 3), 1);  // only "f" is left
  EXPECT_THROW(S.ReadBuffer(Buffer, 1), EReadError);
  EXPECT_THROW(S.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
  S.Seek(10, TSeekOrigin::soBeginning);  // writing past the end fills the gap
  S.WriteBuffer("z", 1);
  EXPECT_EQ(S.Size(), 11);
  S.SetSize(3);
  EXPECT_EQ(S.Position(), 3);
  TReadOnlyMemoryStream R("xy", 2);
  EXPECT_THROW(R.WriteBuffer("q", 1), EWriteError);
}

TEST(VclStreams, FileStreamTakesUtf8Paths) {
  const std::string Name = vptest::BinaryDir() + "/vcl-stream-\xC3\xA9\xE2\x82\xAC.bin";
  {
    TFileStream Out(Name, fmCreate);
    Out.WriteBuffer("hello", 5);
  }
  {
    TFileStream In(Name, fmOpenRead);
    EXPECT_EQ(In.Size(), 5);
    char Buffer[6]{};
    In.ReadBuffer(Buffer, 5);
    EXPECT_STREQ(Buffer, "hello");
    EXPECT_THROW(In.ReadBuffer(Buffer, 1), EReadError);
  }
  EXPECT_THROW(TFileStream(Name + ".missing", fmOpenRead), EFOpenError);
  RemoveFile(Name);
  EXPECT_EQ(Utf8ToUtf16("a\xC3\xA9\xF0\x9F\x98\x80\xFF"), std::u16string(u"a\u00E9\U0001F600\uFFFD"));
}

TEST(VclComponents, OwnerFreesOwnedLastFirst) {
  static std::string Order;
  struct TNamed : TComponent {
    TNamed(TComponent* Owner, char C) : TComponent(Owner), Tag(C) {}
    ~TNamed() override { Order += Tag; }
    char Tag;
  };
  Order.clear();
  {
    TComponent Owner(nullptr);
    new TNamed(&Owner, 'a');
    auto* B = new TNamed(&Owner, 'b');
    new TNamed(B, 'c');
    new TNamed(&Owner, 'd');
  }
  // Each component's own destructor runs before it frees what it owns.
  EXPECT_EQ(Order, "dbca");
}

TEST(VclGraphics, PictureRegistry) {
  static int Made = 0;
  struct Tag {};
  static Tag TagA;
  auto Factory = +[]() -> std::unique_ptr<TGraphic> {
    ++Made;
    return std::make_unique<TDIBmp>();
  };
  TPicture::RegisterFileFormat(".XyZ", "Test format", Factory, &TagA);
  TPicture::RegisterClipboardFormat(0x7001, Factory, &TagA);
  ASSERT_NE(TPicture::FindFileFormat("xyz"), nullptr);
  EXPECT_EQ(TPicture::FindFileFormat("XYZ")->Description, "Test format");
  EXPECT_TRUE(TPicture::SupportsClipboardFormat(0x7001));
  TPicture Picture;
  EXPECT_THROW(Picture.LoadFromFile("nothing.unknownext"), EInvalidGraphic);
  // The bitmap's loader hands unknown extensions back to the picture: no endless recursion.
  const std::string Loop = vptest::BinaryDir() + "/vcl-picture-loop.xyz";
  {
    TFileStream Out(Loop, fmCreate);
    Out.WriteBuffer("BM", 2);
  }
  EXPECT_THROW(Picture.LoadFromFile(Loop), EInvalidGraphic);
  RemoveFile(Loop);
  EXPECT_EQ(Picture.Graphic(), nullptr);  // a failed load leaves the picture as it was
  EXPECT_EQ(Made, 1);
  TPicture::UnregisterGraphicClass(&TagA);
  EXPECT_EQ(TPicture::FindFileFormat("xyz"), nullptr);
  EXPECT_FALSE(TPicture::SupportsClipboardFormat(0x7001));

  // Assigning between unrelated classes is refused with a conversion error.
  TCanvas Canvas;
  TDIB Bitmap;
  EXPECT_THROW(Bitmap.Assign(&Canvas), EConvertError);
  EXPECT_TRUE(Bitmap.GetEmpty());
}

TEST(VclGraphics, FilerCollectsBinaryProperties) {
  TDIB Source(2, 2, 32, true);
  std::memset(Source.Image()->PBits, 0x3C, Source.Size());
  TFiler Filer;
  Filer.Collect(&Source);
  const auto* Data = Filer.FindBinaryProperty("Data");
  const auto* Dib = Filer.FindBinaryProperty("DIB");
  ASSERT_NE(Data, nullptr);
  ASSERT_NE(Dib, nullptr);
  EXPECT_TRUE(Data->HasData);
  EXPECT_FALSE(Dib->HasData);  // read, never written
  EXPECT_FALSE(Dib->WriteData);

  // The "DIB" reader takes a BMP stream into the bitmap it was collected from.
  TMemoryStream Stream;
  Source.SaveToStream(&Stream);
  Stream.SetPosition(0);
  TDIB Target;
  TFiler TargetFiler;
  TargetFiler.Collect(&Target);
  TargetFiler.FindBinaryProperty("DIB")->ReadData(&Stream);
  EXPECT_EQ(Target.Width(), 2);
  EXPECT_EQ(Target.OnGetPixel(1, 1), 0x3C3C3C3Cu);

  TFiler EmptyFiler;
  TDIB Empty;
  EmptyFiler.Collect(&Empty);
  EXPECT_FALSE(EmptyFiler.FindBinaryProperty("Data")->HasData);
}
