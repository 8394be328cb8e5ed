// The per-thread progress reporter: long operations call ReportProgress(Position, Total) and the
// hook installed on the calling thread (the plug-in adapter's) turns it into a text for the host.
// The caption describes the running operation (UTF-8); each thread has its own hook and caption.
#pragma once

#include <cstdint>
#include <string>

#include "Delegate.h"

namespace vcl {

using TProgressEvent = TDelegate<void(int32_t Position, int32_t Total)>;

TProgressEvent GetProgressHook();
void SetProgressHook(TProgressEvent Hook);  // {} clears it
const std::string& GetProgressCaption();
void SetProgressCaption(const std::string& Caption);

// Calls the calling thread's hook, if one is installed.
void ReportProgress(int32_t Position, int32_t Total);

}  // namespace vcl
