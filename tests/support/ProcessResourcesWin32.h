// What this process holds of the system's resources, for leak tests under Windows and Wine:
// kernel handles, GDI and USER objects and the windows of the calling thread. Take a snapshot
// before and after a number of create/destroy cycles and compare them with ==.
#pragma once
#include <windows.h>

#include <iosfwd>

namespace vptest {

// The process's open kernel handles. Where GetProcessHandleCount reports nothing (Wine), the
// system's handle table is read and this process's entries are counted; 0 if neither works.
DWORD ProcessHandleCount();

// Every window below Parent, at any depth.
int ChildWindowCount(HWND Parent);

// The calling thread's windows: its top-level windows with everything below them, and its
// message-only windows.
int ThreadWindowCount();

struct TProcessResources {
  DWORD Handles = 0, Gdi = 0, User = 0;
  int Windows = 0;
  bool operator==(const TProcessResources&) const = default;
};

// A snapshot of all four counts.
TProcessResources ProcessResources();

std::ostream& operator<<(std::ostream& Os, const TProcessResources& R);

}  // namespace vptest
