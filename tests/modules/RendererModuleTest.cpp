// The signal-processing module hands out the vector renderer through its export
// "AggCreateInstance": loaded as a module (a DLL under Wine), its renderer fills a circle with
// the coverage the circle's area and edge call for.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "DovRenderer.h"
#include "SharedLibrary.h"

namespace {

TEST(RendererModule, ExportedFactoryFillsACircle) {
  ModuleHandle module = OpenModuleFile(RENDERER_MODULE);
  ASSERT_NE(nullptr, module) << RENDERER_MODULE;
  auto create = reinterpret_cast<dovrender::TCreateInstance>(
      ResolveModuleSymbol(module, "AggCreateInstance"));
  ASSERT_NE(nullptr, create);
  dovrender::IRenderer* r = create();
  ASSERT_NE(nullptr, r);

  constexpr int kSize = 40;
  std::vector<uint32_t> pixels(kSize * kSize, 0);
  r->Attach(reinterpret_cast<uint8_t*>(pixels.data()), kSize, kSize, kSize * 4);
  r->SetFillColor(0xFF0000FF);  // opaque red, $AABBGGRR
  r->ResetPath();
  r->AddEllipse(20, 20, 12, 12, dovrender::kEllipseClockwise);
  r->DrawPath(dovrender::kDrawFill);
  r->Free();

  double coverage = 0;
  for (uint32_t p : pixels) coverage += (p >> 24) / 255.0;
  EXPECT_NEAR(std::numbers::pi * 12 * 12, coverage, 3.0);
  EXPECT_EQ(0xFFFF0000u, pixels[20 * kSize + 20]);     // centre: red in BGRA memory order
  EXPECT_EQ(0u, pixels[2 * kSize + 2]);                // far corner untouched
  const uint32_t edge = pixels[20 * kSize + 8];        // pixel centre (8, 20) lies on the edge
  EXPECT_GT(edge >> 24, 64u);
  EXPECT_LT(edge >> 24, 192u);
  EXPECT_EQ(edge >> 24, (edge >> 16) & 0xFF) << "premultiplied: red equals alpha";
  CloseModule(module);
}

}  // namespace
