/*
 * Recycles port records through one free stack per size class. Acquire pops a record, or creates
 * one and raises a flag; PreGrow acts on that flag, tops up the classes whose stack is empty and
 * lowers it again. Grow can hand back a different record, so its caller must drop the old pointer
 * for the returned one.
 */
#include "Runtime/Director/Core/PlayablePorts.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Threads/AtomicStack.h"

namespace
{
PlayablePortPool* s_PortPool = nullptr;
}

PlayablePortPool::PlayablePortPool()
{
    for (AtomicStack*& stack : m_Free)
        stack = CreateAtomicStack();
}

PlayablePortPool::~PlayablePortPool()
{
    for (AtomicStack* stack : m_Free)
    {
        while (AtomicNode* node = stack->Pop())
            DeleteObjectWithLabel(static_cast<PlayablePorts*>(node), kMemDirector);
        DestroyAtomicStack(stack);
    }
}

PlayablePorts* PlayablePortPool::Create(int32_t sizeClass)
{
    PlayablePorts* ports = NewObjectWithLabel<PlayablePorts>(kMemDirector);
    ports->next = nullptr;
    ports->sizeClass = sizeClass;
    // Class 0 reserves 4 entries, class 2 reserves 16 and class 4, the last, 64.
    ports->inputs.reserve(CapacityOf(sizeClass));
    ports->outputs.reserve(CapacityOf(sizeClass));
    m_Created[sizeClass].fetch_add(1);
    return ports;
}

PlayablePorts* PlayablePortPool::Acquire(int32_t sizeClass)
{
    PlayablePorts* ports = static_cast<PlayablePorts*>(m_Free[sizeClass]->Pop());
    if (ports == nullptr)
    {
        ports = Create(sizeClass);
        // A failed exchange reloads expected, so the loop ends with the flag at 1 whatever it held
        // before.
        int32_t expected = m_Grown.load();
        while (!m_Grown.compare_exchange_weak(expected, 1))
        {
        }
    }
    m_InUse[sizeClass].fetch_add(1);
    // Release leaves the last owner's entries in the record, so they are dropped here.
    ports->inputs.resize_uninitialized(0);
    ports->outputs.resize_uninitialized(0);
    return ports;
}

void PlayablePortPool::Release(PlayablePorts* ports)
{
    if (ports == nullptr)
        return;
    m_InUse[ports->sizeClass].fetch_sub(1);
    m_Free[ports->sizeClass]->Push(ports);
}

PlayablePorts* PlayablePortPool::Grow(PlayablePorts* ports)
{
    const int32_t sizeClass = ports->sizeClass;
    if (sizeClass + 1 >= kPlayablePortSizeClassCount)
    {
        ports->inputs.reserve(ports->inputs.capacity() * 2);
        ports->outputs.reserve(ports->outputs.capacity() * 2);
        return ports;
    }
    PlayablePorts* larger = Acquire(sizeClass + 1);
    // Copied before the release, after which another thread could take the old record and empty
    // it.
    larger->inputs = ports->inputs;
    larger->outputs = ports->outputs;
    Release(ports);
    return larger;
}

void PlayablePortPool::PreGrow()
{
    if (m_Grown.load() == 0)
        return;
    for (int32_t sizeClass = 0; sizeClass < kPlayablePortSizeClassCount; ++sizeClass)
    {
        const int32_t created = m_Created[sizeClass].load();
        if (created <= 0 || !m_Free[sizeClass]->IsEmpty())
            continue;
        // At factor 1.0 a class with 8 records gains 8 more, at 0.5 it gains 4. A product below 1
        // truncates to 0 and adds none.
        const int32_t count = int32_t(float(created) * m_GrowthFactor);
        for (int32_t index = 0; index < count; ++index)
            m_Free[sizeClass]->Push(Create(sizeClass));
    }
    m_Grown.store(0);
}

PlayablePortPool& GetPlayablePortPool()
{
    return *s_PortPool;
}

void CreatePlayablePortPool()
{
    if (s_PortPool == nullptr)
        s_PortPool = NewObjectWithLabel<PlayablePortPool>(kMemDirector);
}

void DestroyPlayablePortPool()
{
    DeleteObjectWithLabel(s_PortPool, kMemDirector);
    s_PortPool = nullptr;
}
