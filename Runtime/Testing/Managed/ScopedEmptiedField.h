#pragma once

// Static managed fields a test changes, put back afterwards, so that what earlier code keeps
// there (the UI's subscriptions to the engine's notifications, the display list) outlives the
// test. The kept value is held by a handle meanwhile, where the collector sees it.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneApi.h"

// Keeps the field's value and puts it back when the scope ends.
template<class T>
class ScopedKeptField
{
public:
    explicit ScopedKeptField(T*& field) : m_Field(field)
    {
        if (field != nullptr)
            m_Kept = orvane_gchandle_new(reinterpret_cast<OrvaneObject*>(field), false);
    }
    ~ScopedKeptField()
    {
        m_Field = nullptr;
        if (m_Kept == 0)
            return;
        m_Field = reinterpret_cast<T*>(orvane_gchandle_get_target(m_Kept));
        orvane_gchandle_free(m_Kept);
    }
    ScopedKeptField(const ScopedKeptField&) = delete;
    ScopedKeptField& operator=(const ScopedKeptField&) = delete;

private:
    T*& m_Field;
    uint32_t m_Kept = 0;
};

// The same, with the field empty while the scope lasts.
template<class T>
class ScopedEmptiedField : public ScopedKeptField<T>
{
public:
    explicit ScopedEmptiedField(T*& field) : ScopedKeptField<T>(field) { field = nullptr; }
};
