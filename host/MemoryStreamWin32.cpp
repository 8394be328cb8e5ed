/*
 * Implements the stream over one byte vector and one position shared by Read, Write and Seek.
 * Failures, including exceptions from growing the vector, are returned as HRESULTs.
 */
#include "MemoryStream.h"

#include <cstring>
#include <string>

#include "CallTrace.h"

namespace vphost {

// Every method is called by the plug-in: none may throw back into it.

HRESULT STDMETHODCALLTYPE MemoryStream::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ISequentialStream) || IsEqualIID(riid, IID_IStream)) {
    *object = static_cast<IStream*>(this);
    // COM hands out an interface with a reference already counted for the receiver.
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE MemoryStream::Read(void* buffer, ULONG size, ULONG* done) {
  ++readCalls_;
  ULONG count = 0;
  // Seek or a shrinking SetSize can leave the position past the end; the test keeps the
  // subtraction from wrapping, and the read delivers 0 bytes.
  if (position_ < bytes_.size()) count = ULONG(std::min<size_t>(size, bytes_.size() - position_));
  if (count > 0) {
    if (!buffer) return STG_E_INVALIDPOINTER;
    std::memcpy(buffer, bytes_.data() + position_, count);
  }
  position_ += count;
  if (done) *done = count;
  if (trace_) {
    // The bytes are already delivered, so a failure while building or recording the trace text
    // must not change the result.
    try {
      trace_->Call("IStream.Read", "<- IStream.Read(" + std::to_string(size) + " bytes) delivered " + std::to_string(count));
    } catch (...) {
    }
  }
  // S_FALSE reports a short read; asking for 0 bytes gives S_OK.
  return count == size ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE MemoryStream::Write(const void* buffer, ULONG size, ULONG* done) {
  ++writeCalls_;
  if (done) *done = 0;
  if (size > 0 && !buffer) return STG_E_INVALIDPOINTER;
  try {
    // After a seek past the end, resize fills the gap with zeros.
    if (position_ + size > bytes_.size()) bytes_.resize(position_ + size);
    if (size > 0) std::memcpy(bytes_.data() + position_, buffer, size);
    if (trace_) trace_->Call("IStream.Write", "<- IStream.Write(" + std::to_string(size) + " bytes)");
  } catch (...) {
    return STG_E_MEDIUMFULL;
  }
  // Moved only after everything that can throw, so a failed write leaves the position alone.
  position_ += size;
  if (done) *done = size;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE MemoryStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) {
  int64_t base = 0;
  switch (origin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = int64_t(position_); break;
    case STREAM_SEEK_END: base = int64_t(bytes_.size()); break;
    default: return STG_E_INVALIDFUNCTION;
  }
  int64_t target = base + move.QuadPart;
  // A target past the end is allowed up to UINT32_MAX; a refused seek keeps the old position.
  if (target < 0 || target > int64_t(UINT32_MAX)) return STG_E_INVALIDFUNCTION;
  position_ = size_t(target);
  if (newPosition) newPosition->QuadPart = uint64_t(target);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE MemoryStream::SetSize(ULARGE_INTEGER size) {
  if (size.QuadPart > UINT32_MAX) return STG_E_MEDIUMFULL;
  try {
    bytes_.resize(size_t(size.QuadPart));
  } catch (...) {
    return STG_E_MEDIUMFULL;
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE MemoryStream::Stat(STATSTG* stat, DWORD) {
  if (!stat) return STG_E_INVALIDPOINTER;
  // Clearing first leaves the name pointer null, whichever flags were passed.
  std::memset(stat, 0, sizeof *stat);
  stat->type = STGTY_STREAM;
  stat->cbSize.QuadPart = bytes_.size();
  return S_OK;
}

}  // namespace vphost
