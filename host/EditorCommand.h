// `poisehost editor PLUGIN.dll [--preview OUT.png] [--scale S] [--script FILE] [--refresh MS]`
// (Win32): shows the plug-in's editor in a host window and drives it (see README.md).
#pragma once

#include <string>

#include "HostOptions.h"

namespace vphost {

// The exit code; on bad input returns 2 with `error` set to the one-line reason.
int RunEditor(const HostOptions& options, std::string& error);

}  // namespace vphost
