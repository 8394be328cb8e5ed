// Holds the opaque path-manager object the host answers to hmGetPathManager (may be 0).
// No operations of its own: plug-ins hand the pointer back to the host where it asks for it.
#pragma once

#include <cstdint>

class TPathManagerWrapper {
 public:
  explicit TPathManagerWrapper(void* HostPathManager) : HostPathManager(HostPathManager) {}

  void* HostPathManager;
  uint32_t Reserved = 0;
};
