// Framework root classes: TObject and the notify event, the assignable root TPersistent,
// TComponent ownership, byte streams (memory and file), the filer hook for binary properties,
// rectangles and the error classes. Portable; file paths are UTF-8; stream positions and sizes
// are 64-bit byte counts; TRect is half-open (Right and Bottom excluded).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Delegate.h"

namespace vcl {

// ---- errors -------------------------------------------------------------------------------------

// Base of every framework error; Message() is the fixed text the caller sees.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& Message) : std::runtime_error(Message) {}
  std::string Message() const { return what(); }
};
class EConvertError : public Exception { using Exception::Exception; };
class EStreamError : public Exception { using Exception::Exception; };
class EReadError : public EStreamError { using EStreamError::EStreamError; };
class EWriteError : public EStreamError { using EStreamError::EStreamError; };
class EFOpenError : public EStreamError { using EStreamError::EStreamError; };
class EFCreateError : public EStreamError { using EStreamError::EStreamError; };
class EInvalidGraphic : public Exception { using Exception::Exception; };
class EInvalidGraphicOperation : public Exception { using Exception::Exception; };
class EOutOfResources : public Exception { using Exception::Exception; };
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("Out of memory") {}
};

// Fixed messages.
inline constexpr const char* SReadError = "Stream read error";
inline constexpr const char* SWriteError = "Stream write error";
inline constexpr const char* SInvalidDIB = "DIB is invalid";
inline constexpr const char* SCannotBeMade = "%s cannot be made";

// "%s cannot be made" with Name in place of %s.
std::string CannotBeMadeMessage(const std::string& Name);

// ---- geometry -----------------------------------------------------------------------------------

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Half-open rectangle: columns Left..Right-1, rows Top..Bottom-1.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};
inline TRect Rect(int32_t L, int32_t T, int32_t R, int32_t B) { return TRect{L, T, R, B}; }
inline TRect Bounds(int32_t L, int32_t T, int32_t W, int32_t H) { return TRect{L, T, L + W, T + H}; }
// Intersection; an empty result is returned as (0, 0, 0, 0) and reported false.
bool IntersectRect(TRect& Result, const TRect& A, const TRect& B);
TRect OffsetRect(const TRect& R, int32_t DX, int32_t DY);

// ---- root object and the notify event ------------------------------------------------------------

// Root of every framework object: virtual destruction only.
class TObject {
 public:
  virtual ~TObject() = default;
};

// The framework's plain notification: Sender is the object that reports.
using TNotifyEvent = TDelegate<void(TObject* Sender)>;

// ---- persistent root ----------------------------------------------------------------------------

class TFiler;

class TPersistent : public TObject {
 public:
  // Copies Source into this object. The root asks Source to AssignTo this object and raises
  // EConvertError when neither side knows the other.
  virtual void Assign(TPersistent* Source);
  virtual const char* ClassName() const { return "TPersistent"; }

 protected:
  virtual void AssignTo(TPersistent* Dest);
  // Publishes extra properties (e.g. binary blobs) to the filer.
  virtual void DefineProperties(TFiler* Filer) {}
  friend class TFiler;

 private:
  [[noreturn]] void AssignError(TPersistent* Source);
};

// ---- components ---------------------------------------------------------------------------------

enum TOperation { opInsert, opRemove };

// Component state bits (ComponentState).
using TComponentState = uint32_t;
inline constexpr TComponentState csLoading = 1u << 0;     // being built from stored values
inline constexpr TComponentState csReading = 1u << 1;     // its properties are being read
inline constexpr TComponentState csWriting = 1u << 2;
inline constexpr TComponentState csDestroying = 1u << 3;  // being freed: no repaint, no realign

