// The GUI scale of one poisehost run (Win32). The toolkit takes its scale from the user's shared
// interface settings ("Main PPI" under "Software\Quorvia\Shared\General"), which it reads while
// the first instance is created. To run at another scale without touching the user's settings,
// the current user's registry is pointed, for this process only and only while the plug-in
// starts, at a private volatile copy of the maker's settings tree with "Main PPI" replaced.
// The copy never reaches the disk and is deleted when the override ends.
#pragma once

#include <cstdint>
#include <string>

namespace vphost {

class ScaleSettings {
 public:
  ScaleSettings() = default;
  ~ScaleSettings() { End(); }
  ScaleSettings(const ScaleSettings&) = delete;
  ScaleSettings& operator=(const ScaleSettings&) = delete;

  // Starts the override with "Main PPI" = ppi. On failure nothing is changed and `error` says why.
  bool Begin(int32_t ppi, std::string& error);
  // Points the current user's registry back at the user's own and deletes the private copy.
  void End();

 private:
  std::wstring keyName_;  // the private key under the current user's root, while active
  bool overridden_ = false;
};

}  // namespace vphost
