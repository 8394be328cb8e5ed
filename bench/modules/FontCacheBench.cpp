// Ratios measured side by side in one run:
//  - drawing a 20-character label in the normal preset's style at 13 and 26 px from the glyph
//    cache, against FreeType loading and rendering the same glyphs (target: at least 10x faster);
//  - measuring it, against FreeType loading its glyphs (target: at least 20x faster);
//  - the pool's banded shading of 1024 x 1024 pixels against one thread (target: at least
//    0.7 x the worker count).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "FontCacheApi.h"
#include "FontCacheModule.h"
#include "WorkerPool.h"

namespace {

const char* kFontPath = "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf";
const char16_t kLabel[] = u"Volume -6.0 dB gain!";  // 20 characters

FcTextCommand LabelCommand(std::vector<uint32_t>& pixels, int w, int h, uint32_t flags) {
  FcTextCommand c{};
  c.Pixels = reinterpret_cast<uint8_t*>(pixels.data());
  c.Stride = w * 4;
  c.ClipWidth = c.BitmapWidth = w;
  c.ClipHeight = c.BitmapHeight = h;
  c.Right = w;
  c.Bottom = h;
  c.Text = reinterpret_cast<const uint16_t*>(kLabel);
  c.Color = 0xE0E0E0;
  c.Alpha = 256;
  c.Flags = flags;
  c.YSpacing = 1;
  c.MaxXSpacing = 8;
  return c;
}

void TextBenchmarks(float height) {
  FcFontDesc d{};
  d.Height = height;
  d.Aspect = 0.96f;
  d.Weight = -0.075f;
  d.Sharpness = 1;
  d.Filter = FC_FILTER_DEFAULT;
  d.Hinting = FC_HINTING_DEFAULT;
  FcFont* font = fontcache::AcquireFont(kFontPath, &d);
  const int w = int(height * 16), h = int(height * 2);
  std::vector<uint32_t> pixels(size_t(w) * h);
  auto draw = [&] {
    FcTextCommand c = LabelCommand(pixels, w, h, FC_TF_VCENTER);
    font->Ops->Execute(font, &c);
  };
  auto measure = [&] {
    FcTextCommand c = LabelCommand(pixels, w, h, FC_TF_RESULT_BOX | FC_TF_MEASURE_ONLY);
    font->Ops->Execute(font, &c);
    benchmark::DoNotOptimize(c.Right);
  };
  draw();  // fill the cache

  FT_Library lib;
  FT_Face face;
  FT_Init_FreeType(&lib);
  FT_New_Face(lib, kFontPath, 0, &face);
  FT_Set_Char_Size(face, 0, FT_F26Dot6(height * 64), 72, 72);
  std::vector<FT_UInt> glyphs;
  for (char16_t ch : std::u16string(kLabel)) glyphs.push_back(FT_Get_Char_Index(face, ch));
  auto ftRender = [&] {
    for (FT_UInt g : glyphs) {
      FT_Load_Glyph(face, g, FT_LOAD_TARGET_NORMAL | FT_LOAD_FORCE_AUTOHINT);
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
    }
  };
  auto ftLoad = [&] {
    for (FT_UInt g : glyphs) FT_Load_Glyph(face, g, FT_LOAD_TARGET_NORMAL | FT_LOAD_FORCE_AUTOHINT);
  };
  const std::string px = std::to_string(int(height)) + "px";
  const double ours = vpbench::MinSeconds(draw, 2000), theirs = vpbench::MinSeconds(ftRender, 500);
  vpbench::Report("FontCache/draw_label_" + px + "/speedup_vs_freetype_render", theirs / ours,
                  vpbench::Goal::AtLeast, 10);
  const double oursM = vpbench::MinSeconds(measure, 2000), load = vpbench::MinSeconds(ftLoad, 500);
  vpbench::Report("FontCache/measure_label_" + px + "/speedup_vs_freetype_load", load / oursM,
                  vpbench::Goal::AtLeast, 20);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  font->Ops->Free(font);
}

// A radial light over premultiplied pixels, standing in for the gradient control's kernel.
struct ShadeJob {
  std::vector<uint32_t>* Pixels;
  int W, H;
};
void ShadeRows(const ShadeJob& job, int y0, int y1) {
  const double cx = job.W / 2.0, rx2 = double(job.W) * job.W / 2.0;
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = job.Pixels->data() + size_t(y) * job.W;
    for (int x = 0; x < job.W; ++x) {
      const double dx = x - cx, dy = y * 1.3;
      const double d = std::sqrt((dx * dx + dy * dy) / rx2);
      const int k = std::clamp(int(200 + 256 * 0.6 * (1 - d)), 0, 512);
      const uint32_t p = row[x];
      uint32_t out = 0;
      for (int s = 0; s < 32; s += 8) out |= uint32_t(std::min<uint32_t>(255, (((p >> s) & 255) * k + 128) >> 8)) << s;
      row[x] = out;
    }
  }
}
void FC_API ShadeBand(void* ctx, int32_t band, int32_t bands) {
  const auto& job = *static_cast<ShadeJob*>(ctx);
  const int rows = job.H / bands;
  ShadeRows(job, band * rows, band == bands - 1 ? job.H : (band + 1) * rows);
}

void PoolBenchmark() {
  FcThreadBank* bank = fontcache::AcquireThreadBank(1);
  FcJob* job = bank->Ops->CreateJob(bank);
  const int workers = bank->Ops->WorkerCount(bank);
  std::vector<uint32_t> pixels(1024 * 1024, 0x80604020u);
  ShadeJob shade{&pixels, 1024, 1024};
  auto single = [&] { ShadeRows(shade, 0, 1024); };
  auto banded = [&] { job->Ops->Run(job, &ShadeBand, &shade, workers); };
  const double one = vpbench::MinSeconds(single, 20), many = vpbench::MinSeconds(banded, 20);
  std::printf("FontCache/pool workers=%d\n", workers);
  vpbench::Report("FontCache/pool_shade_1024x1024/speedup_vs_one_thread", one / many, vpbench::Goal::AtLeast,
                  0.7 * workers);
  job->Ops->Release(job);
  bank->Ops->Release(bank);
  // The same with four workers: the per-worker efficiency when the machine is shared.
  fontcache::WorkerPool four(4);
  const double many4 = vpbench::MinSeconds([&] { four.Run(&ShadeBand, &shade, 4); }, 20);
  vpbench::Report("FontCache/pool4_shade_1024x1024/speedup_vs_one_thread", one / many4, vpbench::Goal::AtLeast, 0.7 * 4);
  std::printf("FontCache/pool single thread %.3f ms\n", one * 1e3);
}

}  // namespace

int main() {
  TextBenchmarks(13);
  TextBenchmarks(26);
  PoolBenchmark();
  return 0;
}
