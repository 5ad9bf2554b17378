#pragma once

// Empties a static managed field for a test and puts its value back afterwards, so that what
// earlier code keeps there (the UI's subscriptions to the engine's notifications) outlives the
// test. The value is held by a handle meanwhile, where the collector sees it.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneApi.h"

template<class T>
class ScopedEmptiedField
{
public:
    explicit ScopedEmptiedField(T*& field) : m_Field(field)
    {
        if (field != nullptr)
            m_Kept = orvane_gchandle_new(reinterpret_cast<OrvaneObject*>(field), false);
        field = nullptr;
    }
    ~ScopedEmptiedField()
    {
        m_Field = nullptr;
        if (m_Kept == 0)
            return;
        m_Field = reinterpret_cast<T*>(orvane_gchandle_get_target(m_Kept));
        orvane_gchandle_free(m_Kept);
    }
    ScopedEmptiedField(const ScopedEmptiedField&) = delete;
    ScopedEmptiedField& operator=(const ScopedEmptiedField&) = delete;

private:
    T*& m_Field;
    uint32_t m_Kept = 0;
};
