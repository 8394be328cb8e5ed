// Growth rule, deletion in both orders, block recycling and count/capacity changes of the lists.
#include "QuickLists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

int Objects[8];
void* P(int I) { return &Objects[I]; }

std::vector<void*> Elements(const TCustomQuickList& List) {
  return std::vector<void*>(List.Items, List.Items + List.Count);
}

std::vector<void*> Slots(const TCustomQuickList& List, int32_t From, int32_t To) {
  return std::vector<void*>(List.Items + From, List.Items + To);
}

TEST(QuickListTest, GrowsBySixteenUpToSixtyFourThenByAQuarter) {
  TQuickList List;
  const int32_t Expected[] = {16, 32, 48, 64, 80, 100, 125, 156, 195};
  for (int32_t Capacity : Expected) {
    List.Grow();
    EXPECT_EQ(List.Capacity, Capacity);
  }
}

TEST(QuickListTest, AddGrowsOnlyWhenFullAndKeepsEntries) {
  TQuickList List;
  EXPECT_EQ(List.Items, nullptr);
  std::vector<void*> Added;
  for (int I = 0; I < 17; ++I) {
    void* Item = reinterpret_cast<char*>(&Objects[0]) + I;
    List.Add(Item);
    Added.push_back(Item);
    EXPECT_EQ(List.Capacity, I < 16 ? 16 : 32);
  }
  EXPECT_EQ(Elements(List), Added);
}

