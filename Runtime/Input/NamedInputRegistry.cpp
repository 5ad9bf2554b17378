/*
 * Keeps input names in an append-only list, so an index from FindOrAdd stays valid for the
 * registry's life, and lets callers set a state by name and read it by index. Looking up a
 * non-null name first refreshes the joystick names if they are due; nothing else triggers that
 * refresh. The free functions at the end work on one shared instance.
 */
#include "Runtime/Input/NamedInputRegistry.h"

#include <cstring>

#include "PlatformDependent/iPhonePlayer/Input/Joysticks.h"
#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Threads/SpinLock.h"

namespace
{
constexpr double kJoystickRefreshInterval = 1.0;

SpinLock s_CreationLock;
NamedInputRegistry* s_Registry = nullptr;
}

NamedInputRegistry::NamedInputRegistry(ClockFunction clock, JoystickListFunction listJoysticks)
    : m_Clock(clock != nullptr ? clock : GetSecondsSinceStart)
    , m_ListJoysticks(listJoysticks != nullptr ? listJoysticks : ListJoystickNames)
    , m_JoystickNames(kMemInput)
    , m_Entries(kMemInput)
{
}

void NamedInputRegistry::RefreshJoysticksWhenDue()
{
    const double now = m_Clock();
    // The last refresh starts at -2.0, so even a clock at 0.0 gives a gap of 2.0 and the first
    // lookup lists the joysticks.
    if (now - m_LastJoystickRefresh <= kJoystickRefreshInterval)
        return;
    m_LastJoystickRefresh = now;
    // The list function may append, so the old names must go first.
    m_JoystickNames.clear();
    m_ListJoysticks(m_JoystickNames);
}

int32_t NamedInputRegistry::FindOrAdd(const char* name)
{
    if (name == nullptr)
        return -1;
    RefreshJoysticksWhenDue();
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (strcmp(m_Entries[i].name.c_str(), name) == 0)
            return static_cast<int32_t>(i);
    }
    m_Entries.push_back(Entry { core::string(name), 1 });
    return static_cast<int32_t>(m_Entries.size() - 1);
}

void NamedInputRegistry::SetState(const char* name, int32_t state)
{
    if (name == nullptr)
        return;
    for (Entry& entry : m_Entries)
    {
        if (strcmp(entry.name.c_str(), name) == 0)
            entry.state = state;
    }
}

int32_t NamedInputRegistry::GetState(int32_t index) const
{
    // An index outside the list reads as 0, including the -1 that FindOrAdd returns for null.
    return index >= 0 && static_cast<size_t>(index) < m_Entries.size() ? m_Entries[static_cast<size_t>(index)].state : 0;
}

NamedInputRegistry& GetNamedInputRegistry()
{
    SpinLock::ScopedLock lock(s_CreationLock);
    if (s_Registry == nullptr)
        s_Registry = NewObjectWithLabel<NamedInputRegistry>(kMemInput);
    return *s_Registry;
}

int32_t FindOrAddInputName(const char* name)
{
    return GetNamedInputRegistry().FindOrAdd(name);
}

void SetInputNameState(const char* name, int32_t value)
{
    GetNamedInputRegistry().SetState(name, value);
}
