/*
 * Turns raw touch inputs into one record per contact and lets each control handle its own records
 * as a group. HandleTouchInputs converts the positions, ApplyInput creates or updates the records,
 * and DeliverPending copies them into runs, calls DoTouch, writes the control's changes back and
 * removes finished contacts. Because DoTouch can re-enter the engine, records are tracked by two
 * numbers: Key finds a record again after the list has changed, and Serial tells whether its state
 * is newer than the one being delivered. The free functions at the end choose hit-test rectangles
 * and the gesture response without using the engine.
 */
#include "TouchTools.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "QuickDispMetrics.h"

namespace {

// Bits 0 to 28. Masking incoming flags with it keeps them from setting the engine's own bits 29 to
// 31.
constexpr uint32_t kSystemFlagBits = 0x1FFFFFFF;
constexpr uint32_t kComparedFlagBits = 0x1F;  // move, down, up, in range, primary

TTouchEngine* Engine = nullptr;

// Falls back to 1 without metrics or with a scale that is not positive, so Delta never divides by
// zero.
float MainTrueScale() { return MainMetrics && MainMetrics->TrueScale > 0 ? MainMetrics->TrueScale : 1.0f; }

}  // namespace

// ---- contact records ------------------------------------------------------------------------------

void TTouchContact::Advance() {
  // RemoveDelivered turns tfDown into tfMove after the first delivery, so this takes effect only
  // while the down itself is being served. Until then PreviousX and PreviousY hold their initial
  // 0, and a Delta would measure from the client origin.
  if (!WentDown()) return;
  PreviousX = X;
  PreviousY = Y;
  StartTime = Time;
  PreviousTime = Time;
}

// With a true scale of 1.5, a contact that went from X 100 to X 130 gives DX = 30 / 1.5 = 20. On
// false, DX and DY are left as they were.
bool TTouchContact::Delta(float& DX, float& DY) const {
  if ((Flags & (tfDown | tfMove | tfUp)) == 0) return false;
  const float Scale = MainTrueScale();
  DX = (X - PreviousX) / Scale;
  DY = (Y - PreviousY) / Scale;
  return true;
}

// A record of the list: the contact plus the engine's bookkeeping. Key names the record for its
// whole life; Serial changes with every input it takes; DeliverySerial equals Serial while a
// delivery holds this state in its snapshot.
struct TTouchEngine::TRecord {
  TTouchContact Contact;
  uint32_t Key = 0;
  uint32_t Serial = 0;
  uint32_t DeliverySerial = 0;
  // A Serial of 0 is a record that has not taken its first input. UpdateRecord gives a new Serial,
  // which ends this state by itself, so newer input is never mistaken for the one being served.
  bool InDelivery() const { return Serial != 0 && DeliverySerial == Serial; }
};

// Neighbouring records of one control, served by a single DoTouch call. Records, Originals and
// Keys are parallel: the same position means the same contact in all three.
struct TTouchEngine::TDeliveryRun {
  ITouchTarget* Target = nullptr;
  int32_t LastIndex = -1;
  bool Changed = false;
  std::vector<TTouchContact> Records;    // what DoTouch reads and writes
  std::vector<TTouchContact> Originals;  // the same records as taken
  std::vector<uint32_t> Keys;
};

TTouchEngine::TTouchEngine(TTouchEnvironment* Environment)
    : Environment_(Environment), Records_(static_cast<int32_t>(sizeof(TRecord)), true) {}

TTouchEngine::~TTouchEngine() = default;

TTouchEngine::TRecord* TTouchEngine::RecordAt(int32_t Index) const {
  return static_cast<TRecord*>(Records_.Items[Index]);
}

const TTouchContact& TTouchEngine::Record(int32_t Index) const { return RecordAt(Index)->Contact; }

int32_t TTouchEngine::FindRecord(uint32_t Id) const {
  for (int32_t I = 0; I < Records_.Count; ++I)
    if (RecordAt(I)->Contact.Id == Id) return I;
  return -1;
}

// Keeps the records of one control next to each other, as DeliverPending needs to serve them in
// one call. With controls A, A, B in the list, a new contact on A goes to index 2; one on an
// unknown control goes to the end.
int32_t TTouchEngine::InsertionIndexFor(const ITouchTarget* Target) const {
  for (int32_t I = Records_.Count - 1; I >= 0; --I)
    if (RecordAt(I)->Contact.Control == Target) return I + 1;
  return Records_.Count;
}

bool TTouchEngine::IsReferenced(const ITouchTarget* Target) const {
  for (int32_t I = 0; I < Records_.Count; ++I)
    if (RecordAt(I)->Contact.Control == Target) return true;
  return false;
}