TEST(QuickListTest, DeleteTakesTheOrderOfTheList) {
  struct Case {
    bool KeepOrder;
    int32_t Index;
    std::vector<void*> Remaining;
  };
  const Case Cases[] = {
      {false, 0, {P(3), P(1), P(2)}},  // the last element fills the hole
      {true, 0, {P(1), P(2), P(3)}},
      {false, 1, {P(0), P(3), P(2)}},
      {true, 1, {P(0), P(2), P(3)}},
      {false, 3, {P(0), P(1), P(2)}},  // the last element: nothing moves
      {true, 3, {P(0), P(1), P(2)}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(::testing::Message() << "KeepOrder " << C.KeepOrder << " index " << C.Index);
    TQuickList List(C.KeepOrder);
    for (int I = 0; I < 4; ++I) List.Add(P(I));
    List.Delete(C.Index);
    EXPECT_EQ(Elements(List), C.Remaining);
    EXPECT_EQ(List.Capacity, 16);  // deleting never shrinks
  }
}

TEST(QuickListTest, IndexOfFindsTheLowestIndexAndRemoveReportsAbsence) {
  TQuickList List;
  EXPECT_EQ(List.IndexOf(P(0)), -1);
  EXPECT_EQ(List.IndexOf(nullptr), -1);
  for (void* Item : {P(0), P(1), static_cast<void*>(nullptr), P(1)}) List.Add(Item);
  EXPECT_EQ(List.IndexOf(P(1)), 1);
  EXPECT_EQ(List.IndexOf(nullptr), 2);
  EXPECT_EQ(List.IndexOf(P(5)), -1);

  EXPECT_TRUE(List.Remove(P(1)));   // the first of the two goes
  EXPECT_EQ(List.IndexOf(P(1)), 1);  // the last one filled its slot
  EXPECT_FALSE(List.Remove(P(5)));
  EXPECT_EQ(List.Count, 3);
}

TEST(QuickListTest, SetCountAndSetCapacity) {
  TQuickList List;
  List.SetCount(20);
  EXPECT_EQ(List.Count, 20);
  EXPECT_EQ(List.Capacity, 20);
  for (int I = 0; I < 20; ++I) List.Items[I] = P(I % 8);
  List.SetCount(5);
  EXPECT_EQ(List.Capacity, 20);
  List.SetCapacity(40);
  EXPECT_EQ(List.Count, 5);
  EXPECT_EQ(List.Items[4], P(4));

  // Lowering the capacity under the count also lowers the count, so no element lies outside.
  List.SetCapacity(3);
  EXPECT_EQ(List.Capacity, 3);
  EXPECT_EQ(List.Count, 3);
  EXPECT_EQ(Elements(List), (std::vector<void*>{P(0), P(1), P(2)}));

  List.Clear();
  EXPECT_EQ(List.Items, nullptr);
  EXPECT_EQ(List.Count, 0);
  EXPECT_EQ(List.Capacity, 0);
}

// --- TBufList ----------------------------------------------------------------------------------

TEST(BufListTest, DeleteThenAddReturnsTheDeletedBlockWithItsContents) {
  for (bool KeepOrder : {true, false}) {
    SCOPED_TRACE(KeepOrder);
    TBufList List(16, KeepOrder);
    void* Blocks[4];
    for (int I = 0; I < 4; ++I) {
      Blocks[I] = List.Add();
      std::memset(Blocks[I], 'a' + I, 16);
    }
    List.Delete(1);
    EXPECT_EQ(List.Count, 3);
    EXPECT_EQ(List.Items[3], Blocks[1]);  // the first spare
    if (KeepOrder) {
      EXPECT_EQ(Elements(List), (std::vector<void*>{Blocks[0], Blocks[2], Blocks[3]}));
    } else {
      EXPECT_EQ(Elements(List), (std::vector<void*>{Blocks[0], Blocks[3], Blocks[2]}));
    }
    void* Again = List.Add();
    EXPECT_EQ(Again, Blocks[1]);
    EXPECT_EQ(static_cast<char*>(Again)[15], 'b');  // blocks are not cleared
  }
}

TEST(BufListTest, DeletingTheLastElementMakesItsBlockTheFirstSpare) {
  TBufList List(8);
  void* A = List.Add();
  void* B = List.Add();
  List.Delete(1);
  EXPECT_EQ(Elements(List), (std::vector<void*>{A}));
  EXPECT_EQ(List.Items[1], B);
  EXPECT_EQ(List.Add(), B);
}

TEST(BufListTest, InsertReusesTheSpareBlockOrAllocatesOne) {
  TBufList List(8);
  void* A = List.Add();
  void* B = List.Add();
  void* C = List.Add();
  List.Delete(2);  // C becomes the spare in slot 2

  void* Inserted = List.Insert(0);
  EXPECT_EQ(Inserted, C);
  EXPECT_EQ(Elements(List), (std::vector<void*>{C, A, B}));

  // No spare now: a new block, distinct from every block in use.
  void* Fresh = List.Insert(1);
  EXPECT_NE(Fresh, nullptr);
  EXPECT_EQ(Elements(List), (std::vector<void*>{C, Fresh, A, B}));
  EXPECT_EQ(List.Items[4], nullptr);

  // Insert at Count behaves as Add.
  void* Last = List.Insert(List.Count);
  EXPECT_EQ(Elements(List), (std::vector<void*>{C, Fresh, A, B, Last}));
}

TEST(BufListTest, InsertIntoAFullListGrowsFirst) {
  TBufList List(4);
  std::vector<void*> Blocks;
  for (int I = 0; I < 16; ++I) Blocks.push_back(List.Add());
  void* Inserted = List.Insert(3);
  Blocks.insert(Blocks.begin() + 3, Inserted);
  EXPECT_EQ(List.Capacity, 32);
  EXPECT_EQ(Elements(List), Blocks);
  for (int32_t I = List.Count; I < List.Capacity; ++I) EXPECT_EQ(List.Items[I], nullptr);
}

TEST(BufListTest, SetCountDownAndUpReturnsTheSameBlocks) {
  TBufList List(32);
  List.SetCount(10);
  EXPECT_EQ(List.Capacity, 10);
  const std::vector<void*> Before = Elements(List);
  for (void* Block : Before) EXPECT_NE(Block, nullptr);

  List.SetCount(3);
  EXPECT_EQ(Slots(List, 0, 10), Before);  // lowered count keeps the blocks as spares
  List.SetCount(10);
  EXPECT_EQ(Elements(List), Before);

  List.SetCount(12);  // beyond the capacity: two new blocks on top
  EXPECT_EQ(Slots(List, 0, 10), Before);
  EXPECT_NE(List.Items[10], nullptr);
  EXPECT_NE(List.Items[11], nullptr);
}

TEST(BufListTest, SetCapacityFreesBlocksAboveAndClearsNewSlots) {
  TBufList List(16);
  for (int I = 0; I < 6; ++I) List.Add();
  List.SetCount(2);
  void* Kept0 = List.Items[0];
  void* Kept1 = List.Items[1];
  List.SetCapacity(3);  // frees the spares in slots 3..15
  EXPECT_EQ(List.Count, 2);
  EXPECT_NE(List.Items[2], nullptr);  // the spare below the new capacity stays
  List.SetCapacity(8);
  EXPECT_EQ(List.Items[0], Kept0);
  EXPECT_EQ(List.Items[1], Kept1);
  for (int32_t I = 3; I < 8; ++I) EXPECT_EQ(List.Items[I], nullptr);

  // Below the count, the count follows, so no freed block stays in use.
  List.SetCapacity(1);
  EXPECT_EQ(List.Count, 1);
  EXPECT_EQ(List.Items[0], Kept0);
}

TEST(BufListTest, ClearFreesEveryBlockAndTheSlotArray) {
  TBufList List(64);
  for (int I = 0; I < 20; ++I) List.Add();
  List.Delete(0);
  List.Delete(0);
  List.Clear();  // AddressSanitizer reports any block left behind
  EXPECT_EQ(List.Items, nullptr);
  EXPECT_EQ(List.Count, 0);
  EXPECT_EQ(List.Capacity, 0);
  EXPECT_NE(List.Add(), nullptr);  // usable again
}

}  // namespace
