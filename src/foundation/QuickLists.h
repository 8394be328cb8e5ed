// The toolkit's two small list classes. TQuickList holds borrowed pointers; TBufList owns one
// ItemSize-byte block per slot and hands deleted blocks out again, so steady use never touches
// the heap. Callers read Items[i] and Count directly; no operation checks its index.
//
// Growth: 16 slots at a time while Capacity <= 64, then Capacity / 4 (0, 16, ..., 64, 80, 100, 125).
// Deletion keeps the order when KeepOrder is set, otherwise the last element fills the hole.
// Blocks of a TBufList come from the heap uncleared: a recycled block keeps its old bytes.
#pragma once

#include <cstdint>

class TCustomQuickList {
 public:
  void** Items = nullptr;  // Capacity slots; null while Capacity is 0
  int32_t Count = 0;       // slots in use, 0 <= Count <= Capacity
  int32_t Capacity = 0;    // slots allocated
  bool KeepOrder;

  explicit TCustomQuickList(bool KeepOrder);
  virtual ~TCustomQuickList();  // derived destructors call Clear()
  TCustomQuickList(const TCustomQuickList&) = delete;
  TCustomQuickList& operator=(const TCustomQuickList&) = delete;

  virtual void SetCapacity(int32_t NewCapacity) = 0;
  virtual void SetCount(int32_t NewCount) = 0;

  void Clear();  // SetCount(0) then SetCapacity(0)
  void Grow();   // SetCapacity(Capacity + growth step)
  virtual void Delete(int32_t Index);    // 0 <= Index < Count
  int32_t IndexOf(const void* P) const;  // lowest index holding P (null too), or -1

 protected:
  // Resizes the slot array to NewCapacity entries, keeping the first min(old, new) entries; new
  // slots are uninitialised. Throws std::bad_alloc and leaves the list unchanged on failure.
  void ResizeSlots(int32_t NewCapacity);
  // Moves Slots slot entries from index From to index To; the ranges may overlap.
  void MoveSlots(int32_t From, int32_t To, int32_t Slots);
};

class TQuickList : public TCustomQuickList {  // borrowed pointers: never frees its elements
 public:
  explicit TQuickList(bool KeepOrder = false);
  ~TQuickList() override;

  void Add(void* P);     // grows when full, then appends
  bool Remove(void* P);  // IndexOf + Delete; false when absent
  void SetCapacity(int32_t NewCapacity) override;  // new slots are not cleared
  void SetCount(int32_t NewCount) override;        // uncovered slots are not written
};

class TBufList : public TCustomQuickList {  // owns one ItemSize block per slot, recycles them
 public:
  int32_t ItemSize;

  TBufList(int32_t ItemSize, bool KeepOrder = true);
  ~TBufList() override;

  void* Get(int32_t Index) const { return Items[Index]; }
  void* NewBuffer();             // one uncleared ItemSize block from the heap
  void* Add();                   // the block of the new last element (a spare when there is one)
  void* Insert(int32_t Index);   // 0 <= Index <= Count; reuses the first spare block
  void Delete(int32_t Index) override;  // the deleted block becomes the first spare
  void SetCount(int32_t NewCount) override;        // raising fills null slots; lowering keeps spares
  void SetCapacity(int32_t NewCapacity) override;  // frees the blocks above NewCapacity
};
