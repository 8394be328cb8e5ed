/*
 * Converts paths, reads whole files under a size limit and writes outputs through a temporary
 * file. A PendingFile goes through Open, Append, Close and Commit; Commit moves the finished file
 * onto its target, and a failed write or close ends in Abandon, which deletes it. Open also enters
 * the file in a small global table, from which DiscardAll can delete leftovers without reaching
 * any PendingFile object. The table and the objects share the open handle, so a handle is taken
 * out of the table before its object closes it.
 */
#include "HostFiles.h"

#include <windows.h>

#include <algorithm>

namespace vphost {
namespace {

// Uncommitted temporary files, for the crash handler. Fixed storage: the handler must not allocate.
constexpr int kMaxPending = 8;
wchar_t g_pending[kMaxPending][MAX_PATH * 2];
bool g_pendingUsed[kMaxPending];
// The handle of a file still being written: closed first, or it could not be deleted.
HANDLE g_pendingHandle[kMaxPending];

// Returns the entry's index, or -1 when the table is full or the path has 520 or more characters.
// The file can still be written then, but DiscardAll does not know of it.
int RegisterPending(const std::wstring& path, HANDLE open) {
  for (int i = 0; i < kMaxPending; ++i) {
    if (!g_pendingUsed[i] && path.size() < MAX_PATH * 2) {
      wcscpy(g_pending[i], path.c_str());
      g_pendingHandle[i] = open;
      // Set last, so that DiscardAll never meets an entry marked as used whose path or handle is
      // not filled in yet.
      g_pendingUsed[i] = true;
      return i;
    }
  }
  return -1;
}

void ForgetPendingHandle(int slot) {
  if (slot >= 0) g_pendingHandle[slot] = nullptr;
}

void UnregisterPending(int slot) {
  if (slot >= 0) g_pendingUsed[slot] = false;
}

std::string Narrow(const wchar_t* text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The size includes the terminator, as the length was given as -1: "ab" gives 3. So 1 means
  // empty text and 0 a failure.
  if (size <= 1) return {};
  std::string out(size_t(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

std::wstring WidePath(const std::string& path) {
  if (path.empty()) return {};
  int length = MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), nullptr, 0);
  std::wstring wide(size_t(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), wide.data(), length);
  return wide;
}

std::string ToHostPath(const std::string& path) {
  // Only a single leading slash marks a Unix path. "//server/share" and "C:\x" are returned
  // unchanged, as is "/" alone.
  if (path.size() < 2 || path[0] != '/' || path[1] == '/') return path;
  // Under Wine, kernel32 maps Unix paths to drive paths; on Windows the path is left as typed.
  using UnixToDos = wchar_t*(__cdecl*)(const char*);
  auto convert = reinterpret_cast<UnixToDos>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  if (!convert) return path;
  wchar_t* dos = convert(path.c_str());
  if (!dos) return path;
  std::string mapped = Narrow(dos);
  // The converted name was allocated on the process heap by the Wine function, and the caller has
  // to free it.
  HeapFree(GetProcessHeap(), 0, dos);
  return mapped.empty() ? path : mapped;
}

bool ReadWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes, std::string& error) {
  HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = "cannot open " + path;
    return false;
  }
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) != 0;
  // Checked before the buffer is sized, so a huge file costs no memory. A file of exactly maxBytes
  // is accepted.
  if (ok && uint64_t(size.QuadPart) > maxBytes) {
    CloseHandle(file);
    error = path + " is too large (more than " + std::to_string(maxBytes) + " bytes)";
    return false;
  }
  if (ok) {
    bytes.resize(size_t(size.QuadPart));
    DWORD done = 0;
    // An empty file succeeds without a read. Fewer bytes than the measured size count as a
    // failure.
    ok = bytes.empty() || (ReadFile(file, bytes.data(), DWORD(bytes.size()), &done, nullptr) && done == bytes.size());
  }
  CloseHandle(file);
  if (!ok) error = "cannot read " + path;
  return ok;
}

