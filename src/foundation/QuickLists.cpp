// Growable pointer lists: slot array management, growth rule, deletion and block recycling.
#include "QuickLists.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Manages a slot array whose capacity and count change separately, for one list that borrows its
// pointers and one that owns a block per slot. Growing goes through the virtual SetCapacity, so
// each class decides what happens to new and dropped slots. In the owning list, slots from Count
// up to Capacity hold either null or a spare block, and adding, inserting, deleting and resizing
// all keep to that rule. Sizes are recorded only after the allocations they depend on have
// succeeded.
constexpr int32_t GrowthLimitForSmallSteps = 64;
constexpr int32_t SmallGrowthStep = 16;

int32_t GrowthStep(int32_t Capacity) {
  // Above 64 the quarter is at least 16 (65 / 4 = 16), so a step is never smaller than 16 and Grow
  // always makes room.
  return Capacity <= GrowthLimitForSmallSteps ? SmallGrowthStep : Capacity / 4;
}

}  // namespace

// --- TCustomQuickList --------------------------------------------------------------------------

TCustomQuickList::TCustomQuickList(bool KeepOrder) : KeepOrder(KeepOrder) {}

TCustomQuickList::~TCustomQuickList() {
  // Virtual calls from here would no longer reach the derived class, so blocks owned by slots must
  // be freed by the derived destructor's Clear.
  std::free(Items);  // already null when the derived destructor cleared the list
}

void TCustomQuickList::Clear() {
  SetCount(0);
  SetCapacity(0);
}

void TCustomQuickList::Grow() {
  SetCapacity(Capacity + GrowthStep(Capacity));
}

void TCustomQuickList::Delete(int32_t Index) {
  // Lowered first, so Count is now the old last index. With 5 elements and Index 1, keeping order
  // moves slots 2 to 4 down to 1 to 3; otherwise slot 4 is copied into slot 1.
  --Count;
  if (Index >= Count) return;  // the last element: nothing to move
  if (KeepOrder) {
    MoveSlots(Index + 1, Index, Count - Index);
  } else {
    Items[Index] = Items[Count];
  }
}

int32_t TCustomQuickList::IndexOf(const void* P) const {
  for (int32_t I = 0; I < Count; ++I) {
    if (Items[I] == P) return I;
  }
  return -1;
}

void TCustomQuickList::ResizeSlots(int32_t NewCapacity) {
  if (NewCapacity <= 0) {
    // Freed explicitly, since what realloc does with a size of zero depends on the implementation.
    std::free(Items);
    Items = nullptr;
    return;
  }
  if (static_cast<size_t>(NewCapacity) > std::numeric_limits<size_t>::max() / sizeof(void*)) {
    throw std::bad_alloc();
  }
  void* Resized = std::realloc(Items, static_cast<size_t>(NewCapacity) * sizeof(void*));
  if (!Resized) throw std::bad_alloc();  // the old array stays valid
  Items = static_cast<void**>(Resized);
}

void TCustomQuickList::MoveSlots(int32_t From, int32_t To, int32_t Slots) {
  // Neighbouring ranges overlap when shifting by one slot, which memmove allows and memcpy does
  // not.
  if (Slots > 0) std::memmove(Items + To, Items + From, static_cast<size_t>(Slots) * sizeof(void*));
}

// --- TQuickList --------------------------------------------------------------------------------

TQuickList::TQuickList(bool KeepOrder) : TCustomQuickList(KeepOrder) {}

TQuickList::~TQuickList() {
  Clear();
}

void TQuickList::Add(void* P) {
  if (Count == Capacity) Grow();
  Items[Count] = P;
  ++Count;
}

bool TQuickList::Remove(void* P) {
  const int32_t Index = IndexOf(P);
  if (Index < 0) return false;
  Delete(Index);
  return true;
}

