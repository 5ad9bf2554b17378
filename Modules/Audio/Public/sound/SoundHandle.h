#pragma once

#include <cstdint>

#include "Runtime/Core/WeakPtrSharedData.h"

class SoundChannel;

// A counted reference to a shared kit sound (SoundHandle::Instance, owned by the SoundManager).
// Reads empty once the sound is disposed. Main thread only.
class SoundHandle
{
public:
    class Instance;
    typedef WeakPtr<Instance>::SharedData SharedData;

    enum LoadState : int32_t
    {
        kLoadStateNone = 0,
        kLoadStateLoadingContainer = 1,
        kLoadStateLoadingSubSound = 2,
        kLoadStateLoaded = 3,
        kLoadStateFailed = 4,
    };

    SoundHandle() : m_Data(nullptr) {}
    explicit SoundHandle(SharedData* data);
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();

    // The sound, or null once disposed or for an empty handle.
    Instance* operator->() const;
    Instance* GetInstance() const { return operator->(); }
    bool IsValid() const { return GetInstance() != nullptr; }
    bool operator==(const SoundHandle& other) const { return GetInstance() == other.GetInstance(); }

    // A channel for the sound (see SoundHandle::Instance::CreateChannel); may move this handle to
    // a new sibling instance for sounds that play once at a time.
    SoundChannel CreateChannel(bool paused);
    void Release();

    // 0 for an empty handle.
    LoadState GetLoadState() const;
    // The length in milliseconds of a loaded sound, else 0.
    float GetLengthMS() const;

private:
    SharedData* m_Data;  // may be null
};
