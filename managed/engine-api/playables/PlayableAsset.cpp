/*
 * Connects the engine's untyped entry points to an asset's virtual methods, and supplies the
 * default answers for duration and outputs. A request arrives at a static Internal_ method, goes
 * through the asset's slot, and its result is copied to the address the engine gave. The defaults
 * come from PlayableBinding's statics, which must be initialized before they are read.
 */
#include "managed/engine-api/playables/PlayableAsset.h"

#include <cstring>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace VorelEngine::Playables
{
double PlayableAsset::BaseDuration(PlayableAsset*)
{
    // Before its static constructor runs, DefaultDuration is 0.0 and None is null, so neither may
    // be read without this.
    OrvaneEnsureClassInitialized(OrvaneClassOf<PlayableBinding>());
    return PlayableBinding::DefaultDuration;
}

OrvaneArrayOf<PlayableBinding>* PlayableAsset::BaseOutputs(PlayableAsset*)
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<PlayableBinding>());
    return PlayableBinding::None;
}

void PlayableAsset::Internal_CreatePlayable(PlayableAsset* asset, PlayableGraph graph, GameObject* go, void* ptr)
{
    // Object's own equality also treats a wrapper whose native object is gone as null, which a
    // plain pointer test would miss.
    const Playable playable = Object::op_Equality(asset, nullptr) ? Playable::get_Null() : asset->CreatePlayable(graph, go);
    // The address is untyped: the caller must provide room for a whole Playable, 16 bytes.
    std::memcpy(ptr, &playable, sizeof(playable));
}

void PlayableAsset::Internal_GetPlayableAssetDuration(PlayableAsset* asset, void* ptrToDouble)
{
    // The virtual call needs an object to dispatch on. Only a null pointer is stopped here; a
    // destroyed asset is still asked.
    if (asset == nullptr)
        OrvaneRaiseNullReference();
    const double duration = asset->get_duration();
    std::memcpy(ptrToDouble, &duration, sizeof(duration));
}

OrvaneObject* PlayableBehaviour::Clone()
{
    // Uses the runtime class of this object, so a derived behaviour's copy has room for the
    // derived fields too.
    OrvaneObject* copy = OrvaneNewObject(klass);
    const size_t fieldBytes = static_cast<size_t>(klass->instanceSize) - sizeof(OrvaneObject);
    // Skips the object header, so the copy keeps its own. Stepping by this + 1 lands right after
    // the header only while PlayableBehaviour has no fields itself.
    std::memcpy(copy + 1, this + 1, fieldBytes);
    return copy;
}
}

namespace
{
using VorelEngine::Playables::PlayableAsset;
using VorelEngine::Playables::PlayableBehaviour;

void PlayableAsset_ctor(PlayableAsset* self) { self->ScriptableObject::ctor(); }
}

ORVANE_CLASS(PlayableAsset, "VorelEngine.Playables", "PlayableAsset", kCoreModule, VorelEngine::ScriptableObject)
{
    using VorelEngine::GameObject;
    using VorelEngine::Playables::Playable;
    using VorelEngine::Playables::PlayableGraph;
    ORVANE_CLASS_FLAGS(kOrvaneClassAbstract);
    ORVANE_METHOD(".ctor", &PlayableAsset_ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // Has a slot but no body, so a concrete class must register its own method at this slot.
    ORVANE_ABSTRACT_METHOD("CreatePlayable", Playable(PlayableGraph, GameObject*), PlayableAsset::kSlotCreatePlayable);
    ORVANE_METHOD("get_duration", &PlayableAsset::BaseDuration, kOrvaneInstance, PlayableAsset::kSlotGetDuration);
    ORVANE_METHOD("get_outputs", &PlayableAsset::BaseOutputs, kOrvaneInstance, PlayableAsset::kSlotGetOutputs);
    ORVANE_METHOD("Internal_CreatePlayable", &PlayableAsset::Internal_CreatePlayable, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_GetPlayableAssetDuration", &PlayableAsset::Internal_GetPlayableAssetDuration, kOrvaneStatic, kOrvaneNotVirtual);
}

ORVANE_CLASS(PlayableBehaviour, "VorelEngine.Playables", "PlayableBehaviour", kCoreModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassAbstract);
    ORVANE_METHOD(".ctor", &PlayableBehaviour::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Clone", &PlayableBehaviour::Clone, kOrvaneInstance, kOrvaneNotVirtual);
}