void TQuickList::SetCapacity(int32_t NewCapacity) {
  if (NewCapacity < 0) NewCapacity = 0;
  if (NewCapacity == Capacity) return;
  // Comes before Capacity is set: if it throws, Capacity still describes the old array.
  ResizeSlots(NewCapacity);
  Capacity = NewCapacity;
  if (Count > Capacity) Count = Capacity;  // never leave Count pointing past the array
}

void TQuickList::SetCount(int32_t NewCount) {
  if (NewCount < 0) NewCount = 0;
  // Grows to exactly NewCount, without the growth step.
  if (NewCount > Capacity) SetCapacity(NewCount);
  Count = NewCount;
}

// --- TBufList ----------------------------------------------------------------------------------

TBufList::TBufList(int32_t ItemSize, bool KeepOrder) : TCustomQuickList(KeepOrder), ItemSize(ItemSize) {}

TBufList::~TBufList() {
  Clear();
}

void* TBufList::NewBuffer() {
  const size_t Bytes = ItemSize > 0 ? static_cast<size_t>(ItemSize) : 1;
  void* Block = std::malloc(Bytes);
  if (!Block) throw std::bad_alloc();
  return Block;
}

void* TBufList::Add() {
  if (Count == Capacity) Grow();
  // A spare left by Delete or a lowered count is reused with its old contents. Count rises only
  // after the allocation, so a failure adds no element.
  if (!Items[Count]) Items[Count] = NewBuffer();
  return Items[Count++];
}

void* TBufList::Insert(int32_t Index) {
  if (Count == Capacity) Grow();
  if (Index >= Count) return Add();
  // Allocate before moving anything, so a failed allocation leaves the list as it was.
  void* Spare = Items[Count];
  // The spare is held in a local because the move overwrites its slot. With 3 elements and Index
  // 1, the block of slot 3 is taken, slots 1 and 2 move to 2 and 3, and the block goes into slot
  // 1.
  if (!Spare) Spare = Items[Count] = NewBuffer();
  MoveSlots(Index, Index + 1, Count - Index);
  Items[Index] = Spare;
  ++Count;
  return Spare;
}

void TBufList::Delete(int32_t Index) {
  --Count;
  if (Index >= Count) return;  // the old last block is now the first spare
  void* Deleted = Items[Index];
  if (KeepOrder) {
    MoveSlots(Index + 1, Index, Count - Index);
  } else {
    Items[Index] = Items[Count];
  }
  // The move overwrote the deleted slot, so its block is put back here, just past the last
  // element; each block thus stays in exactly one slot.
  Items[Count] = Deleted;
}

void TBufList::SetCount(int32_t NewCount) {
  if (NewCount < 0) NewCount = 0;
  if (NewCount > Capacity) SetCapacity(NewCount);
  // If an allocation throws, Count is still the old one and the blocks made so far remain as
  // spares.
  for (int32_t I = Count; I < NewCount; ++I) {
    if (!Items[I]) Items[I] = NewBuffer();
  }
  Count = NewCount;
}

void TBufList::SetCapacity(int32_t NewCapacity) {
  if (NewCapacity < 0) NewCapacity = 0;
  if (NewCapacity == Capacity) return;
  if (NewCapacity < Capacity) {
    // Blocks go before the array shrinks, while their slots can still be reached; nulling the
    // slots keeps the list valid if the resize then throws.
    for (int32_t I = NewCapacity; I < Capacity; ++I) {
      std::free(Items[I]);
      Items[I] = nullptr;
    }
    if (Count > NewCapacity) Count = NewCapacity;  // freed blocks must not stay in use
    ResizeSlots(NewCapacity);
  } else {
    ResizeSlots(NewCapacity);
    // realloc leaves new slots uninitialised, but Add, Insert and SetCount take any non-null slot
    // for a usable block.
    std::memset(Items + Capacity, 0, static_cast<size_t>(NewCapacity - Capacity) * sizeof(void*));
  }
  Capacity = NewCapacity;
}
