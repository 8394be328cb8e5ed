// The Windows side of touch: reading WM_TOUCH into the engine, physical to logical points,
// touch hit testing and gesture blocking. Every system touch function is looked up at run time,
// so the library loads where they are missing (older systems, Wine); then nothing is answered.
// Windows tree only.
#pragma once

#include <windows.h>

#include <vector>

#include "TouchTools.h"

// WM_TOUCH for Control (the control that received it): its inputs go to the touch engine, the
// touch-input handle is closed in every case and errors are swallowed. The caller then gives the
// message the default handling.
void HandleTouchMessage(ITouchTarget* Control, WPARAM WParam, LPARAM LParam);
// Replaces the system's reading and closing of touch-input handles (null: the system's again), so
// that a test can send WM_TOUCH to a real window with inputs of its own.
using TTouchInputReader = BOOL(WINAPI*)(HTOUCHINPUT Handle, UINT Count, TOUCHINPUT* Inputs, int Size);
using TTouchInputCloser = BOOL(WINAPI*)(HTOUCHINPUT Handle);
void SetTouchInputFunctions(TTouchInputReader Reader, TTouchInputCloser Closer);
// The same handling for inputs already read (what a test or a replay feeds).
void HandleTouchInputArray(ITouchTarget* Control, const TOUCHINPUT* Inputs, int Count);

// Window's logical coordinates of a physical screen point (unchanged where the system cannot tell).
vcl::TPoint PhysicalToLogicalTouchPoint(HWND Window, const vcl::TPoint& Physical);

// WM_TOUCHHITTESTING: the system's proximity records, declared here since the system headers
// only carry them for newer targets.
struct TTouchHitTestingInput {
  UINT32 PointerId;
  POINT Point;
  RECT BoundingBox;
  RECT NonOccludedBoundingBox;
  UINT32 Orientation;
};
struct TTouchProximityEvaluation {
  UINT16 Score;
  POINT AdjustedPoint;
};
using TEvaluateProximityToRect = BOOL(WINAPI*)(const RECT*, const TTouchHitTestingInput*,
                                               TTouchProximityEvaluation*);
using TPackProximityEvaluation = LRESULT(WINAPI*)(const TTouchHitTestingInput*,
                                                  const TTouchProximityEvaluation*);

bool TouchHitTestingAvailable();
// Replaces the two system functions (null: the system's again); for tests.
void SetTouchHitTestingFunctions(TEvaluateProximityToRect Evaluate, TPackProximityEvaluation Pack);
// Evaluates the contact against each rectangle (screen coordinates) in order; the best score
// starts at 4095 and a lower score wins (an equal one too when TieReplaces). Answers false when
// the system cannot evaluate; otherwise Result is the packed evaluation of the winner.
bool EvaluateTouchHitTesting(LPARAM LParam, const std::vector<vcl::TRect>& Candidates, bool TieReplaces,
                             LRESULT& Result);

// Registers Window for WM_TOUCH, and for WM_TOUCHHITTESTING in client mode (Windows 8 and later);
// false where the system lacks the function.
bool RegisterTouchInput(HWND Window);
bool RegisterTouchHitTesting(HWND Window);

// Blocks every system gesture for Window (while a popup menu is open); false when unsupported.
bool BlockAllGestures(HWND Window);
