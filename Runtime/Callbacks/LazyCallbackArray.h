#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"

// A global holder of a callback list created on first use. The registry's start-up pass creates
// the list when nobody has yet, and its shutdown pass frees it; a user that finds it missing
// afterwards creates it again. Creation is serialised by one spin lock shared by all holders,
// so only one list is ever published.
class LazyCallbackArrayBase
{
public:
    enum { kNameCapacity = 32 };

    // Creates the list when there is none; the list, or null when it could not be allocated.
    void* CreateBlock();
    void* GetBlock() const { return m_Array.load(std::memory_order_acquire); }

    const char* GetAreaName() const { return m_AreaName; }
    const char* GetObjectName() const { return m_ObjectName; }

protected:
    // Builds and tears down the object in its block; holders of plain lists leave both null and
    // get a zero-filled block.
    typedef void (*BlockFunction)(void* block);

    LazyCallbackArrayBase(size_t listSize, MemLabelId label, int32_t alignment, const char* areaName, const char* objectName, bool createLater);
    LazyCallbackArrayBase(size_t objectSize, MemLabelId label, int32_t alignment, const char* areaName, const char* objectName, bool createLater,
        BlockFunction construct, BlockFunction destruct);
    ~LazyCallbackArrayBase();

    LazyCallbackArrayBase(const LazyCallbackArrayBase&) = delete;
    LazyCallbackArrayBase& operator=(const LazyCallbackArrayBase&) = delete;

private:
    static void CreateFromRegistry(void* holder);
    static void FreeFromRegistry(void* holder);
    void FreeBlock();

    std::atomic<void*> m_Array;           // null until created
    MemLabelId m_Label;
    int32_t m_Alignment;
    char m_AreaName[kNameCapacity];       // memory-profiling area, at most 31 characters
    char m_ObjectName[kNameCapacity];     // at most 31 characters
    StaticInitNode m_Node;
    size_t m_ListSize;
    BlockFunction m_Construct = nullptr;  // null: zero-fill
    BlockFunction m_Destruct = nullptr;   // null: nothing to tear down
};

// The list is a zero-filled block, which is how every callback list starts.
template<class ListType>
class LazyCallbackArray : public LazyCallbackArrayBase
{
public:
    LazyCallbackArray(MemLabelId label, int32_t alignment, const char* areaName, const char* objectName, bool createLater)
        : LazyCallbackArrayBase(sizeof(ListType), label, alignment, areaName, objectName, createLater)
    {
    }

    // Null until created.
    ListType* Get() const { return static_cast<ListType*>(GetBlock()); }
    ListType* Create() { return static_cast<ListType*>(CreateBlock()); }
};
