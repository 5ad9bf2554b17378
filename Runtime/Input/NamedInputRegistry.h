#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"

// Input names with a state each, and the joystick names, refreshed from the platform at most
// once a second as names are looked up. Main thread only.
class NamedInputRegistry
{
public:
    typedef double (*ClockFunction)();
    typedef void (*JoystickListFunction)(dynamic_array<core::string>& names);

    // Null functions take the platform's clock and joystick list.
    explicit NamedInputRegistry(ClockFunction clock = nullptr, JoystickListFunction listJoysticks = nullptr);

    // -1 for null; else the index of the name (case-sensitive), appended with state 1 when new.
    int32_t FindOrAdd(const char* name);
    // Sets the state of every entry of that name.
    void SetState(const char* name, int32_t state);
    int32_t GetState(int32_t index) const;
    const dynamic_array<core::string>& GetJoystickNames() const { return m_JoystickNames; }

private:
    struct Entry
    {
        core::string name;
        int32_t state;
    };

    void RefreshJoysticksWhenDue();

    ClockFunction m_Clock;
    JoystickListFunction m_ListJoysticks;
    double m_LastJoystickRefresh = -2.0;  // seconds
    dynamic_array<core::string> m_JoystickNames;
    dynamic_array<Entry> m_Entries;
};

// The process-wide registry, created on first use.
NamedInputRegistry& GetNamedInputRegistry();
int32_t FindOrAddInputName(const char* name);
void SetInputNameState(const char* name, int32_t value);
