// A full repaint of the effect's editor at display scale 2 (its panel composed into one bitmap, as
// the window's paint does) against copying the same pixels six times with CopyRect, in the same
// run. Windows tree only; tools/bench-win32 runs it under Wine.
// Prints "EditorFullRepaintX2 <ratio>x (target <= 1)", the pixels a repaint paints and copies from
// kept faces, then what the repaint saves without each child of the panel in turn, the backdrop
// gradient alone and all children hidden (where the time goes).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "DIBmp.h"
#include "PlugEntry.h"
#include "QuickDispMetrics.h"
#include "QuickControls.h"
#include "QuickPaintList.h"
#include "SynthForm.h"

namespace {

// The smallest host: it answers nothing; the instance only brings the library's units up.
intptr_t VP_STDCALL Dispatch(TPlugHost*, int32_t, int32_t, int32_t, intptr_t) { return 0; }
int32_t VP_STDCALL Changed(TPlugHost*, int32_t, int32_t, int32_t) { return 0; }
int32_t VP_STDCALL Hint(TPlugHost*, int32_t, const char*) { return 0; }
const TPlugHostTable HostSlots = {&Dispatch, &Changed, &Hint};

double Seconds() {
  LARGE_INTEGER Frequency, Now;
  QueryPerformanceFrequency(&Frequency);
  QueryPerformanceCounter(&Now);
  return static_cast<double>(Now.QuadPart) / static_cast<double>(Frequency.QuadPart);
}

// The fastest of Rounds calls: a call the shared machine disturbs does not count.
template <typename F>
double TimeOf(int Rounds, F&& Body) {
  Body();  // warm: caches, fonts, pool threads
  double Best = 1e30;
  for (int I = 0; I < Rounds; ++I) {
    const double Start = Seconds();
    Body();
    Best = std::min(Best, Seconds() - Start);
  }
  return Best;
}

// Shows or hides a child of the panel; its paint list is rebuilt, since a change of visibility
// alone leaves the list as it was.
void SetShown(vcl::TControl* Child, bool Shown) {
  Child->SetVisible(Shown);
  InvalidatePaintList(QuickNodeOf(Child->Parent()));
}

}  // namespace

int main() {
  TPlugHost Host{};
  Host.Table = &HostSlots;
  void* Plug = CreatePlugInstance(&Host, 1);
  if (!Plug) {
    std::fprintf(stderr, "EditorPaintWin32Bench: no instance\n");
    return 1;
  }
  TDispMetrics Doubled;
  Doubled.SetPPI(192, 192);
  TDispMetrics* const Saved = MainMetrics;
  MainMetrics = &Doubled;
  auto Form = std::make_unique<TSynthEditorForm>(nullptr);
  MainMetrics = Saved;
  Form->ShowParameter(0, -64);
  Form->ShowParameter(1, 256);
  Form->PeakMeter->Meter().SetLevel(0, float(Form->ZeroDbValue));
  Form->PeakMeter->Meter().UpdateDisplay();

  const int32_t W = Form->SynthPanel->Width(), H = Form->SynthPanel->Height();
  TDIB Target(W, H, 32, true), Source(W, H, 32, true);
  Source.FillRect(vcl::Rect(0, 0, W, H), 0xFF7B8489, 256);
  constexpr int Rounds = 200;
  const double Repaint = TimeOf(Rounds, [&] { PaintControlTo(*Form->SynthPanel, Target, 0, 0); });
  const double Copies = TimeOf(Rounds, [&] {
    for (int K = 0; K < 6; ++K) Source.CopyRect(&Target, 0, 0, vcl::Rect(0, 0, W, H));
  });
  std::printf("EditorFullRepaintX2 %.2fx (target <= 1)\n", Copies > 0 ? Repaint / Copies : 0.0);
  std::printf("  %dx%d pixels: repaint %.1f us, six copies %.1f us\n", W, H, Repaint * 1e6, Copies * 1e6);
  TComposeStats Still;
  PaintControlTo(*Form->SynthPanel, Target, 0, 0, &Still);
  std::printf("  repaint of the still panel: %lld pixels painted in %d faces, %lld copied from kept faces, %lld of them"
              " without reading what lies beneath\n",
              static_cast<long long>(Still.FacePixels), Still.FaceCalls, static_cast<long long>(Still.CachedPixels),
              static_cast<long long>(Still.StampedPixels));
  for (int32_t I = 0; I < Form->SynthPanel->ControlCount(); ++I) {
    vcl::TControl* Child = Form->SynthPanel->Controls(I);
    if (!Child->Visible()) continue;
    SetShown(Child, false);
    const double Without = TimeOf(Rounds, [&] { PaintControlTo(*Form->SynthPanel, Target, 0, 0); });
    SetShown(Child, true);
    std::printf("  without %s: %.1f us less\n", Child->Name.c_str(), (Repaint - Without) * 1e6);
  }
  std::vector<vcl::TControl*> Hidden;
  for (int32_t I = 0; I < Form->SynthPanel->ControlCount(); ++I)
    if (Form->SynthPanel->Controls(I)->Visible()) Hidden.push_back(Form->SynthPanel->Controls(I));
  for (vcl::TControl* Child : Hidden) SetShown(Child, false);
  const double Bare = TimeOf(Rounds, [&] { PaintControlTo(*Form->SynthPanel, Target, 0, 0); });
  TComposeStats BareStats;
  PaintControlTo(*Form->SynthPanel, Target, 0, 0, &BareStats);
  SetShown(Form->VectorGradient1, true);
  const double GradientAlone = TimeOf(Rounds, [&] { PaintControlTo(*Form->SynthPanel, Target, 0, 0); });
  SetShown(Form->VectorGradient1, false);
  for (vcl::TControl* Child : Hidden) SetShown(Child, true);
  TComposeStats FullStats;
  PaintControlTo(*Form->SynthPanel, Target, 0, 0, &FullStats);
  std::printf("  every child hidden: %.1f us (%d faces painted, %d with all shown); the gradient alone over it: %.1f us\n",
              Bare * 1e6, BareStats.FaceCalls, FullStats.FaceCalls, GradientAlone * 1e6);
  Form.reset();
  (**static_cast<const TVelvoPlugTable* const*>(Plug)).DestroyInstance(Plug);
  return 0;
}
