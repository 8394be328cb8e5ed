// Messages of the framework layer: the message record every control dispatches by number, the
// window-system message numbers the portable half handles (namespace wm, the platform's own
// values), the framework's component notifications (CM_*, CN_*) and the toolkit's private numbers
// (QM_*). Portable: no platform header; the Win32 half passes the platform's messages unchanged.
#pragma once

#include <cstdint>

namespace vcl {

// One message as controls see it. WParam and LParam are the platform's words; Result is what
// the handler answers (0 when nobody handles the message).
struct TMessage {
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

// Window-system message numbers used by the portable half (the platform's values).
namespace wm {
inline constexpr uint32_t Destroy = 0x0002;
inline constexpr uint32_t Move = 0x0003;
inline constexpr uint32_t Size = 0x0005;
inline constexpr uint32_t SetFocus = 0x0007;
inline constexpr uint32_t KillFocus = 0x0008;
inline constexpr uint32_t Paint = 0x000F;
inline constexpr uint32_t Close = 0x0010;
inline constexpr uint32_t EraseBkgnd = 0x0014;
inline constexpr uint32_t ShowWindow = 0x0018;
inline constexpr uint32_t SetCursor = 0x0020;
inline constexpr uint32_t WindowPosChanging = 0x0046;
inline constexpr uint32_t WindowPosChanged = 0x0047;
inline constexpr uint32_t ContextMenu = 0x007B;
inline constexpr uint32_t NCHitTest = 0x0084;
inline constexpr uint32_t KeyDown = 0x0100;
inline constexpr uint32_t KeyUp = 0x0101;
inline constexpr uint32_t Char = 0x0102;
inline constexpr uint32_t SysKeyDown = 0x0104;
inline constexpr uint32_t SysKeyUp = 0x0105;
inline constexpr uint32_t SysChar = 0x0106;
inline constexpr uint32_t MouseFirst = 0x0200;
inline constexpr uint32_t MouseMove = 0x0200;
inline constexpr uint32_t LButtonDown = 0x0201;
inline constexpr uint32_t LButtonUp = 0x0202;
inline constexpr uint32_t LButtonDblClk = 0x0203;
inline constexpr uint32_t RButtonDown = 0x0204;
inline constexpr uint32_t RButtonUp = 0x0205;
inline constexpr uint32_t RButtonDblClk = 0x0206;
inline constexpr uint32_t MButtonDown = 0x0207;
inline constexpr uint32_t MButtonUp = 0x0208;
inline constexpr uint32_t MButtonDblClk = 0x0209;
inline constexpr uint32_t MouseWheel = 0x020A;
inline constexpr uint32_t XButtonDown = 0x020B;
inline constexpr uint32_t XButtonUp = 0x020C;
inline constexpr uint32_t XButtonDblClk = 0x020D;
inline constexpr uint32_t MouseHWheel = 0x020E;
inline constexpr uint32_t MouseLast = 0x020E;
inline constexpr uint32_t CaptureChanged = 0x0215;
inline constexpr uint32_t MouseLeave = 0x02A3;
}  // namespace wm

// Hit-test answers of wm::NCHitTest.
inline constexpr intptr_t htTransparent = -1;
inline constexpr intptr_t htClient = 1;

// Component notifications: sent by the framework between controls, never by the window system.
inline constexpr uint32_t CM_BASE = 0xB000;
inline constexpr uint32_t CM_DIALOGKEY = 0xB005;            // WParam key, LParam key data; non-zero: used
inline constexpr uint32_t CM_DIALOGCHAR = 0xB006;
inline constexpr uint32_t CM_FOCUSCHANGED = 0xB007;
inline constexpr uint32_t CM_PARENTFONTCHANGED = 0xB008;
inline constexpr uint32_t CM_PARENTCOLORCHANGED = 0xB009;
inline constexpr uint32_t CM_HITTEST = 0xB00A;              // LParam packed point; 0: not hit
inline constexpr uint32_t CM_VISIBLECHANGED = 0xB00B;       // WParam new Visible
inline constexpr uint32_t CM_ENABLEDCHANGED = 0xB00C;
inline constexpr uint32_t CM_COLORCHANGED = 0xB00D;
inline constexpr uint32_t CM_FONTCHANGED = 0xB00E;
inline constexpr uint32_t CM_CURSORCHANGED = 0xB00F;
inline constexpr uint32_t CM_TEXTCHANGED = 0xB012;
inline constexpr uint32_t CM_MOUSEENTER = 0xB013;           // LParam the control entered
inline constexpr uint32_t CM_MOUSELEAVE = 0xB014;           // LParam the control left
inline constexpr uint32_t CM_SHOWINGCHANGED = 0xB019;
inline constexpr uint32_t CM_ENTER = 0xB01A;
inline constexpr uint32_t CM_EXIT = 0xB01B;
inline constexpr uint32_t CM_DESIGNHITTEST = 0xB01C;
inline constexpr uint32_t CM_RELEASE = 0xB021;              // a form frees itself (posted)
inline constexpr uint32_t CM_SHOWHINTCHANGED = 0xB022;
inline constexpr uint32_t CM_PARENTSHOWHINTCHANGED = 0xB023;
inline constexpr uint32_t CM_CONTROLCHANGE = 0xB036;        // WParam the child, LParam 1 inserted / 0 removed
inline constexpr uint32_t CM_MOUSEWHEEL = 0xB043;           // WParam shift | delta << 16, LParam screen point
inline constexpr uint32_t CM_PARENTTABLETOPTIONSCHANGED = 0xB058;

// Key notifications: the key messages reflected to the control that has the focus.
inline constexpr uint32_t CN_BASE = 0xBC00;
inline constexpr uint32_t CN_KEYDOWN = 0xBD00;
inline constexpr uint32_t CN_KEYUP = 0xBD01;
inline constexpr uint32_t CN_CHAR = 0xBD02;
inline constexpr uint32_t CN_DEADCHAR = 0xBD03;
inline constexpr uint32_t CN_SYSKEYDOWN = 0xBD04;
inline constexpr uint32_t CN_SYSKEYUP = 0xBD05;
inline constexpr uint32_t CN_SYSCHAR = 0xBD06;
inline constexpr uint32_t CN_SYSDEADCHAR = 0xBD07;
inline constexpr uint32_t CN_KEYLAST = 0xBD09;  // CN_KEYDOWN .. CN_KEYLAST: every reflected key message

// The toolkit's private numbers.
inline constexpr uint32_t QM_RELEASEDRAWLOCK = 0x056C;  // a form releases the drawing lock after sizing
inline constexpr uint32_t QM_LEFTPOPUPQUERY = 0x064D;   // 1: the control opens its popup on a left press
inline constexpr uint32_t QM_TIMERTICK = 0x8FFC;        // timer tick: WParam the timer, LParam missed ticks

// Packs a client point into a message word the way the window system does (16-bit signed each).
inline intptr_t PointToLParam(int32_t X, int32_t Y) {
  return static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(X)) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(Y)) << 16));
}
inline int32_t LParamX(intptr_t LParam) { return static_cast<int16_t>(LParam & 0xFFFF); }
inline int32_t LParamY(intptr_t LParam) { return static_cast<int16_t>((LParam >> 16) & 0xFFFF); }

