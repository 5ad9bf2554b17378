/*
 * Keeps a list of child particle systems, each tied to an event kind, and turns it into arrays
 * grouped by kind. CollectSubEmitters filters the list with IsUsable, sorts pointers with
 * CollectsBefore and drops repeats; its callers size their arrays with MaxSubEmitterCount. The
 * Transfer functions store the list and convert an older form that had six fixed fields.
 */
#include "Runtime/ParticleSystem/modules/SubModule.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
constexpr size_t kStackSubEmitters = 249;

bool IsUsable(const SubEmitterData& entry)
{
    // The range is checked here because CollectSubEmitters later uses the kind as an index into
    // counts.
    if (entry.type < 0 || entry.type >= kSubEmitterTypeCount)
        return false;
    const ParticleSystem* system = entry.emitter;
    const GameObject* gameObject = system != nullptr ? system->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr && gameObject->IsSelfActive();
}

// Orders by kind, then by signed instance id, so id -8 comes before 4 and equal pairs end up side
// by side.
bool CollectsBefore(const SubEmitterData* a, const SubEmitterData* b)
{
    if (a->type != b->type)
        return a->type < b->type;
    return int32_t(a->emitter.GetInstanceID()) < int32_t(b->emitter.GetInstanceID());
}
}

template<class TransferFunction>
void SubEmitterData::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(emitter, "emitter");
    transfer.Transfer(type, "type");
    transfer.Transfer(properties, "properties");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(1))
            properties &= ~kSubEmitterInheritLifetime;
    }
}

SubModule::SubModule(MemLabelId label) : subEmitters(label)
{
    Reset();
}

void SubModule::Reset()
{
    enabled = false;
    subEmitters.clear();
}

int32_t SubModule::MaxSubEmitterCount() const
{
    // A lone unresolved entry, such as the placeholder Transfer adds for an old module without
    // emitters, counts as none.
    if (subEmitters.size() == 1 && static_cast<ParticleSystem*>(subEmitters[0].emitter) == nullptr)
        return 0;
    return GetSubEmitterCount();
}

int32_t SubModule::CollectSubEmitters(ParticleSystem** systems, int32_t* properties, int32_t counts[kSubEmitterTypeCount]) const
{
    // Cleared before the enabled check, so a disabled module still hands back zeros.
    std::fill(counts, counts + kSubEmitterTypeCount, 0);
    if (!enabled)
        return 0;
    const SubEmitterData* onStack[kStackSubEmitters];
    dynamic_array<const SubEmitterData*> onHeap(kMemTempAlloc);
    const SubEmitterData** usable = onStack;
    // A list of 249 entries still fits on the stack; one of 250 uses temporary heap memory.
    if (subEmitters.size() > kStackSubEmitters)
    {
        onHeap.resize_uninitialized(subEmitters.size());
        usable = onHeap.data();
    }
    size_t usableCount = 0;
    for (const SubEmitterData& entry : subEmitters)
    {
        if (IsUsable(entry))
            usable[usableCount++] = &entry;
    }
    std::sort(usable, usable + usableCount, CollectsBefore);
    int32_t kept = 0;
    for (size_t index = 0; index < usableCount; ++index)
    {
        const SubEmitterData& entry = *usable[index];
        // Sorting made repeats neighbours, so one look back finds them. The same emitter under
        // another kind is kept.
        if (index > 0 && usable[index - 1]->type == entry.type && usable[index - 1]->emitter == entry.emitter)
            continue;
        if (properties != nullptr)
            properties[kept] = entry.properties;
        systems[kept++] = entry.emitter;
        // With counts of 1, 1, 2, 0, 0 the deaths are at output indexes 2 and 3.
        ++counts[entry.type];
    }
    return kept;
}

template<class TransferFunction>
void SubModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferEnabled(transfer);
    transfer.Transfer(subEmitters, "subEmitters");
    transfer.Align();
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (!transfer.IsStoredVersionAtMost(1))
            return;
        // In a version 1 module the six named fields are the source, so whatever the list transfer
        // above read is dropped.
        subEmitters.clear();
        const char* const names[] = { "subEmitterBirth", "subEmitterBirth1", "subEmitterCollision", "subEmitterCollision1", "subEmitterDeath", "subEmitterDeath1" };
        const int32_t kinds[] = { kSubEmitterBirth, kSubEmitterBirth, kSubEmitterCollision, kSubEmitterCollision, kSubEmitterDeath, kSubEmitterDeath };
        for (int field = 0; field < 6; ++field)
        {
            PPtr<ParticleSystem> emitter;
            transfer.Transfer(emitter, names[field]);
            // This tests the stored id, not the resolved object; empty fields add no entry.
            if (emitter.GetInstanceID() != InstanceID(0))
                subEmitters.push_back({ emitter, kinds[field], 0 });
        }
        if (subEmitters.empty())
            subEmitters.push_back({ PPtr<ParticleSystem>(), kSubEmitterBirth, 0 });
    }
}

// The body of Transfer is in this source file, so a further serializer type needs its own line
// here to link.
template void SubModule::Transfer(BinaryStreamWrite&);
template void SubModule::Transfer(BinaryStreamRead&);
template void SubModule::Transfer(RemapPPtr&);
template void SubModule::Transfer(TypeTreeBuild&);
template void SubModule::Transfer(ConvertingBinaryRead&);
