/*
 * Creates and frees a holder's block, with a lock-free check first and a second one under the spin
 * lock. The constructor links the holder into the static initialisation registry, whose passes
 * return through CreateFromRegistry and FreeFromRegistry.
 */
#include "Runtime/Callbacks/LazyCallbackArray.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Threads/ThreadUtility.h"

static std::atomic<int32_t> s_CreationLock = 0;


static void LockCreation()
{
    int32_t expected = 0;
    while (!s_CreationLock.compare_exchange_weak(expected, 1, std::memory_order_acquire))
    {
        // A failed exchange stores the value it found in expected. Without the reset, the next try
        // would swap 1 for 1 and enter a lock that is held.
        expected = 0;
        ProcessorYield();
    }
}

static void UnlockCreation()
{
    s_CreationLock.store(0, std::memory_order_release);
}

static void CopyName(char* destination, const char* name)
{
    if (name == nullptr)
        name = "";
    // Leaves room for the terminator, so a 40-character name keeps its first 31.
    size_t length = strnlen(name, LazyCallbackArrayBase::kNameCapacity - 1);
    memcpy(destination, name, length);
    destination[length] = '\0';
}

LazyCallbackArrayBase::LazyCallbackArrayBase(size_t listSize, MemLabelId label, int32_t alignment, const char* areaName, const char* objectName, bool createLater)
    : LazyCallbackArrayBase(listSize, label, alignment, areaName, objectName, createLater, nullptr, nullptr)
{
}

LazyCallbackArrayBase::LazyCallbackArrayBase(size_t objectSize, MemLabelId label, int32_t alignment, const char* areaName, const char* objectName, bool createLater,
    BlockFunction construct, BlockFunction destruct)
    : m_Array(nullptr), m_Label(label), m_Alignment(alignment), m_ListSize(objectSize), m_Construct(construct), m_Destruct(destruct)
{
    CopyName(m_AreaName, areaName);
    CopyName(m_ObjectName, objectName);
    // Holders that create at once register too, so the shutdown pass can free their block; the
    // start-up pass then finds it and changes nothing.
    StaticInitRegistry::Register(m_Node, CreateFromRegistry, FreeFromRegistry, 0, this);
    if (!createLater)
        CreateBlock();
}

LazyCallbackArrayBase::~LazyCallbackArrayBase()
{
    StaticInitRegistry::Unregister(m_Node);
    FreeBlock();
}

void* LazyCallbackArrayBase::CreateBlock()
{
    void* existing = m_Array.load(std::memory_order_acquire);
    if (existing != nullptr)
        return existing;
    LockCreation();
    // Another thread may have published a block while this one waited for the lock.
    void* block = m_Array.load(std::memory_order_relaxed);
    if (block == nullptr)
    {
        block = AllocateWithLabel(m_ListSize, m_Alignment, m_Label, 0, "", __LINE__);
        if (block != nullptr)
        {
            // Runs with the shared lock held, so a construct function must not create or free
            // another holder's block: it would spin forever.
            if (m_Construct != nullptr)
                m_Construct(block);
            else
                memset(block, 0, m_ListSize);
            // Published only once filled, so a reader whose acquire load sees the pointer also
            // sees the finished contents.
            m_Array.store(block, std::memory_order_release);
        }
    }
    UnlockCreation();
    return block;
}

void LazyCallbackArrayBase::FreeBlock()
{
    LockCreation();
    // Exchanging the pointer lets just one caller free a given block. Pointers obtained earlier
    // dangle from here on.
    void* block = m_Array.exchange(nullptr, std::memory_order_acq_rel);
    UnlockCreation();
    if (block != nullptr && m_Destruct != nullptr)
        m_Destruct(block);
    FreeWithLabel(block, m_Label);
}

void LazyCallbackArrayBase::CreateFromRegistry(void* holder)
{
    static_cast<LazyCallbackArrayBase*>(holder)->CreateBlock();
}

void LazyCallbackArrayBase::FreeFromRegistry(void* holder)
{
    static_cast<LazyCallbackArrayBase*>(holder)->FreeBlock();
}
