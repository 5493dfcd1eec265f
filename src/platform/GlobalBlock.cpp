/*
 * Creates, copies, resizes and frees zero-filled byte blocks. The constructor and Resize report a
 * lack of memory as CMemoryException, while GlobalAllocBlock turns it into a null handle, so
 * callers of the free functions test the result instead of catching.
 */
#include "platform/GlobalBlock.h"

#include "platform/Exceptions.h"

#include <new>

CGlobalBlock::CGlobalBlock(std::size_t size)
{
    try {
        bytes_.assign(size, 0);
    } catch (const std::bad_alloc&) {
        throw CMemoryException();
    } catch (const std::length_error&) {
        // A size beyond what the vector can ever hold raises length_error rather than bad_alloc;
        // callers see one exception type for both.
        throw CMemoryException();
    }
}

void CGlobalBlock::Resize(std::size_t size)
{
    try {
        bytes_.resize(size, 0);
    } catch (const std::bad_alloc&) {
        throw CMemoryException();
    } catch (const std::length_error&) {
        throw CMemoryException();
    }
}

HGLOBAL GlobalAllocBlock(std::size_t size)
{
    try {
        return std::make_unique<CGlobalBlock>(size);
    } catch (const CMemoryException&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

HGLOBAL CopyGlobalHandle(const CGlobalBlock* source)
{
    if (!source)
        return nullptr;
    HGLOBAL copy = GlobalAllocBlock(source->Size());
    if (copy && source->Size() > 0)
        std::copy(source->Data(), source->Data() + source->Size(), copy->Data());
    return copy;
}

void UnlockGlobalHandle(CGlobalBlock* block)
{
    if (!block)
        return;
    // Unlock returns whether locks remain, so the empty body counts down to 0.
    while (block->Unlock()) {
    }
}

bool FreeGlobalHandle(HGLOBAL& handle)
{
    if (!handle)
        return false;
    UnlockGlobalHandle(handle.get());
    handle.reset();
    return true;
}