int32_t TTouchEngine::ContactCount() const { return View_ ? static_cast<int32_t>(View_->size()) : 0; }

// Valid only inside DoTouch and for 0 <= Index < ContactCount(), because View_ is null otherwise.
// The reference points into the snapshot, so it must not be kept after DoTouch returns.
TTouchContact& TTouchEngine::Contact(int32_t Index) { return (*View_)[Index]; }

bool TTouchEngine::Gone(const ITouchTarget* Target) const {
  return std::find(GoneDuringDelivery_.begin(), GoneDuringDelivery_.end(), Target) != GoneDuringDelivery_.end();
}

void TTouchEngine::TargetGone(ITouchTarget* Target) {
  if (!Target) return;
  if (WindowControl_ == Target) WindowControl_ = nullptr;
  // Runs already collected still hold this pointer. DeliverPending looks it up in this list and
  // compares addresses only, so a freed control is not called.
  if (DeliveryDepth_ > 0) GoneDuringDelivery_.push_back(Target);
  for (int32_t I = Records_.Count - 1; I >= 0; --I) {
    TRecord* Record = RecordAt(I);
    if (Record->Contact.Control != Target) continue;
    // While a delivery runs its cleanup removes the record; otherwise it goes now.
    if (DeliveryDepth_ > 0)
      Record->Contact.Control = nullptr;
    else
      Records_.Delete(I);
  }
}

// ---- handling a message -----------------------------------------------------------------------------

void TTouchEngine::HandleTouchInputs(ITouchTarget* Window, const TTouchInput* Inputs, int32_t Count) {
  WindowControl_ = Window;
  if (!Inputs || Count <= 0) return;
  // Positions are converted first, through the window that received the message.
  std::vector<TPreparedInput> Prepared;
  Prepared.reserve(static_cast<size_t>(Count));
  for (int32_t I = 0; I < Count; ++I) {
    // 12345 hundredths become 123.45, split into pixel 123 and fraction 0.45; 12360 becomes pixel
    // 124 and fraction -0.40. The whole pixel goes through the integer conversions, and
    // UpdateRecord adds the fraction back.
    const float FX = static_cast<float>(Inputs[I].X) * 0.01f;
    const float FY = static_cast<float>(Inputs[I].Y) * 0.01f;
    const vcl::TPoint Physical{static_cast<int32_t>(std::lround(FX)), static_cast<int32_t>(std::lround(FY))};
    TPreparedInput Item{&Inputs[I], Physical, FX - static_cast<float>(Physical.X),
                        FY - static_cast<float>(Physical.Y)};
    if (Environment_) Item.Logical = Environment_->PhysicalToLogical(WindowControl_, Physical);
    Prepared.push_back(Item);
  }
  for (const TPreparedInput& Item : Prepared) ApplyInput(Item);
  // One delivery after the whole batch lets a control see all fingers of a message together.
  DeliverPending();
}

void TTouchEngine::ApplyInput(const TPreparedInput& Prepared) {
  const TTouchInput& Input = *Prepared.Input;
  int32_t Index = FindRecord(Input.Id);
  // A state that its control has not seen yet is delivered first, so no state is skipped.
  if (Index >= 0) {
    const TRecord* Record = RecordAt(Index);
    // UpdateRecord drops tfDelivered, so a record without it holds unseen input. If one message
    // has a move and then an up for the same contact, the move is delivered before the up
    // overwrites it. A state in a running delivery is already in that snapshot. The index is
    // looked up again because DoTouch can change the list.
    if (!(Record->Contact.Flags & tfDelivered) && !Record->InDelivery()) {
      DeliverPending();
      Index = FindRecord(Input.Id);
    }
  }
  const bool Down = (Input.Flags & tfDown) != 0;
  const bool Hover = (Input.Flags & 0xF) == tfInRange;
  if (Down && Index >= 0) {
    // The contact's up was lost: the new down replaces the stale record.
    Records_.Delete(Index);
    Index = -1;
  }
  if ((Down || Hover) && Index < 0) {
    // The hit test happens only when a record is created. Later moves stay with that control even
    // when the finger leaves it, and a contact that started on no control is ignored until a new
    // down or hover.
    ITouchTarget* Target = Environment_ ? Environment_->TouchTargetAt(Prepared.Logical) : nullptr;
    if (!Target) return;
    // Asked before the insertion, or the new record would count as an earlier one of the same
    // control.
    const bool NewControl = Down && !IsReferenced(Target);
    Index = InsertionIndexFor(Target);
    TRecord* Record = new (Records_.Insert(Index)) TRecord();
    Record->Key = ++NextSerial_;
    Record->Contact.Id = Input.Id;
    Record->Contact.Control = Target;
    if (NewControl) Record->Contact.Flags = tfNewControl;
  }
  if (Index < 0) return;  // a move or up of a contact nobody tracks
  UpdateRecord(*RecordAt(Index), Prepared);
}

