// A COM IStream over a byte vector (Win32): the host hands it to TransferState to save or load
// a plug-in's state. Read delivers what is left (fewer bytes at the end, never an error); Write
// appends or overwrites at the position and grows the stream. Stream calls can be traced.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <cstdint>
#include <vector>

namespace vphost {

class CallTrace;

class MemoryStream final : public IStream {
 public:
  explicit MemoryStream(std::vector<uint8_t> bytes = {}, CallTrace* trace = nullptr)
      : bytes_(std::move(bytes)), trace_(trace) {}

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  size_t Position() const { return position_; }
  ULONG ReadCalls() const { return readCalls_; }
  ULONG WriteCalls() const { return writeCalls_; }

  // IUnknown. The object lives on the host's stack or heap; reference counting is kept for
  // callers that use it, but the count never frees the object.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return refs_ > 1 ? --refs_ : 1; }

  // ISequentialStream
  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* done) override;
  HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG size, ULONG* done) override;

  // IStream
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
  ULONG refs_ = 1;
  ULONG readCalls_ = 0;
  ULONG writeCalls_ = 0;
  CallTrace* trace_;
};

}  // namespace vphost
