#include "TestPlug.h"

#include <objidl.h>

#include <cstring>
#include <string>

#include "Application.h"
#include "EditorValues.h"
#include "QuickAnim.h"
#include "SynthForm.h"
#include "Utf16Text.h"
#include "VP_HostCall.h"

const PlugInfo VelvoPoiseInfo = {1, "Velvo Poise", "Poise", 0x00400000, balance::kParamCount, {}};

namespace {

std::string AnsiFromUtf8(const std::string& Text) {
  const std::wstring Wide = Utf8ToUtf16(Text);
  const int WideLength = static_cast<int>(Wide.size());
  if (WideLength == 0) return {};
  const int Length = WideCharToMultiByte(CP_ACP, 0, Wide.data(), WideLength, nullptr, 0, nullptr, nullptr);
  std::string Result(static_cast<size_t>(Length), '\0');
  WideCharToMultiByte(CP_ACP, 0, Wide.data(), WideLength, Result.data(), Length, nullptr, nullptr);
  return Result;
}

}  // namespace

TTestPlug::TTestPlug(int32_t Tag, TPlugHost* Host) : TNativeVelvoPlug(Tag, Host) {
  Info = &VelvoPoiseInfo;
  BuildEditor();
  ReapplyParameters();
  HostDispatch(hmConstructed, 0, 1);
}

// The form is built without an owner and becomes the adapter's Editor at once, so a failure
// further on still frees it; the parameters start at the values stored with the knobs.
void TTestPlug::BuildEditor() {
  auto* Form = new TSynthEditorForm(nullptr);
  Editor = Form;
  Form->Plug = this;
  for (int32_t i = 0; i < balance::kParamCount; ++i)
    if (TCustomSelector* Knob = Form->Knob(i)) Effect.ParamValue[i] = Knob->Value();
}

TSynthEditorForm* TTestPlug::SynthEditor() const { return static_cast<TSynthEditorForm*>(Editor); }

void TTestPlug::ReapplyParameters() {
  for (int32_t i = 0; i < Info->NumParams; ++i)
    SetAndShowParameter(i, Effect.AccessParameter(i, 0, pfGet), pfSet | pfUpdateEditor);
}

// A normalized value maps into the range of the parameter's knob; pfUpdateEditor moves the knob
// (without its change event) and its caption.
int32_t TTestPlug::SetAndShowParameter(int32_t Index, int32_t Value, int32_t Flags) {
  TSynthEditorForm* Form = SynthEditor();
  TCustomSelector* Knob = Form ? Form->Knob(Index) : nullptr;
  if ((Flags & pfNormalized) && Knob) {
    Value = balance::MapNormalizedValue(Value, {Knob->Min(), Knob->Max()});
    Flags &= ~pfNormalized;
  }
  Value = Effect.AccessParameter(Index, Value, Flags);
  if ((Flags & pfUpdateEditor) && Form && Knob) Form->ShowParameter(Index, Value);
  return Value;
}

int32_t VP_STDCALL TTestPlug::AccessParameter(int32_t Index, int32_t Value, int32_t Flags) {
  return GuardHostCall(Value, [&] { return SetAndShowParameter(Index, Value, Flags); });
}

int32_t VP_STDCALL TTestPlug::HandleMessage(int32_t ID, int32_t Index, intptr_t Value) {
  return GuardHostCall(0, [&] {
    if (const int32_t Result = TNativeVelvoPlug::HandleMessage(ID, Index, Value)) return Result;
    switch (ID) {
      case pmShowEditor:
        ShowEditor(Value);
        break;
      case pmRefreshInterval:
        SetRefreshInterval(Value);
        break;
      case pmReset:
        Effect.RequestReset();
        break;
      case pmSampleRate:
        if (Value > 0) AudioRenderer->SetSampleRate(static_cast<int32_t>(Value));
        break;
      default:
        break;
    }
    return 0;
  });
}

// Value names the host window to embed the panel in (0: back into the hidden form). A value that
// is not a window changes nothing. EditorHandle is the panel's window either way.
void TTestPlug::ShowEditor(intptr_t HostWindow) {
  TSynthEditorForm* Form = SynthEditor();
  if (!Form) return;
  const HWND Window = reinterpret_cast<HWND>(HostWindow);
  if (Window && !IsWindow(Window)) return;
  if (Window) ::Attach(Form->SynthPanel, Window);
  else ::Detach(Form->SynthPanel, Form);
  EditorHandle = reinterpret_cast<::HostWindow>(Form->SynthPanel->Handle());
}

// The toolkit's animation interval (and smoothing) follows the host's refresh interval, and the
// meter keeps falling by twice its scale per second and holding a peak for 2 s. An interval of 0
// or below changes nothing; the meter follows also while there is no animation timer.
void TTestPlug::SetRefreshInterval(intptr_t Milliseconds) {
  if (Milliseconds <= 0) return;
  const int32_t Interval = Milliseconds > INT32_MAX ? INT32_MAX : static_cast<int32_t>(Milliseconds);
  SetAnimInterval(Interval);
  TSynthEditorForm* Form = SynthEditor();
  if (!Form) return;
  TVolumeterMeter& Meter = Form->PeakMeter->Meter();
  editor::TMeterTiming Timing;
  if (!editor::MeterTimingOf(Interval, Meter.Max(), Timing)) return;
  Meter.DecaySpeed = Timing.DecaySpeed;
  Meter.HoldDuration = Timing.HoldDuration;
}

void TTestPlug::EditorTick() {
  TSynthEditorForm* Form = SynthEditor();
  if (Form && Effect.Peak[0].load(std::memory_order_relaxed) != -1.0f) Form->FeedMeter();
  TNativeVelvoPlug::EditorTick();
}

// Save writes the 8 state bytes. Load reads into a scratch block and takes only the whole 4-byte
// values that arrived, so a short stream never leaves a torn integer; both parameters are then
// re-applied, which recomputes the gains.
int32_t VP_STDCALL TTestPlug::TransferState(IStream* Stream, int32_t Save) {
  return GuardHostCall(0, [&] {
    if (!Stream) return 0;
    if (Save) {
      const balance::TStateBytes Bytes = Effect.SaveState();
      Stream->Write(Bytes.data(), static_cast<ULONG>(Bytes.size()), nullptr);
      return 0;
    }
    balance::TStateBytes Bytes{};
    ULONG Received = 0;
    Stream->Read(Bytes.data(), static_cast<ULONG>(Bytes.size()), &Received);
    Effect.LoadState(Bytes.data(), Received < Bytes.size() ? Received : Bytes.size());
    ReapplyParameters();
    return 0;
  });
}

void VP_STDCALL TTestPlug::QueryName(int32_t Section, int32_t Index, int32_t Value, char* Name) {
  GuardHostCall([&] {
    if (Section != 0 || Index < 0 || Index >= balance::kParamCount || !Name) return;
    const std::string Text = AnsiFromUtf8(vcl::GetLongHint(balance::kParamKnobs[Index].Hint));
    std::memcpy(Name, Text.c_str(), Text.size() + 1);
  });
}

// The core's render keeps the caller's floating-point state itself, so only exceptions are
// caught here: one save and restore of the control words per block is enough.
void VP_STDCALL TTestPlug::RenderEffect(const float* Source, float* Dest, int32_t Length) noexcept {
  try {
    Effect.Render(Source, Dest, Length, AudioRenderer->MaxGainStep.load(std::memory_order_relaxed));
  } catch (...) {
  }
}