void TTouchEngine::UpdateRecord(TRecord& Record, const TPreparedInput& Prepared) {
  const TTouchInput& Input = *Prepared.Input;
  TTouchContact& C = Record.Contact;
  const vcl::TPoint Client = C.Control ? C.Control->TouchScreenToClient(Prepared.Logical) : Prepared.Logical;
  const float X = static_cast<float>(Client.X) + Prepared.FractionX;
  const float Y = static_cast<float>(Client.Y) + Prepared.FractionY;
  float Width = -1, Height = -1;
  if (Input.Mask & kTouchMaskContactArea) {
    Width = static_cast<float>(Input.ContactWidth) * 0.01f;
    Height = static_cast<float>(Input.ContactHeight) * 0.01f;
  }
  // A finger that went down has flags 0x1A (down, in range, primary), which become 0x19 once
  // delivered. A following move at the same place also brings 0x19, so nothing differs and it
  // alone causes no DoTouch call.
  const bool Unchanged = ((Input.Flags ^ C.Flags) & kComparedFlagBits) == 0 && X == C.X && Y == C.Y &&
                         Width == C.ContactWidth && Height == C.ContactHeight;
  C.Time = Input.Time;
  C.X = X;
  C.Y = Y;
  C.ContactWidth = Width;
  C.ContactHeight = Height;
  // tfNewControl lasts as long as the record, while tfDelivered is dropped because this state has
  // not been shown to the control yet.
  C.Flags = (Input.Flags & kSystemFlagBits) | (C.Flags & tfNewControl) | (Unchanged ? static_cast<uint32_t>(tfUnchanged) : 0u);
  Record.Serial = ++NextSerial_;
}

// ---- delivery ---------------------------------------------------------------------------------------

void TTouchEngine::DeliverPending() {
  // Restores the outer view and the depth on every way out, exceptions included. The list of gone
  // controls is cleared only at depth 0, since outer deliveries still have to check it.
  struct TDepthGuard {
    TTouchEngine& Engine;
    std::vector<TTouchContact>* SavedView;
    explicit TDepthGuard(TTouchEngine& E) : Engine(E), SavedView(E.View_) { ++Engine.DeliveryDepth_; }
    ~TDepthGuard() {
      Engine.View_ = SavedView;
      if (--Engine.DeliveryDepth_ == 0) Engine.GoneDuringDelivery_.clear();
    }
  } Guard(*this);

  // The snapshot: every state not held by an outer delivery, grouped into runs per control.
  std::vector<uint32_t> Serials;
  std::vector<TDeliveryRun> Runs;
  for (int32_t I = 0; I < Records_.Count; ++I) {
    TRecord* Record = RecordAt(I);
    if (Record->InDelivery()) continue;
    // Marked before the first DoTouch, so that a nested delivery skips this state and does not
    // hand it out twice.
    Record->DeliverySerial = Record->Serial;
    Serials.push_back(Record->Serial);
    ITouchTarget* Target = Record->Contact.Control;
    if (!Target) continue;
    // A new run starts at another control, or where a record held by an outer delivery was skipped
    // and left a gap in the indexes.
    if (Runs.empty() || Runs.back().Target != Target || Runs.back().LastIndex != I - 1) {
      Runs.emplace_back();
      Runs.back().Target = Target;
    }
    TDeliveryRun& Run = Runs.back();
    Run.LastIndex = I;
    // One changed record is enough to serve the whole run, so the control also gets its resting
    // fingers. A run without any is skipped.
    Run.Changed |= (Record->Contact.Flags & (tfDelivered | tfUnchanged)) == 0;
    Run.Records.push_back(Record->Contact);
    Run.Originals.push_back(Record->Contact);
    Run.Keys.push_back(Record->Key);
  }

  for (TDeliveryRun& Run : Runs) {
    if (!Run.Changed || Gone(Run.Target)) continue;
    View_ = &Run.Records;
    try {
      Run.Target->DoTouch();
    } catch (...) {
      // A failing handler costs its own delivery only; the others and the cleanup still run.
    }
    View_ = Guard.SavedView;
    WriteBack(Run);
  }
  RemoveDelivered(Serials);
}

