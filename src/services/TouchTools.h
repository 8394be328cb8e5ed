// The touch engine: one per process. Each touch message's inputs become per-contact records,
// grouped by the control under each contact when it went down, and every control whose records
// changed handles them in its DoTouch (reading ContactCount / Contact). Positions are floats in
// the control's client pixels with the sub-pixel fraction kept; contact sizes are pixels, -1 when
// the input has none.
//
// Interface thread only. A control takes part through ITouchTarget and must call TargetGone when
// it is hidden or freed: its records go and nothing points at it afterwards. DoTouch may pump
// messages (touch handling re-enters), hide or free any control, or throw (the error is
// swallowed): each delivery works on a snapshot of the records, and only what the control owns in
// a record (previous position and times, ControlData) is written back.
#pragma once

#include <cstdint>
#include <vector>

#include "Classes.h"
#include "QuickLists.h"

// The system's touch event flags (bits 0..28 of a record's Flags) and the engine's own bits.
enum : uint32_t {
  tfMove = 0x1, tfDown = 0x2, tfUp = 0x4, tfInRange = 0x8, tfPrimary = 0x10, tfNoCoalesce = 0x20,
  tfPen = 0x40, tfPalm = 0x80,
  tfNewControl = 1u << 29,  // the contact's control had no record before this contact
  tfDelivered = 1u << 30,   // handed to its control at least once
  tfUnchanged = 1u << 31,   // nothing changed since the last delivery
};
constexpr uint32_t kTouchMaskContactArea = 0x4;
constexpr uint32_t kTouchMessage = 0x0240;

// One input of a touch message, in the system's order: position in hundredths of a physical
// screen pixel, contact size in hundredths of a pixel (valid when Mask has kTouchMaskContactArea).
struct TTouchInput {
  int32_t X = 0, Y = 0;
  void* Source = nullptr;
  uint32_t Id = 0, Flags = 0, Mask = 0, Time = 0;
  uintptr_t ExtraInfo = 0;
  uint32_t ContactWidth = 0, ContactHeight = 0;
};

// A control that takes part in touch input; the control base implements it.
class ITouchTarget {
 public:
  virtual vcl::TPoint TouchScreenToClient(const vcl::TPoint& Screen) = 0;
  // Handles this control's records (TTouchEngine::ContactCount / Contact).
  virtual void DoTouch() = 0;

 protected:
  ~ITouchTarget() = default;
};

// Where the engine finds controls and converts points; the control base supplies it.
class TTouchEnvironment {
 public:
  virtual ~TTouchEnvironment() = default;
  // The control under a logical screen point if it accepts touch (e.g. csTouch), else null.
  virtual ITouchTarget* TouchTargetAt(const vcl::TPoint& Screen) = 0;
  // A physical screen point in the logical coordinates of Window (null: unchanged).
  virtual vcl::TPoint PhysicalToLogical(ITouchTarget* Window, const vcl::TPoint& Physical) = 0;
};

struct TTouchContact {
  ITouchTarget* Control = nullptr;
  float PreviousX = 0, PreviousY = 0;
  uint32_t PreviousTime = 0, StartTime = 0;
  uint32_t Id = 0;
  uint32_t Time = 0;
  uint32_t Flags = 0;
  float X = 0, Y = 0;
  float ContactWidth = -1, ContactHeight = -1;
  int32_t ControlData[4] = {-1, -1, -1, -1};  // free for the receiving control

  bool WentDown() const { return (Flags & tfDown) != 0; }
  bool WentUp() const { return (Flags & tfUp) != 0; }
  bool IsNewControl() const { return (Flags & tfNewControl) != 0; }
  bool InRangeOnly() const { return (Flags & 0xF) == tfInRange; }
  // For a record that went down: the current position and time become the previous and start.
  void Advance();
  // For a record that went down, moved or up: the step since the previous position in design
  // pixels (divided by the main metrics' true scale); false otherwise.
  bool Delta(float& DX, float& DY) const;
};

