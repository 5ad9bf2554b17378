#pragma once

#include <atomic>
#include <cstdint>
#include <new>

#include "Runtime/Allocator/Memory.h"

// A queue with one producer thread and one consumer thread and no lock: a list of ring-buffer
// chunks. The first chunk holds kFirstChunkCapacity elements; a producer that finds its chunk
// full links a new one of twice the capacity. The consumer frees a chunk it has emptied once a
// next chunk exists. T is copied bitwise (plain records only).
template<class T>
class ChunkedQueue
{
public:
    enum : uint32_t { kFirstChunkCapacity = 1024 };

    explicit ChunkedQueue(MemLabelId label) : m_Label(label)
    {
        m_Read = m_Write = NewChunk(kFirstChunkCapacity);
    }
    // Neither side may be using the queue any more.
    ~ChunkedQueue()
    {
        while (m_Read != nullptr)
        {
            Chunk* next = m_Read->next.load(std::memory_order_relaxed);
            FreeChunk(m_Read);
            m_Read = next;
        }
    }
    ChunkedQueue(const ChunkedQueue&) = delete;
    ChunkedQueue& operator=(const ChunkedQueue&) = delete;

    // Producer.
    void Push(const T& value)
    {
        Chunk* chunk = m_Write;
        const uint64_t written = chunk->writeCount.load(std::memory_order_relaxed);
        if (written - chunk->readCount.load(std::memory_order_acquire) == chunk->capacity)
        {
            Chunk* grown = NewChunk(chunk->capacity * 2);
            grown->Slot(0) = value;
            grown->writeCount.store(1, std::memory_order_release);
            chunk->next.store(grown, std::memory_order_release);
            m_Write = grown;
            return;
        }
        chunk->Slot(written) = value;
        chunk->writeCount.store(written + 1, std::memory_order_release);
    }

    // Consumer: the oldest element, null when the queue is empty. Valid until Pop.
    T* Peek()
    {
        for (;;)
        {
            Chunk* chunk = m_Read;
            const uint64_t read = chunk->readCount.load(std::memory_order_relaxed);
            if (read != chunk->writeCount.load(std::memory_order_acquire))
                return &chunk->Slot(read);
            Chunk* next = chunk->next.load(std::memory_order_acquire);
            if (next == nullptr)
                return nullptr;
            // Elements written before the link are visible now.
            if (read != chunk->writeCount.load(std::memory_order_acquire))
                return &chunk->Slot(read);
            m_Read = next;
            FreeChunk(chunk);
        }
    }

    // Consumer: drops the element Peek answered.
    void Pop()
    {
        Chunk* chunk = m_Read;
        chunk->readCount.store(chunk->readCount.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    bool IsEmpty() { return Peek() == nullptr; }
    // Producer: the capacity of the chunk being written.
    uint32_t GetWriteChunkCapacity() const { return m_Write->capacity; }

private:
    struct Chunk
    {
        alignas(64) std::atomic<uint64_t> writeCount { 0 };
        alignas(64) std::atomic<uint64_t> readCount { 0 };
        std::atomic<Chunk*> next { nullptr };
        uint32_t capacity = 0;
        T* elements = nullptr;

        T& Slot(uint64_t count) { return elements[count % capacity]; }
    };

    Chunk* NewChunk(uint32_t capacity)
    {
        void* memory = AllocateWithLabel(sizeof(Chunk) + sizeof(T) * capacity, 64, m_Label, 0, __FILE__, __LINE__);
        Chunk* chunk = new (memory) Chunk();
        chunk->capacity = capacity;
        chunk->elements = reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(memory) + sizeof(Chunk));
        return chunk;
    }

    void FreeChunk(Chunk* chunk)
    {
        chunk->~Chunk();
        FreeWithLabel(chunk, m_Label);
    }

    MemLabelId m_Label;
    Chunk* m_Read;   // consumer's chunk
    Chunk* m_Write;  // producer's chunk
};
