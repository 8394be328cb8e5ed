/*
 * Keeps the hook and caption in thread-local variables, so setting and reporting need no lock.
 */
#include "Progress.h"

namespace vcl {
namespace {
thread_local TProgressEvent ThreadProgressHook;
thread_local std::string ThreadProgressCaption;
}  // namespace

TProgressEvent GetProgressHook() { return ThreadProgressHook; }
void SetProgressHook(TProgressEvent Hook) { ThreadProgressHook = Hook; }
// The reference is to the calling thread's own string, so a later SetProgressCaption there changes
// it.
const std::string& GetProgressCaption() { return ThreadProgressCaption; }
void SetProgressCaption(const std::string& Caption) { ThreadProgressCaption = Caption; }

void ReportProgress(int32_t Position, int32_t Total) {
  // Calls a copy, so the hook may replace or clear itself while running.
  if (const TProgressEvent Hook = ThreadProgressHook) Hook(Position, Total);
}

}  // namespace vcl
