#pragma once

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace AudioKit { class DSP; }
class AudioListener;
class Component;
class AudioSource;
class MonoBehaviour;

// The audio filter of a script component with OnAudioFilterRead: one kit DSP unit whose process
// callback hands each block to the script on the kit's mixer thread and writes back what the
// script returns. Created, bypassed and destroyed through the audio module on behalf of the
// script component; hung in a source's chain or on the listener's group.
class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour* owner);
    virtual ~AudioCustomFilter();

    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // The unit, created bypassed when missing; null with audio disabled or no kit.
    AudioKit::DSP* GetOrCreateDSP();
    // The unit, or null; creates nothing.
    AudioKit::DSP* GetDSP() const { return m_DSP; }
    // Stops the source carrying the filter, cuts the callback's link to this filter and releases
    // the unit (kit shutdown, disabling the source, destruction). A later GetOrCreateDSP makes a
    // new one.
    void ReleaseDSP();

    MonoBehaviour* GetOwner() const { return m_Owner; }
    // The managed domain the script runs in, taken when the unit is made.
    ScriptingDomainPtr GetDomain() const { return m_Domain; }
    // The source whose chain or channel carries the filter; null when none.
    AudioSource* GetSource() const { return m_Source; }
    void SetSource(AudioSource* source) { m_Source = source; }
    AudioListener* GetListener() const { return m_Listener; }
    void SetListener(AudioListener* listener) { m_Listener = listener; }

    bool m_SavedBypassState = false;  // the unit's bypass flag across a kit reset

    // The unit's user data: the filter (cleared when the filter lets the unit go) and the mutex
    // the process callback holds while it runs.
    struct UserRecord;

private:

    AudioKit::DSP* m_DSP = nullptr;      // null when not created or audio is disabled
    UserRecord* m_Record = nullptr;      // the unit's user data; freed after the kit releases the unit
    ScriptingDomainPtr m_Domain = nullptr;
    MonoBehaviour* m_Owner;              // never null
    AudioSource* m_Source = nullptr;
    AudioListener* m_Listener = nullptr;
};

// Every script component whose script filter has a kit unit (kit shutdown and reset keep their
// bypass flags across).
dynamic_array<MonoBehaviour*> ScriptFilterBehaviours();
// The script components of component's game object, in component order; empty without one.
dynamic_array<MonoBehaviour*> ScriptComponentsBeside(const Component& component);
