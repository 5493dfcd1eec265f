/*
 * Checks the lock count, release, copying and zero filling of memory blocks held through an
 * HGLOBAL handle.
 */
#include "platform/GlobalBlock.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

TEST(GlobalBlock, FreeUnlocksFreesAndClears)
{
    HGLOBAL h = GlobalAllocBlock(16);
    ASSERT_TRUE(h);
    h->Lock();
    h->Lock();
    EXPECT_EQ(h->LockCount(), 2);
    // Two locks are still open, and freeing succeeds all the same and clears the handle, so a
    // second call finds nothing and returns false.
    EXPECT_TRUE(FreeGlobalHandle(h));
    EXPECT_FALSE(h);
    EXPECT_FALSE(FreeGlobalHandle(h)); // none
}

TEST(GlobalBlock, UnlockToZero)
{
    HGLOBAL h = GlobalAllocBlock(4);
    h->Lock();
    h->Lock();
    h->Lock();
    // One call releases all three locks; on a block without locks, or on null, it does nothing.
    UnlockGlobalHandle(h.get());
    EXPECT_EQ(h->LockCount(), 0);
    UnlockGlobalHandle(h.get());
    EXPECT_EQ(h->LockCount(), 0);
    UnlockGlobalHandle(nullptr);
}

TEST(GlobalBlock, CopyIsAnIndependentCopy)
{
    HGLOBAL h = GlobalAllocBlock(5);
    BYTE* p = h->Lock();
    for (int i = 0; i < 5; ++i)
        p[i] = static_cast<BYTE>(i + 1);
    // The source is still locked here, and the copy starts with a count of zero.
    HGLOBAL copy = CopyGlobalHandle(h.get());
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->Size(), 5u);
    EXPECT_EQ(copy->LockCount(), 0);
    EXPECT_TRUE(std::equal(copy->Data(), copy->Data() + 5, h->Data()));
    p[0] = 99;
    EXPECT_EQ(copy->Data()[0], 1);

    EXPECT_FALSE(CopyGlobalHandle(nullptr));
    HGLOBAL empty = GlobalAllocBlock(0);
    HGLOBAL emptyCopy = CopyGlobalHandle(empty.get());
    ASSERT_TRUE(emptyCopy);
    EXPECT_EQ(emptyCopy->Size(), 0u);
}

TEST(GlobalBlock, NewBlocksAreZero)
{
    HGLOBAL h = GlobalAllocBlock(64);
    EXPECT_TRUE(std::all_of(h->Data(), h->Data() + 64, [](BYTE b) { return b == 0; }));
    // The bytes gained by growing must be zero too, not just those of the first allocation.
    h->Resize(80);
    EXPECT_TRUE(std::all_of(h->Data() + 64, h->Data() + 80, [](BYTE b) { return b == 0; }));
}

} // namespace