class TTouchEngine {
 public:
  explicit TTouchEngine(TTouchEnvironment* Environment = nullptr);
  ~TTouchEngine();
  TTouchEngine(const TTouchEngine&) = delete;
  TTouchEngine& operator=(const TTouchEngine&) = delete;

  void SetEnvironment(TTouchEnvironment* Environment) { Environment_ = Environment; }

  // One touch message's inputs; Window is the control that received it.
  void HandleTouchInputs(ITouchTarget* Window, const TTouchInput* Inputs, int32_t Count);

  // Inside DoTouch: the records of the control being served (outside DoTouch: none).
  int32_t ContactCount() const;
  TTouchContact& Contact(int32_t Index);

  // The control was hidden or freed: its records go and it is no longer the window control.
  void TargetGone(ITouchTarget* Target);

  ITouchTarget* WindowControl() const { return WindowControl_; }
  int32_t RecordCount() const { return Records_.Count; }
  const TTouchContact& Record(int32_t Index) const;

 private:
  struct TRecord;
  struct TDeliveryRun;
  struct TPreparedInput {
    const TTouchInput* Input;
    vcl::TPoint Logical;
    float FractionX, FractionY;
  };

  TRecord* RecordAt(int32_t Index) const;
  int32_t FindRecord(uint32_t Id) const;
  int32_t InsertionIndexFor(const ITouchTarget* Target) const;
  bool IsReferenced(const ITouchTarget* Target) const;
  void ApplyInput(const TPreparedInput& Prepared);
  void UpdateRecord(TRecord& Record, const TPreparedInput& Prepared);
  void DeliverPending();
  void WriteBack(const TDeliveryRun& Run);
  void RemoveDelivered(const std::vector<uint32_t>& Serials);
  bool Gone(const ITouchTarget* Target) const;

  TTouchEnvironment* Environment_;
  ITouchTarget* WindowControl_ = nullptr;
  TBufList Records_;
  uint32_t NextSerial_ = 0;
  int32_t DeliveryDepth_ = 0;
  std::vector<const ITouchTarget*> GoneDuringDelivery_;
  std::vector<TTouchContact>* View_ = nullptr;  // the records DoTouch reads
};

// The process-wide engine, created on first use and freed by FinalizeTouchToolsUnit.
TTouchEngine& TouchEngine();
// The engine when it exists, else null (a control being freed must not create one).
TTouchEngine* ExistingTouchEngine();
void FinalizeTouchToolsUnit();

// ---- touch hit testing --------------------------------------------------------------------------

constexpr uint32_t kTouchHitTestingMessage = 0x024D;
constexpr int32_t kWorstProximityScore = 4095;
constexpr uint32_t kTouchHitPaintFlags = 0x200 | 0x400;  // poSolid + poTouchTarget

// The rectangles (screen coordinates) a form offers to touch hit testing for itself: the whole
// form when its paint options hold both touch bits, else its resize border strips when it is
// resizable with a border (the top and bottom ones unless the height is fixed, the left and right
// ones unless the width is fixed); none otherwise. Border holds the widths left, top, right, bottom.
std::vector<vcl::TRect> FormTouchHitRects(const vcl::TRect& FormScreenRect, const vcl::TRect& Border,
                                          bool Resizable, bool WidthFixed, bool HeightFixed,
                                          uint32_t PaintOptions);

// WM_GESTURENOTIFY (0x011A) on a toolkit window: while a popup menu is open, a window that is not
// a menu window blocks all system gestures, unless the menu closes on any click outside it (then
// the menu is closed and the platform handles the message); otherwise the platform handles it.
constexpr uint32_t kGestureNotifyMessage = 0x011A;
enum class TGestureNotifyAction { Default, BlockAll, CloseMenuThenDefault };
TGestureNotifyAction GestureNotifyAction(bool MenuActive, bool IsMenuWindow, bool MenuClosesOnClickOutside);