PendingFile::PendingFile(std::string target) : target_(std::move(target)) {
  // Next to the target, so the final move normally stays on one volume and is a plain rename.
  // Process 1234 writes "out.png" as "out.png.partial-1234".
  temp_ = target_ + ".partial-" + std::to_string(GetCurrentProcessId());
}

PendingFile::~PendingFile() {
  ForgetPendingHandle(slot_);
  if (handle_) CloseHandle(handle_);
  // After a successful Commit the temporary name no longer exists. In other cases, a failed Commit
  // included, the file is removed here.
  if (!committed_) DeleteFileW(WidePath(temp_).c_str());
}

bool PendingFile::Open(std::string& error) {
  std::wstring wide = WidePath(temp_);
  // Share mode 0 keeps others from opening the unfinished file, and CREATE_ALWAYS empties a
  // leftover of the same name.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = "cannot write " + target_;
    return false;
  }
  handle_ = file;
  slot_ = RegisterPending(wide, file);
  return true;
}

bool PendingFile::Append(const uint8_t* bytes, size_t size, std::string& error) {
  bool ok = handle_ != nullptr;
  size_t written = 0;
  while (ok && written < size) {
    // WriteFile takes a 32-bit count, so the data goes out in pieces of at most 16 MiB: 40 MiB
    // becomes 16, 16 and 8.
    DWORD chunk = DWORD(std::min<size_t>(size - written, 1u << 24));
    DWORD done = 0;
    ok = WriteFile(handle_, bytes + written, chunk, &done, nullptr) && done == chunk;
    written += done;
  }
  if (!ok) Abandon(error);
  return ok;
}

bool PendingFile::Close(std::string& error) {
  if (!handle_) {
    error = "cannot write " + target_;
    return false;
  }
  // Before CloseHandle, so that DiscardAll cannot close the same handle a second time.
  ForgetPendingHandle(slot_);
  const bool ok = CloseHandle(handle_) != 0;
  handle_ = nullptr;
  if (!ok) Abandon(error);
  return ok;
}

// The order matters: the handle is closed first because an open file with share mode 0 cannot be
// deleted, and the table entry is given up only after the deletion. Resetting slot_ keeps this
// object away from an entry that another file may take over.
void PendingFile::Abandon(std::string& error) {
  ForgetPendingHandle(slot_);
  if (handle_) CloseHandle(handle_);
  handle_ = nullptr;
  DeleteFileW(WidePath(temp_).c_str());
  if (slot_ >= 0) UnregisterPending(slot_);
  slot_ = -1;
  error = "cannot write " + target_;
}

bool PendingFile::Write(const std::vector<uint8_t>& bytes, std::string& error) {
  // Stops at the first failing step, which has already set the error.
  return Open(error) && Append(bytes.data(), bytes.size(), error) && Close(error);
}

bool PendingFile::Commit(std::string& error) {
  std::wstring wide = WidePath(temp_);
  // Call after Close, since the open handle would block the move. An existing target is replaced
  // only here, so a failure before this point leaves it as it was.
  if (!MoveFileExW(wide.c_str(), WidePath(target_).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
    error = "cannot write " + target_;
    return false;
  }
  committed_ = true;
  // The name now belongs to no unfinished file, so its entry is freed for the next one.
  for (int i = 0; i < kMaxPending; ++i)
    if (g_pendingUsed[i] && wide == g_pending[i]) g_pendingUsed[i] = false;
  return true;
}

void PendingFile::DiscardAll() {
  for (int i = 0; i < kMaxPending; ++i) {
    if (g_pendingUsed[i]) {
      if (g_pendingHandle[i]) CloseHandle(g_pendingHandle[i]);
      g_pendingHandle[i] = nullptr;
      DeleteFileW(g_pending[i]);
      // Cleared so that a second call does not handle this entry again.
      g_pendingUsed[i] = false;
    }
  }
}

}  // namespace vphost