// A component frees the components it owns when it is freed (last inserted first). Components
// that hold a borrowed pointer to another component ask it for a free notification and clear
// the pointer in Notification(Other, opRemove). Interface thread only.
class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* Owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  const char* ClassName() const override { return "TComponent"; }

  TComponent* Owner() const { return Owner_; }
  int32_t ComponentCount() const { return static_cast<int32_t>(Components_.size()); }
  TComponent* Components(int32_t Index) const { return Components_.at(Index); }
  std::string Name;
  intptr_t Tag = 0;

  // Inserting tells the new owner (and through it every component it owns) opInsert; removing
  // tells opRemove before the component leaves the list.
  void InsertComponent(TComponent* Component);
  void RemoveComponent(TComponent* Component);
  // The owned component of that name (case-insensitive), or nullptr.
  TComponent* FindComponent(const std::string& ComponentName) const;
  // Frees every owned component now, last inserted first.
  void DestroyComponents();

  TComponentState ComponentState() const { return State_; }
  // Marks this component and everything it owns as being freed.
  void Destroying();
  // Loading: SetLoading(true) before stored values are applied; Loaded() ends it.
  void SetLoading(bool On);
  void SetReading(bool On);
  // Called once the stored values are in place; clears csLoading.
  virtual void Loaded();

  // Both components will be told (Notification opRemove) when the other one is freed.
  void FreeNotification(TComponent* Component);
  void RemoveFreeNotification(TComponent* Component);

  // Tells about a component being inserted into or removed from the owner's list, or freed.
  // The base forgets a free notification on opRemove and passes the news to every owned
  // component.
  virtual void Notification(TComponent* Component, TOperation Operation);

 private:
  void ForgetFreeNotification(TComponent* Component);

  TComponent* Owner_ = nullptr;
  std::vector<TComponent*> Components_;
  std::vector<TComponent*> FreeNotifies_;
  TComponentState State_ = 0;
};

// ---- streams ------------------------------------------------------------------------------------

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;
  // Read/Write move up to Count bytes and return how many moved (fewer at the end).
  virtual int32_t Read(void* Buffer, int32_t Count) = 0;
  virtual int32_t Write(const void* Buffer, int32_t Count) = 0;
  // Returns the new position; a position before 0 is refused with EStreamError.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t Pos) { Seek(Pos, TSeekOrigin::soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t NewSize);

  // Whole transfers: a short read raises EReadError, a short write EWriteError.
  void ReadBuffer(void* Buffer, int32_t Count);
  void WriteBuffer(const void* Buffer, int32_t Count);
  // Copies Count bytes from Source (0: all of Source from its start); returns the count.
  int64_t CopyFrom(TStream* Source, int64_t Count);
};

// Stream over a block of memory it does not own (SetPointer) or that a subclass manages.
class TCustomMemoryStream : public TStream {
 public:
  int32_t Read(void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return Size_; }
  void* Memory() const { return Memory_; }
  void SaveToStream(TStream* Stream);

 protected:
  void SetPointer(void* Ptr, int64_t Size);
  int64_t Position_ = 0;

 private:
  void* Memory_ = nullptr;
  int64_t Size_ = 0;
};

// Read-only view of foreign memory (writes are refused).
class TReadOnlyMemoryStream : public TCustomMemoryStream {
 public:
  TReadOnlyMemoryStream(const void* Data, int64_t Size) { SetPointer(const_cast<void*>(Data), Size); }
  int32_t Write(const void*, int32_t) override { return 0; }
};

// Growable stream in owned heap memory.
class TMemoryStream : public TCustomMemoryStream {
 public:
  int32_t Write(const void* Buffer, int32_t Count) override;
  void SetSize(int64_t NewSize) override;
  void Clear();
  void LoadFromStream(TStream* Stream);

 private:
  void Reserve(int64_t NewCapacity);
  std::vector<uint8_t> Data_;
};

enum : uint16_t {
  fmCreate = 0xFF00,
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
};

// A file opened by UTF-8 path; fmCreate creates or truncates. Failures raise EFOpenError or
// EFCreateError naming the file.
class TFileStream : public TStream {
 public:
  TFileStream(const std::string& FileName, uint16_t Mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  const std::string& FileName() const { return FileName_; }

 private:
  std::string FileName_;
  void* File_ = nullptr;  // std::FILE*
};

// UTF-8 to UTF-16 (invalid sequences become U+FFFD); used for wide platform paths.
std::u16string Utf8ToUtf16(const std::string& Text);

// ---- filer --------------------------------------------------------------------------------------

using TStreamProc = TDelegate<void(TStream*)>;

// The filer side that DefineProperties talks to. A reader calls the property's reader with the
// stored bytes; a writer calls the property's writer when HasData is true.
class TFiler {
 public:
  struct TBinaryProperty {
    std::string Name;
    TStreamProc ReadData;
    TStreamProc WriteData;
    bool HasData = false;
  };
  virtual ~TFiler() = default;
  virtual void DefineBinaryProperty(const std::string& Name, TStreamProc ReadData,
                                    TStreamProc WriteData, bool HasData);
  // Collects the binary properties an object defines.
  void Collect(TPersistent* Instance) { Instance->DefineProperties(this); }
  const std::vector<TBinaryProperty>& BinaryProperties() const { return Properties_; }
  const TBinaryProperty* FindBinaryProperty(const std::string& Name) const;

 private:
  std::vector<TBinaryProperty> Properties_;
};

}  // namespace vcl
