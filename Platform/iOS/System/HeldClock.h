#pragma once

#include <atomic>

// A clock that a test can hold: while held it answers the held value, which moves only when the
// test advances it; releasing resumes from the held value, so the clock never steps back. Source
// is the free-running clock, called as source().
template<class Value, Value (*Source)()>
class HeldClock
{
public:
    Value Read() const
    {
        if (m_Held.load(std::memory_order_acquire))
            return m_HeldValue.load(std::memory_order_relaxed);
        return Source() + m_Offset.load(std::memory_order_relaxed);
    }

    void Hold()
    {
        if (m_Held.load(std::memory_order_relaxed))
            return;
        m_HeldValue.store(Read(), std::memory_order_relaxed);
        m_Held.store(true, std::memory_order_release);
    }

    // Only forward, and only while held.
    void Advance(Value amount)
    {
        if (!m_Held.load(std::memory_order_relaxed) || !(amount > Value(0)))
            return;
        m_HeldValue.store(m_HeldValue.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
    }

    void Release()
    {
        if (!m_Held.load(std::memory_order_relaxed))
            return;
        m_Offset.store(m_HeldValue.load(std::memory_order_relaxed) - Source(), std::memory_order_relaxed);
        m_Held.store(false, std::memory_order_release);
    }

private:
    std::atomic<bool> m_Held { false };
    std::atomic<Value> m_HeldValue { Value(0) };
    // Added to the source once a hold is released (unsigned values wrap, which still adds up).
    std::atomic<Value> m_Offset { Value(0) };
};
