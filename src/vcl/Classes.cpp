// Framework root classes: assignment, ownership, streams and the filer.
#include "Classes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>

namespace vcl {

// The split is made around the first "%s" in the fixed text, so that text must contain the marker:
// with none, At would be npos and the second substr would start at the wrong place. Here the
// marker stands at 0, so "TBitmap" gives "" + "TBitmap" + " cannot be made".
std::string CannotBeMadeMessage(const std::string& Name) {
  const std::string Text = SCannotBeMade;
  const size_t At = Text.find("%s");
  return Text.substr(0, At) + Name + Text.substr(At + 2);
}

// ---- geometry -----------------------------------------------------------------------------------

bool IntersectRect(TRect& Result, const TRect& A, const TRect& B) {
  // Built in a local first, so Result may be the same object as A or B. Rectangles that only touch
  // count as empty: (0,0,10,10) and (10,0,20,10) give Left 10 and Right 10.
  TRect R{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
          std::min(A.Bottom, B.Bottom)};
  if (R.IsEmpty()) {
    Result = TRect{};
    return false;
  }
  Result = R;
  return true;
}

// Plain 32-bit additions: the caller must keep the moved edges within int32_t.
TRect OffsetRect(const TRect& R, int32_t DX, int32_t DY) {
  return TRect{R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}

// ---- persistent ---------------------------------------------------------------------------------

void TPersistent::Assign(TPersistent* Source) {
  // Control goes to the source, which may know how to write itself into this object. A null source
  // has nobody to ask and raises the error at once, with "nil" as the source name.
  if (Source) {
    Source->AssignTo(this);
    return;
  }
  AssignError(nullptr);
}

// The end of the chain when no override took the pair. The error is raised on Dest, so its class
// is named as the target and ours as the source.
void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* Source) {
  const std::string SourceName = Source ? Source->ClassName() : "nil";
  throw EConvertError("Cannot assign a " + SourceName + " to a " + ClassName());
}

// ---- components ---------------------------------------------------------------------------------

TComponent::TComponent(TComponent* Owner) {
  // Only the TComponent part exists at this point, so the opInsert that comes back to the new
  // component reaches the base Notification, not an override in a derived class.
  if (Owner) Owner->InsertComponent(this);
}

// The order matters: mark the whole tree, tell the linked components, free the owned ones while
// the list they remove themselves from still exists, and leave the owner last. Derived parts are
// already gone, so virtual calls on this object reach the TComponent versions.
TComponent::~TComponent() {
  Destroying();
  // Whoever asked to hear about our end hears it now, while this object is still a component.
  while (!FreeNotifies_.empty()) {
    TComponent* Other = FreeNotifies_.back();
    FreeNotifies_.pop_back();
    // Other drops its half of the link before it is told, so it will not try to notify this object
    // when its own end comes.
    Other->ForgetFreeNotification(this);
    Other->Notification(this, opRemove);
  }
  DestroyComponents();
  if (Owner_) Owner_->RemoveComponent(this);
}

void TComponent::InsertComponent(TComponent* Component) {
  if (!Component || Component->Owner_ == this) return;
  // A component sits in one owner's list at a time, so the old owner lets go first; its components
  // hear opRemove before the new ones hear opInsert.
  if (Component->Owner_) Component->Owner_->RemoveComponent(Component);
  Components_.push_back(Component);
  Component->Owner_ = this;
  Notification(Component, opInsert);
}

void TComponent::RemoveComponent(TComponent* Component) {
  auto It = std::find(Components_.begin(), Components_.end(), Component);
  if (It == Components_.end()) return;
  // Sent while the component is still listed, so it hears of its own removal along with its
  // siblings.
  Notification(Component, opRemove);
  It = std::find(Components_.begin(), Components_.end(), Component);  // a handler may have changed the list
  if (It == Components_.end()) return;
  Components_.erase(It);
  Component->Owner_ = nullptr;
}

TComponent* TComponent::FindComponent(const std::string& ComponentName) const {
  if (ComponentName.empty()) return nullptr;
  const auto SameName = [&](const std::string& Other) {
    // The sizes are compared first because std::equal reads as many characters of ComponentName as
    // Other has.
    return Other.size() == ComponentName.size() &&
           std::equal(Other.begin(), Other.end(), ComponentName.begin(), [](char A, char B) {
             // tolower is undefined for negative values other than EOF, which a signed char above
             // 0x7F would give; hence the cast.
             return std::tolower(static_cast<unsigned char>(A)) == std::tolower(static_cast<unsigned char>(B));
           });
  };
  for (TComponent* C : Components_) {
    if (SameName(C->Name)) return C;
  }
  return nullptr;
}

void TComponent::DestroyComponents() {
  // Each component removes itself from our list as it goes.
  while (!Components_.empty()) delete Components_.back();
}

void TComponent::Destroying() {
  // The mark is set before going down, and a marked component returns at once, so the destructors
  // of owned components do not walk their subtrees again.
  if (State_ & csDestroying) return;
  State_ |= csDestroying;
  for (TComponent* C : Components_) C->Destroying();
}

void TComponent::SetLoading(bool On) { State_ = On ? State_ | csLoading : State_ & ~csLoading; }
void TComponent::SetReading(bool On) { State_ = On ? State_ | csReading : State_ & ~csReading; }

void TComponent::Loaded() { State_ &= ~csLoading; }

// The link is kept on both sides, each at most once, so whichever component is freed first can
// reach the other and remove itself from its list.
void TComponent::FreeNotification(TComponent* Component) {
  if (!Component || Component == this) return;
  if (std::find(FreeNotifies_.begin(), FreeNotifies_.end(), Component) == FreeNotifies_.end()) {
    FreeNotifies_.push_back(Component);
  }
  auto& Theirs = Component->FreeNotifies_;
  if (std::find(Theirs.begin(), Theirs.end(), this) == Theirs.end()) Theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* Component) {
  if (!Component) return;
  ForgetFreeNotification(Component);
  Component->ForgetFreeNotification(this);
}

// Clears one side only; RemoveFreeNotification calls it on both components to undo the whole link.
void TComponent::ForgetFreeNotification(TComponent* Component) {
  FreeNotifies_.erase(std::remove(FreeNotifies_.begin(), FreeNotifies_.end(), Component), FreeNotifies_.end());
}

void TComponent::Notification(TComponent* Component, TOperation Operation) {
  if (Operation == opRemove && Component) RemoveFreeNotification(Component);
  // Copy: a handler may free or move components of ours.
  const std::vector<TComponent*> Owned = Components_;
  for (auto It = Owned.rbegin(); It != Owned.rend(); ++It) {
    // The copy may hold components that a previous handler freed or moved away, so each is looked
    // up in the live list before it is called.
    if (std::find(Components_.begin(), Components_.end(), *It) != Components_.end()) (*It)->Notification(Component, Operation);
  }
}

// ---- streams ------------------------------------------------------------------------------------

int64_t TStream::Size() {
  // Measured by seeking to the end and back, so the stream must be seekable; the caller's position
  // is restored.
  const int64_t Pos = Seek(0, TSeekOrigin::soCurrent);
  const int64_t End = Seek(0, TSeekOrigin::soEnd);
  Seek(Pos, TSeekOrigin::soBeginning);
  return End;
}

void TStream::SetSize(int64_t) { throw EStreamError("Stream size cannot be changed"); }

void TStream::ReadBuffer(void* Buffer, int32_t Count) {
  // A count of 0 succeeds without calling Read. After a short read the bytes that did arrive are
  // in Buffer and the position has moved.
  if (Count < 0 || (Count != 0 && Read(Buffer, Count) != Count)) throw EReadError(SReadError);
}

void TStream::WriteBuffer(const void* Buffer, int32_t Count) {
  if (Count < 0 || (Count != 0 && Write(Buffer, Count) != Count)) throw EWriteError(SWriteError);
}

int64_t TStream::CopyFrom(TStream* Source, int64_t Count) {
  if (Count == 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  uint8_t Buffer[64 * 1024];
  int64_t Left = Count;
  while (Left > 0) {
    // At most 64 KiB per round: 150000 bytes go as 65536, 65536 and 18928.
    const int32_t Chunk = static_cast<int32_t>(std::min<int64_t>(Left, sizeof(Buffer)));
    Source->ReadBuffer(Buffer, Chunk);
    WriteBuffer(Buffer, Chunk);
    Left -= Chunk;
  }
  return Count;
}

void TCustomMemoryStream::SetPointer(void* Ptr, int64_t Size) {
  Memory_ = Ptr;
  Size_ = Size;
}

int32_t TCustomMemoryStream::Read(void* Buffer, int32_t Count) {
  // Seek allows positions past the end, where nothing can be read; past this check Size_ -
  // Position_ is positive.
  if (Count <= 0 || Position_ >= Size_) return 0;
  const int32_t Take = static_cast<int32_t>(std::min<int64_t>(Count, Size_ - Position_));
  std::memcpy(Buffer, static_cast<const uint8_t*>(Memory_) + Position_, Take);
  Position_ += Take;
  return Take;
}

int64_t TCustomMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t Base = 0;
  if (Origin == TSeekOrigin::soCurrent) Base = Position_;
  if (Origin == TSeekOrigin::soEnd) Base = Size_;
  const int64_t Target = Base + Offset;
  // Checked before Position_ changes, so a refused seek leaves the stream where it was. There is
  // no upper limit: a later write in TMemoryStream grows the block up to that position.
  if (Target < 0) throw EStreamError("Invalid stream position");
  Position_ = Target;
  return Position_;
}

void TCustomMemoryStream::SaveToStream(TStream* Stream) {
  int64_t Done = 0;
  while (Done < Size_) {
    // WriteBuffer takes a 32-bit count, so larger blocks go out in pieces of 1 GiB. The stream's
    // own position is neither used nor moved.
    const int32_t Chunk = static_cast<int32_t>(std::min<int64_t>(Size_ - Done, 1 << 30));
    Stream->WriteBuffer(static_cast<const uint8_t*>(Memory_) + Done, Chunk);
    Done += Chunk;
  }
}

// The length of Data_ is the capacity, while the stream's logical size is kept by SetPointer.
// Growth is by at least half, so many small writes do not reallocate each time: from 1000 bytes, a
// request for 1001 gives 1500.
void TMemoryStream::Reserve(int64_t NewCapacity) {
  if (NewCapacity > static_cast<int64_t>(std::numeric_limits<int32_t>::max()))
    throw EOutOfMemory();
  if (NewCapacity <= static_cast<int64_t>(Data_.size())) return;
  try {
    int64_t Grown = std::max<int64_t>(NewCapacity, static_cast<int64_t>(Data_.size()) * 3 / 2);
    Grown = std::min<int64_t>(Grown, std::numeric_limits<int32_t>::max());
    Data_.resize(static_cast<size_t>(Grown));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
}

void TMemoryStream::SetSize(int64_t NewSize) {
  if (NewSize < 0) throw EStreamError("Invalid stream size");
  Reserve(NewSize);
  // Needed after every Reserve, since growing the vector may move its memory and leave the old
  // pointer dangling.
  SetPointer(Data_.data(), NewSize);
  if (Position_ > NewSize) Position_ = NewSize;
}

int32_t TMemoryStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  const int64_t End = Position_ + Count;
  if (End > Size()) SetSize(End);
  std::memcpy(Data_.data() + Position_, Buffer, Count);
  Position_ = End;
  return Count;
}

void TMemoryStream::Clear() {
  Data_.clear();
  Data_.shrink_to_fit();
  SetPointer(nullptr, 0);
  Position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  Stream->SetPosition(0);
  const int64_t Count = Stream->Size();
  SetSize(Count);
  // The cast loses nothing: SetSize has already refused counts above the int32_t maximum.
  if (Count) Stream->ReadBuffer(Data_.data(), static_cast<int32_t>(Count));
  Position_ = 0;
}

// ---- files --------------------------------------------------------------------------------------

std::u16string Utf8ToUtf16(const std::string& Text) {
  std::u16string Result;
  size_t I = 0;
  const size_t N = Text.size();
  auto Byte = [&](size_t K) { return static_cast<uint8_t>(Text[K]); };
  while (I < N) {
    const uint8_t B0 = Byte(I);
    uint32_t Code = 0xFFFD;
    size_t Length = 1;
    auto Continuation = [&](size_t K) { return K < N && (Byte(K) & 0xC0) == 0x80; };
    if (B0 < 0x80) {
      Code = B0;
    } else if ((B0 & 0xE0) == 0xC0 && Continuation(I + 1)) {
      Code = ((B0 & 0x1Fu) << 6) | (Byte(I + 1) & 0x3Fu);
      Length = 2;
      // An overlong form: C0 80 decodes to 0, which belongs in one byte. Length stays 2, so the
      // whole sequence becomes a single U+FFFD, whereas a malformed one is skipped byte by byte.
      if (Code < 0x80) Code = 0xFFFD;
    } else if ((B0 & 0xF0) == 0xE0 && Continuation(I + 1) && Continuation(I + 2)) {
      Code = ((B0 & 0x0Fu) << 12) | ((Byte(I + 1) & 0x3Fu) << 6) | (Byte(I + 2) & 0x3Fu);
      Length = 3;
      if (Code < 0x800 || (Code >= 0xD800 && Code <= 0xDFFF)) Code = 0xFFFD;
    } else if ((B0 & 0xF8) == 0xF0 && Continuation(I + 1) && Continuation(I + 2) && Continuation(I + 3)) {
      Code = ((B0 & 0x07u) << 18) | ((Byte(I + 1) & 0x3Fu) << 12) | ((Byte(I + 2) & 0x3Fu) << 6) |
             (Byte(I + 3) & 0x3Fu);
      Length = 4;
      if (Code < 0x10000 || Code > 0x10FFFF) Code = 0xFFFD;
    }
    if (Code >= 0x10000) {
      // Splits the code into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D give
      // D83D and lower ten bits 0x200 give DE00.
      Code -= 0x10000;
      Result.push_back(static_cast<char16_t>(0xD800 + (Code >> 10)));
      Result.push_back(static_cast<char16_t>(0xDC00 + (Code & 0x3FF)));
    } else {
      Result.push_back(static_cast<char16_t>(Code));
    }
    I += Length;
  }
  return Result;
}

namespace {

std::FILE* OpenFile(const std::string& Name, const char* Mode) {
#ifdef _WIN32
  std::u16string WideName = Utf8ToUtf16(Name);
  std::u16string WideMode = Utf8ToUtf16(Mode);
  return _wfopen(reinterpret_cast<const wchar_t*>(WideName.c_str()),
                 reinterpret_cast<const wchar_t*>(WideMode.c_str()));
#else
  return std::fopen(Name.c_str(), Mode);
#endif
}

}  // namespace

TFileStream::TFileStream(const std::string& FileName, uint16_t Mode) : FileName_(FileName) {
  // Tested before the access bits, because the low two bits of fmCreate are 0 and would read as
  // fmOpenRead.
  if (Mode == fmCreate) {
    File_ = OpenFile(FileName, "w+b");
    if (!File_) throw EFCreateError("Cannot create file \"" + FileName + "\"");
    return;
  }
  // Both writing modes use "r+b", which needs an existing file and keeps its content.
  const char* OpenMode = (Mode & 3) == fmOpenRead ? "rb" : "r+b";
  File_ = OpenFile(FileName, OpenMode);
  if (!File_) throw EFOpenError("Cannot open file \"" + FileName + "\"");
}

TFileStream::~TFileStream() {
  if (File_) std::fclose(static_cast<std::FILE*>(File_));
}

int32_t TFileStream::Read(void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  return static_cast<int32_t>(std::fread(Buffer, 1, static_cast<size_t>(Count), static_cast<std::FILE*>(File_)));
}

int32_t TFileStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  return static_cast<int32_t>(std::fwrite(Buffer, 1, static_cast<size_t>(Count), static_cast<std::FILE*>(File_)));
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  auto* F = static_cast<std::FILE*>(File_);
  const int Whence = Origin == TSeekOrigin::soBeginning ? SEEK_SET
                     : Origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                        : SEEK_END;
#ifdef _WIN32
  // The 64-bit calls are needed because long, the offset type of fseek, has 32 bits on Windows.
  if (_fseeki64(F, Offset, Whence) != 0) throw EStreamError("Invalid stream position");
  return _ftelli64(F);
#else
  if (fseeko(F, static_cast<off_t>(Offset), Whence) != 0) throw EStreamError("Invalid stream position");
  return static_cast<int64_t>(ftello(F));
#endif
}

// ---- filer --------------------------------------------------------------------------------------

void TFiler::DefineBinaryProperty(const std::string& Name, TStreamProc ReadData, TStreamProc WriteData,
                                  bool HasData) {
  Properties_.push_back(TBinaryProperty{Name, ReadData, WriteData, HasData});
}

// Exact, case-sensitive match; with duplicate names the first one defined wins. The pointer refers
// into the vector, so defining another property may invalidate it.
const TFiler::TBinaryProperty* TFiler::FindBinaryProperty(const std::string& Name) const {
  for (const auto& P : Properties_)
    if (P.Name == Name) return &P;
  return nullptr;
}

}  // namespace vcl
