// The host's pictures: a bottom-up buffer (the preview's layout) comes out of the PNG top row first.
#include "HostImage.h"

#include <gtest/gtest.h>

#include "DIBmpCodec.h"

namespace {

TEST(HostImage, BottomUpRowsArriveTopDown) {
  // Three pixels by two rows, no padding, the bottom row first: blue on the bottom, red on top.
  const uint8_t buffer[] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255};
  const std::vector<uint8_t> png = vphost::EncodeBgrPng(buffer + 9, 3, 2, -9);
  ASSERT_FALSE(png.empty());
  dibcodec::DecodedImage image;
  ASSERT_EQ(dibcodec::ReadPng(png, image), dibcodec::Status::Ok);
  ASSERT_EQ(image.width, 3);
  ASSERT_EQ(image.height, 2);
  ASSERT_EQ(image.bitCount, 24);
  const uint8_t* top = image.pixels.data();
  const uint8_t* bottom = top + image.stride;
  EXPECT_EQ(top[8], 255);  // the last pixel of the top row is red
  EXPECT_EQ(top[6], 0);
  EXPECT_EQ(bottom[0], 255);  // the bottom row is blue
  EXPECT_EQ(bottom[2], 0);
  EXPECT_TRUE(vphost::EncodeBgrPng(buffer, 0, 2, 9).empty());
}

}  // namespace
