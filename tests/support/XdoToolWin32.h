// Real pointer and key input for window tests under Wine: xdotool runs on the X display the test's
// windows are on while the thread keeps handling its messages, as a host's message loop would.
// Call from the thread that owns the windows; Args is an xdotool command line without double quotes.
#pragma once
#include <cstdint>
#include <string>

namespace vptest {

// Handles the thread's messages for Milliseconds (one round at least), waiting for input between
// rounds.
void PumpMessagesFor(uint32_t Milliseconds);

// Runs xdotool with Args, handling messages until it has ended (ten seconds at the most), then for
// SettleMilliseconds more while Wine reads the input it made. True when xdotool ended with success.
bool RunXdoTool(const std::string& Args, uint32_t SettleMilliseconds = 150);

// The xdotool arguments that move the pointer to a point of the screen.
std::string PointerMoveArgs(int32_t ScreenX, int32_t ScreenY);

// Starts xdotool with Args and returns at once, for input that a modal loop (a menu's) handles.
// True when it started.
bool StartXdoTool(const std::string& Args);

}  // namespace vptest
