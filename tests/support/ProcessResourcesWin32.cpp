/*
 * Counts the handles, GDI and USER objects and windows that a leak test compares.
 * ProcessHandleCount asks the system directly and falls back to HandleTableCount when that fails
 * or gives zero. ThreadWindowCount adds two walks, one over the thread's top-level windows and one
 * over message-only windows. The enumeration callbacks share no state but the int whose address
 * they get as LPARAM.
 */
#include "ProcessResourcesWin32.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

namespace vptest {

namespace {

// One entry of the system handle table (information class 16), 32-bit layout.
struct THandleEntry {
  ULONG OwnerPid;
  BYTE ObjectType;
  BYTE Flags;
  USHORT Value;
  PVOID Object;
  ULONG Access;
};

constexpr ULONG SystemHandleInformation = 16;
constexpr LONG InfoLengthMismatch = LONG(0xC0000004);

DWORD HandleTableCount() {
  using TQuery = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  auto Query = reinterpret_cast<TQuery>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (!Query) return 0;
  std::vector<uint8_t> Buffer(1 << 16);
  for (;;) {
    ULONG Needed = 0;
    const LONG Status = Query(SystemHandleInformation, Buffer.data(), ULONG(Buffer.size()), &Needed);
    if (Status == InfoLengthMismatch) {
      // The table's size is not known beforehand and can grow between calls. The buffer at least
      // doubles, from 65536 to 131072 bytes, or takes the reported size plus 4096 if that is
      // larger.
      Buffer.resize(std::max<size_t>(Buffer.size() * 2, Needed + 4096));
      continue;
    }
    if (Status != 0) return 0;
    break;
  }
  ULONG Entries;
  std::memcpy(&Entries, Buffer.data(), sizeof Entries);
  // The entries are read as starting right after the 4-byte count, which fits the 32-bit layout.
  const auto* Entry = reinterpret_cast<const THandleEntry*>(Buffer.data() + sizeof(ULONG));
  DWORD Count = 0;
  for (ULONG I = 0; I < Entries; ++I) {
    if (Entry[I].OwnerPid == GetCurrentProcessId()) ++Count;
  }
  return Count;
}

BOOL CALLBACK CountOne(HWND, LPARAM Count) {
  ++*reinterpret_cast<int*>(Count);
  return TRUE;
}

BOOL CALLBACK CountWithChildren(HWND Window, LPARAM Count) {
  *reinterpret_cast<int*>(Count) += 1 + ChildWindowCount(Window);
  // TRUE keeps the enumeration going. A top-level window with two descendants has added 3.
  return TRUE;
}

int MessageOnlyWindowCount() {
  int Count = 0;
  for (HWND W = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); W;
       W = FindWindowExW(HWND_MESSAGE, W, nullptr, nullptr)) {
    // The search under HWND_MESSAGE also finds windows of other threads and processes, so the
    // owner is checked.
    if (GetWindowThreadProcessId(W, nullptr) == GetCurrentThreadId()) ++Count;
  }
  return Count;
}

}  // namespace

DWORD ProcessHandleCount() {
  DWORD Count = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &Count) && Count > 0) return Count;
  return HandleTableCount();
}

int ChildWindowCount(HWND Parent) {
  int Count = 0;
  EnumChildWindows(Parent, &CountOne, reinterpret_cast<LPARAM>(&Count));
  return Count;
}

int ThreadWindowCount() {
  int Count = 0;
  EnumThreadWindows(GetCurrentThreadId(), &CountWithChildren, reinterpret_cast<LPARAM>(&Count));
  return Count + MessageOnlyWindowCount();
}

TProcessResources ProcessResources() {
  return TProcessResources{ProcessHandleCount(), GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS),
                           GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), ThreadWindowCount()};
}

std::ostream& operator<<(std::ostream& Os, const TProcessResources& R) {
  return Os << "handles " << R.Handles << ", GDI " << R.Gdi << ", USER " << R.User << ", windows " << R.Windows;
}

}  // namespace vptest
