/*
 * Builds, copies and frees the evaluation state that an animator keeps per controller instance.
 * State comes in two forms: a tree of separately allocated records, made by the create functions
 * and taken apart by the matching destroy functions, and a one-block image, made by the clone
 * functions through BuildBlob. Creation is all or nothing: a failed allocation leads to release of
 * what was already made and a null result. The clone functions report the image size even when
 * they return null.
 */
#include "Runtime/Animation/Blobs/ControllerMemory.h"

#include <cstring>

#include "Runtime/Animation/Blobs/ControllerConstant.h"
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Animation/Blobs/ValueArrayKernels.h"

namespace
{
// Builds the image in a temporary array first, because its size is known only once BuildBlob has
// run, then asks destination for exactly that many bytes. The const_cast is there because source
// is const and BuildBlob is handed a non-const reference.
template<class T>
T* CloneBlob(const T& source, RuntimeBaseAllocator& destination, uint64_t& size)
{
    dynamic_array<uint8_t> image(kMemDynamicArray);
    BuildBlob(const_cast<T&>(source), image);
    // Set before the allocation, so that a null return still tells the caller how much room is
    // needed.
    size = image.size();
    void* block = destination.Allocate(image.size(), 16);
    if (block == nullptr)
        return nullptr;
    memcpy(block, image.data(), image.size());
    return static_cast<T*>(block);
}
}

ControllerMemory* CloneControllerMemory(const ControllerMemory& source, RuntimeBaseAllocator& destination, uint64_t& size)
{
    return CloneBlob(source, destination, size);
}

ControllerMemory* CloneControllerMemoryInto(const ControllerMemory& source, void* block, uint64_t blockSize, uint64_t& size)
{
    // The image array borrows the block; an image that outgrows it moves to memory of its own.
    dynamic_array<uint8_t> image(kMemDynamicArray);
    image.assign_external(static_cast<uint8_t*>(block), size_t(blockSize));
    // Drops the length to zero but keeps the borrowed block as capacity, so the image is written
    // from the block's first byte.
    image.resize_uninitialized(0);
    BuildBlob(const_cast<ControllerMemory&>(source), image);
    size = image.size();
    // Owning its data means the image left the block. With a blockSize of 100 and an image of 160
    // bytes, the result is null and size is 160.
    return block != nullptr && !image.owns_data() ? static_cast<ControllerMemory*>(block) : nullptr;
}

AvatarMemory* CloneAvatarMemory(const AvatarMemory& source, RuntimeBaseAllocator& destination, uint64_t& size)
{
    return CloneBlob(source, destination, size);
}

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, RuntimeBaseAllocator& allocator)
{
    StateMachineMemory* memory = NewRuntimeRecord<StateMachineMemory>(allocator, alignof(StateMachineMemory));
    if (memory == nullptr)
        return nullptr;
    // Replaces the record's default of 0 with -1, which keeps "no transition" distinct from index
    // 0.
    memory->m_TransitionIndex = -1;
    memory->m_TransitionSourceStateIndex = -1;
    memory->m_TransitionType = 1;
    memory->m_CurrentStateIndex = constant.m_DefaultState;
    memory->m_SynchronizedLayerCount = constant.m_SynchronizedLayerCount;
    if (constant.m_SynchronizedLayerCount != 0)
    {
        float* weights = NewRuntimeArray<float>(allocator, constant.m_SynchronizedLayerCount, alignof(float), 0.0f);
        if (weights == nullptr)
        {
            // The record is the sole allocation so far, so freeing it undoes everything.
            allocator.Deallocate(memory);
            return nullptr;
        }
        memory->m_SynchronizedLayerAutoWeightArray.Set(weights);
    }
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, RuntimeBaseAllocator& allocator)
{
    DeleteRuntimeArrayRecord(memory, &StateMachineMemory::m_SynchronizedLayerAutoWeightArray, allocator);
}

ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, RuntimeBaseAllocator& allocator)
{
    ControllerMemory* memory = NewRuntimeRecord<ControllerMemory>(allocator, alignof(ControllerMemory));
    if (memory == nullptr)
        return nullptr;
    // Once false, the later stages are skipped and the partly filled record goes to
    // DestroyControllerMemory, which copes with members still null.
    bool complete = true;
    if (constant.m_StateMachineCount != 0)
    {
        auto* slots = static_cast<OffsetPtr<StateMachineMemory>*>(allocator.Allocate(sizeof(OffsetPtr<StateMachineMemory>) * constant.m_StateMachineCount, 8));
        complete = slots != nullptr;
        if (complete)
        {
            // Count and pointer are set before the slots are filled, so cleanup can find the slots
            // if a later step fails.
            memory->m_StateMachineCount = constant.m_StateMachineCount;
            memory->m_StateMachineMemory.Set(slots);
            // Runs on after a failure because cleanup visits every slot. If the second of three
            // fails, slots 0 and 2 hold records, slot 1 holds null, and all three are readable.
            for (uint32_t i = 0; i < constant.m_StateMachineCount; ++i)
            {
                new (&slots[i]) OffsetPtr<StateMachineMemory>();
                slots[i].Set(CreateStateMachineMemory(*constant.m_StateMachineArray[i], allocator));
                complete = complete && !slots[i].IsNull();
            }
        }
    }
    if (complete && constant.m_LayerCount != 0)
    {
        float* weights = NewRuntimeArray<float>(allocator, constant.m_LayerCount, alignof(float), 0.0f);
        complete = weights != nullptr;
        if (complete)
        {
            memory->m_LayerCount = constant.m_LayerCount;
            memory->m_LayerWeights.Set(weights);
            for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
                weights[i] = constant.m_LayerArray[i]->m_DefaultWeight;
        }
    }
    if (complete)
    {
        ValueArray* values = CreateValueArray(constant.m_Values.Get(), allocator);
        complete = values != nullptr;
        memory->m_Values.Set(values);
        // Without default values, the array keeps the contents CreateValueArray gave it.
        if (values != nullptr && !constant.m_DefaultValues.IsNull())
            ValueArrayCopy(*constant.m_DefaultValues, *values);
    }
    if (!complete)
    {
        DestroyControllerMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyControllerMemory(ControllerMemory* memory, RuntimeBaseAllocator& allocator)
{
    if (memory == nullptr)
        return;
    // Receives null when creation stopped before or at the values.
    DestroyValueArray(memory->m_Values.Get(), allocator);
    if (!memory->m_LayerWeights.IsNull())
        allocator.Deallocate(memory->m_LayerWeights.Get());
    if (!memory->m_StateMachineMemory.IsNull())
    {
        // State machines go before the slot array that locates them, and the controller record
        // goes last because it holds the count and pointers read here.
        for (uint32_t i = 0; i < memory->m_StateMachineCount; ++i)
            DestroyStateMachineMemory(memory->m_StateMachineMemory[i].Get(), allocator);
        allocator.Deallocate(memory->m_StateMachineMemory.Get());
    }
    allocator.Deallocate(memory);
}
