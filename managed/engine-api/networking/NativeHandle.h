#pragma once
// Release of the engine object a web request class owns through its first field `m_Ptr`:
// only a non-zero handle is handed to the owner's Release internal call, and it is zeroed after.
#include "Platform/ManagedRuntime/ClassLibrary/GC.h"

namespace VorelEngine::Networking
{
template<class Owner>
inline void ReleaseNativeHandle(Owner* owner)
{
    if (owner->m_Ptr == nullptr)
        return;
    owner->Release();
    owner->m_Ptr = nullptr;
}

// Dispose: release now, and the finalizer has nothing left to do.
template<class Owner>
inline void DisposeNativeHandle(Owner* owner)
{
    ReleaseNativeHandle(owner);
    System::GC::SuppressFinalize(owner);
}
}