// Copies back what the control owns in its records (DoTouch worked on copies).
void TTouchEngine::WriteBack(const TDeliveryRun& Run) {
  for (size_t K = 0; K < Run.Keys.size(); ++K) {
    for (int32_t I = 0; I < Records_.Count; ++I) {
      TTouchContact& Live = RecordAt(I)->Contact;
      // Matched by Key because DoTouch may have shifted the list. If the record has gone, its
      // changes are dropped.
      if (RecordAt(I)->Key != Run.Keys[K]) continue;
      // Only what this DoTouch changed: a nested delivery may have written the record since.
      const TTouchContact& Served = Run.Records[K];
      const TTouchContact& Before = Run.Originals[K];
      // If a nested delivery set the live value to 25 while this copy stayed at 10, Served equals
      // Before and the 25 is kept.
      if (Served.PreviousX != Before.PreviousX) Live.PreviousX = Served.PreviousX;
      if (Served.PreviousY != Before.PreviousY) Live.PreviousY = Served.PreviousY;
      if (Served.PreviousTime != Before.PreviousTime) Live.PreviousTime = Served.PreviousTime;
      if (Served.StartTime != Before.StartTime) Live.StartTime = Served.StartTime;
      for (int J = 0; J < 4; ++J)
        if (Served.ControlData[J] != Before.ControlData[J]) Live.ControlData[J] = Served.ControlData[J];
      break;
    }
  }
}

void TTouchEngine::RemoveDelivered(const std::vector<uint32_t>& Serials) {
  // Runs backwards so that a deletion does not shift the records still to be visited.
  for (int32_t I = Records_.Count - 1; I >= 0; --I) {
    TRecord* Record = RecordAt(I);
    TTouchContact& C = Record->Contact;
    if (!C.Control) {
      Records_.Delete(I);
      continue;
    }
    // A state that arrived during the delivery (a nested message) waits for its own delivery.
    if (!Record->InDelivery() || std::find(Serials.begin(), Serials.end(), Record->Serial) == Serials.end())
      continue;
    // A contact that was lifted or only hovered is finished once its control has seen it.
    if (C.WentUp() || C.InRangeOnly()) {
      Records_.Delete(I);
      continue;
    }
    Record->DeliverySerial = 0;
    C.Flags |= tfDelivered;
    // A down is reported once. Left in place, WentDown would be true again when another finger of
    // the same control causes the next delivery.
    if (C.Flags & tfDown) C.Flags = (C.Flags & ~tfDown) | tfMove;
  }
}

TTouchEngine& TouchEngine() {
  // A new engine has no environment and creates no records until SetEnvironment supplies one.
  if (!Engine) Engine = new TTouchEngine();
  return *Engine;
}

TTouchEngine* ExistingTouchEngine() { return Engine; }

void FinalizeTouchToolsUnit() {
  delete Engine;
  Engine = nullptr;
}

// ---- touch hit testing --------------------------------------------------------------------------

std::vector<vcl::TRect> FormTouchHitRects(const vcl::TRect& FormScreenRect, const vcl::TRect& Border,
                                          bool Resizable, bool WidthFixed, bool HeightFixed,
                                          uint32_t PaintOptions) {
  const bool TouchTarget = (PaintOptions & kTouchHitPaintFlags) == kTouchHitPaintFlags;
  const bool HasBorder = Border.Left > 0 || Border.Top > 0 || Border.Right > 0 || Border.Bottom > 0;
  if (TouchTarget) return {FormScreenRect};
  if (!Resizable || !HasBorder) return {};
  const vcl::TRect& F = FormScreenRect;
  std::vector<vcl::TRect> Strips;
  auto Add = [&Strips](const vcl::TRect& R) {
    // A side with a border of 0 gives an empty strip, which is dropped.
    if (!R.IsEmpty()) Strips.push_back(R);
  };
  if (!HeightFixed) {
    // For a form at (100, 100, 500, 400) with borders of 8, the top strip is (100, 100, 500, 108)
    // and the left one (100, 100, 108, 400). The strips overlap in the corners.
    Add({F.Left, F.Top, F.Right, F.Top + Border.Top});
    Add({F.Left, F.Bottom - Border.Bottom, F.Right, F.Bottom});
  }
  if (!WidthFixed) {
    Add({F.Left, F.Top, F.Left + Border.Left, F.Bottom});
    Add({F.Right - Border.Right, F.Top, F.Right, F.Bottom});
  }
  return Strips;
}

TGestureNotifyAction GestureNotifyAction(bool MenuActive, bool IsMenuWindow, bool MenuClosesOnClickOutside) {
  if (!MenuActive || IsMenuWindow) return TGestureNotifyAction::Default;
  return MenuClosesOnClickOutside ? TGestureNotifyAction::CloseMenuThenDefault : TGestureNotifyAction::BlockAll;
}
