// framesheet OUT.png [--scale S] | framesheet --all DIR: renders the frame sheet (every vector
// frame, classic frame, corner and border style) at display scale S (default 1) and writes it as
// a PNG; --all writes framesheet-1.png, framesheet-1.5.png and framesheet-2.png into DIR.
// Wrong arguments: exit code 1; a failure while drawing or writing: its text and exit code 2.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "AggRenderer.h"
#include "DIBmp.h"
#include "FrameSheet.h"

namespace {

dovrender::IRenderer* DOV_RENDERER_CALL NewRenderer() { return dovagg::CreateRenderer(); }

int Usage() {
  std::fprintf(stderr, "usage: framesheet OUT.png [--scale S]\n       framesheet --all DIR\n");
  return 1;
}

void Write(float Scale, const std::string& Path) {
  framesheet::RenderFrameSheet(Scale)->SaveToPNG(Path, 0);
  std::printf("%s\n", Path.c_str());
}

bool ParseScale(const char* Text, float& Scale) {
  char* End = nullptr;
  Scale = std::strtof(Text, &End);
  return End != Text && *End == 0 && Scale >= 0.25f && Scale <= 8;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    SetDIBRendererFactory(NewRenderer);
    InitDIBmp();
    const std::string First = argc > 1 ? argv[1] : "";
    if (argc == 3 && First == "--all") {
      std::string Dir = argv[2];
      if (!Dir.empty() && Dir.back() != '/') Dir += '/';
      for (float Scale : framesheet::SheetScales) Write(Scale, Dir + framesheet::SheetFileName(Scale));
      return 0;
    }
    float Scale = 1;
    if (argc == 4 && std::string(argv[2]) == "--scale") {
      if (!ParseScale(argv[3], Scale)) return Usage();
    } else if (argc != 2) {
      return Usage();
    }
    Write(Scale, First);
    return 0;
  } catch (const std::exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
    return 2;
  } catch (...) {
    std::fprintf(stderr, "unknown error\n");
    return 2;
  }
}
