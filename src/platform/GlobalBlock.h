// Movable memory blocks as the clipboard, DIBs and memory images pass them around:
// a zero-filled byte buffer with a lock count. HGLOBAL owns its block.
#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <memory>
#include <vector>

class CGlobalBlock {
public:
    // Zero-filled block of the given size; throws CMemoryException when it cannot be had.
    explicit CGlobalBlock(std::size_t size);

    std::size_t Size() const { return bytes_.size(); }
    BYTE* Lock() { ++lockCount_; return bytes_.data(); }
    // Returns whether the block is still locked afterwards.
    bool Unlock() { if (lockCount_ > 0) --lockCount_; return lockCount_ > 0; }
    int LockCount() const { return lockCount_; }

    BYTE* Data() { return bytes_.data(); }
    const BYTE* Data() const { return bytes_.data(); }

    // Grows or shrinks the block keeping its bytes (new bytes are zero).
    void Resize(std::size_t size);

private:
    std::vector<BYTE> bytes_;
    int lockCount_ = 0;
};

using HGLOBAL = std::unique_ptr<CGlobalBlock>;

// A new block (nullptr when the size cannot be had).
HGLOBAL GlobalAllocBlock(std::size_t size);

// A new zero-initialised block of the same size with the bytes copied; nullptr for none
// or when the allocation fails.
HGLOBAL CopyGlobalHandle(const CGlobalBlock* source);

// Unlocks the block until its lock count is 0; nothing for none.
void UnlockGlobalHandle(CGlobalBlock* block);

// Unlocks the block completely, frees it and clears the handle; false for none.
bool FreeGlobalHandle(HGLOBAL& handle);
