#pragma once
// The base of assets that make playables. The engine asks an asset, by name, to create its
// playable in a graph and for its duration, and gets the answer written at an address it gives.
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/playables/PlayableBinding.h"

namespace VorelEngine::Playables
{
struct PlayableAsset : ScriptableObject
{
    enum : int32_t
    {
        kSlotCreatePlayable = OrvaneObject::kVirtualSlotCount,
        kSlotGetDuration,
        kSlotGetOutputs,
        kVirtualSlotCount
    };

    // Supplied by every concrete asset class.
    Playable CreatePlayable(PlayableGraph graph, GameObject* owner) { return OrvaneCallVirtual<Playable>(this, kSlotCreatePlayable, graph, owner); }
    double get_duration() { return OrvaneCallVirtual<double>(this, kSlotGetDuration); }
    OrvaneArrayOf<PlayableBinding>* get_outputs() { return OrvaneCallVirtual<OrvaneArrayOf<PlayableBinding>*>(this, kSlotGetOutputs); }
    // The base answers: an endless duration, and the shared empty output list.
    static double BaseDuration(PlayableAsset* self);
    static OrvaneArrayOf<PlayableBinding>* BaseOutputs(PlayableAsset* self);

    // A null or destroyed asset gives the null playable without being asked.
    static void Internal_CreatePlayable(PlayableAsset* asset, PlayableGraph graph, GameObject* go, void* ptr);
    // A null asset raises NullReferenceException.
    static void Internal_GetPlayableAssetDuration(PlayableAsset* asset, void* ptrToDouble);
};

// The base of script-defined playable behaviours.
struct PlayableBehaviour : OrvaneObject
{
    void ctor() {}
    // A shallow member-by-member copy.
    OrvaneObject* Clone();
};
}
