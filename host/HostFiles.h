// File handling of poisehost (Win32): command-line paths in Windows or Unix form (a Unix path
// is mapped to its drive path under Wine), whole-file reads, and outputs that appear only when
// complete: each is written to a temporary file next to its target and renamed on success.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vphost {

// A path as typed (UTF-8) in the form the Win32 file functions take.
std::string ToHostPath(const std::string& path);

bool ReadWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes, std::string& error);

// A file written under a temporary name and renamed onto `target` by Commit. An output that is
// never committed is deleted, also when the process ends through a crash of the plug-in.
class PendingFile {
 public:
  explicit PendingFile(std::string target);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  const std::string& TempPath() const { return temp_; }
  bool Write(const std::vector<uint8_t>& bytes, std::string& error);  // Open, Append, Close
  // The temporary file written in pieces: Open, any number of Append, Close, then Commit. A
  // failed step deletes the temporary file and sets `error`.
  bool Open(std::string& error);
  bool Append(const uint8_t* bytes, size_t size, std::string& error);
  bool Close(std::string& error);
  bool Commit(std::string& error);

  // Deletes every uncommitted temporary file; safe to call from a crash handler.
  static void DiscardAll();

 private:
  std::string target_;
  std::string temp_;
  bool committed_ = false;
  void* handle_ = nullptr;  // the open temporary file between Open and Close
  int slot_ = -1;           // its entry in the crash handler's list

  void Abandon(std::string& error);
};

std::wstring WidePath(const std::string& path);

}  // namespace vphost