// ---- shift state ----------------------------------------------------------------------------------

// Keyboard, button and input-device state of an input event. The bit order is fixed: other code
// stores and compares these words.
using TShiftState = uint32_t;
inline constexpr TShiftState ssShift = 1u << 0;
inline constexpr TShiftState ssAlt = 1u << 1;
inline constexpr TShiftState ssCtrl = 1u << 2;
inline constexpr TShiftState ssLeft = 1u << 3;
inline constexpr TShiftState ssRight = 1u << 4;
inline constexpr TShiftState ssMiddle = 1u << 5;
inline constexpr TShiftState ssDouble = 1u << 6;
inline constexpr TShiftState ssTouch = 1u << 7;
inline constexpr TShiftState ssPen = 1u << 8;
inline constexpr TShiftState ssCommand = 1u << 9;

// The button word of mouse messages (the platform's MK_* bits).
inline constexpr uint32_t MK_LBUTTON_BIT = 0x0001;
inline constexpr uint32_t MK_RBUTTON_BIT = 0x0002;
inline constexpr uint32_t MK_SHIFT_BIT = 0x0004;
inline constexpr uint32_t MK_CONTROL_BIT = 0x0008;
inline constexpr uint32_t MK_MBUTTON_BIT = 0x0010;

// Pen-or-touch signature of a mouse message's extra information: upper 24 bits 0xFF515700, and
// bit 0x80 set for touch (clear for pen).
inline constexpr uint32_t PenOrTouchSignatureMask = 0xFFFFFF00u;
inline constexpr uint32_t PenOrTouchSignature = 0xFF515700u;
inline constexpr uint32_t TouchSignatureBit = 0x80u;

// Shift state of a mouse message: the button word, the Alt key, and ssTouch or ssPen from the
// message's extra information.
TShiftState MouseShiftState(uint32_t Keys, bool AltDown, uint32_t ExtraInfo);

enum TMouseButton : int32_t { mbLeft, mbRight, mbMiddle, mbX1, mbX2 };

}  // namespace vcl
