#pragma once
// Versioned handles to engine playables, playable outputs and graphs: a node pointer and the
// version the node had when the handle was made. The null handle is (0, 0xFFFFFFFF); handles are
// equal when both parts are.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine::Playables
{
// The fields and the equality every handle type has; Self is the handle type.
template<class Self>
struct VersionedHandleValue
{
    void* m_Handle;
    uint32_t m_Version;
    uint32_t m_Padding;

    static Self get_Null() { return Self { { nullptr, 0xFFFFFFFFu, 0 } }; }
    static bool CompareHandles(Self x, Self y) { return x.m_Handle == y.m_Handle && x.m_Version == y.m_Version; }
    static bool op_Equality(Self x, Self y) { return CompareHandles(x, y); }
    static bool op_Inequality(Self x, Self y) { return !CompareHandles(x, y); }
    bool Equals(Self other) const { return CompareHandles(static_cast<const Self&>(*this), other); }
    // False for null and for anything but a boxed value of exactly this handle type.
    bool Equals(OrvaneObject* other) const;
    // The class library's hashes of the pointer and of the version, combined.
    int32_t GetHashCode() const
    {
        const uint64_t bits = reinterpret_cast<uintptr_t>(m_Handle);
        return static_cast<int32_t>(bits ^ (bits >> 32)) ^ static_cast<int32_t>(m_Version);
    }
};

struct PlayableHandle : VersionedHandleValue<PlayableHandle>
{
    // Valid while the node is alive and still has this handle's version.
    bool IsValid();
    System::Type* GetPlayableType();
    template<class T>
    bool IsPlayableOfType()
    {
        return GetPlayableType() == System::TypeOf<T>();
    }
};
static_assert(sizeof(PlayableHandle) == 16, "pointer, version, padding");

struct PlayableOutputHandle : VersionedHandleValue<PlayableOutputHandle>
{
};
static_assert(sizeof(PlayableOutputHandle) == 16, "pointer, version, padding");

// A graph of playables, only passed through here.
struct PlayableGraph : VersionedHandleValue<PlayableGraph>
{
};
static_assert(sizeof(PlayableGraph) == 16, "pointer, version, padding");
}
