/*
 * Turns a plain mixer description into the stored constant and the objects that carry it. The
 * description is first flattened into one list of named float slots, and groups, effects,
 * snapshots and exposed parameters then refer to a value by its index there, found by name. The
 * constant's arrays come from the caller's allocator. When objects are made, the mixer comes first
 * because its own allocator holds the constant. Groups then take their GUIDs from that constant,
 * and the mixer is awoken last, once everything is linked to it.
 */
#include "Tools/DataBuilder/Audio/AudioMixerWriter.h"

#include <cstring>
#include <functional>

#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Modules/Audio/Public/mixer/AudioMixerSnapshot.h"
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"

namespace
{
// Slot names in slot order, with each slot's default.
struct Slots
{
    std::vector<std::string> names;
    std::vector<float> defaults;

    // Both vectors grow together, so one index serves a slot's name and its default; that index is
    // returned.
    uint32_t Add(const std::string& name, float value)
    {
        names.push_back(name);
        defaults.push_back(value);
        return static_cast<uint32_t>(names.size() - 1);
    }
};

// The order here fixes every slot index in the constant. Groups take two slots each, so group g
// has its volume at 2g and its pitch at 2g + 1, and the effects follow. With two groups and one
// effect that has a wet level and two parameters, "effect0.wet" is slot 4, "effect0.0" is 5 and
// "effect0.1" is 6.
Slots CollectSlots(const AudioMixerDescription& description)
{
    Slots slots;
    for (const MixerGroupDescription& group : description.groups)
    {
        slots.Add(group.name + ".volume", group.volume);
        slots.Add(group.name + ".pitch", group.pitch);
    }
    for (size_t e = 0; e < description.effects.size(); ++e)
    {
        const MixerEffectDescription& effect = description.effects[e];
        const std::string prefix = "effect" + std::to_string(e);
        // An effect without a wet level takes no slot for it, so its parameters start one slot
        // earlier.
        if (effect.hasWetLevel)
            slots.Add(prefix + ".wet", effect.wetLevel);
        for (size_t p = 0; p < effect.parameters.size(); ++p)
            slots.Add(prefix + "." + std::to_string(p), effect.parameters[p]);
    }
    return slots;
}

// A linear search in which the first match wins, so groups must have distinct names for each to
// reach its own volume and pitch.
int32_t SlotOf(const Slots& slots, const std::string& name)
{
    for (size_t i = 0; i < slots.names.size(); ++i)
    {
        if (slots.names[i] == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Copies values into allocator memory and sets the count and the pointer together; an empty vector
// gives count 0 and a null array. The copy is bytewise, so T must be trivially copyable.
template<class T>
void SetArray(uint32_t& count, OffsetPtr<T>& array, const std::vector<T>& values, RuntimeBaseAllocator& allocator)
{
    count = static_cast<uint32_t>(values.size());
    // Alignment is at least 4, so even the char name buffers start on a 4-byte boundary.
    T* elements = count != 0 ? static_cast<T*>(allocator.Allocate(sizeof(T) * count, alignof(T) > 4 ? alignof(T) : 4)) : nullptr;
    if (count != 0)
        std::memcpy(static_cast<void*>(elements), values.data(), sizeof(T) * count);
    array.Set(elements);
}

// The allocator hands out raw memory, so each record is constructed in place. Fields the caller
// doesn't fill in afterwards keep what the constructor gave them. A count of 0 gives null.
template<class T>
T* NewRecords(RuntimeBaseAllocator& allocator, size_t count)
{
    if (count == 0)
        return nullptr;
    T* records = static_cast<T*>(allocator.Allocate(sizeof(T) * count, 8));
    for (size_t i = 0; i < count; ++i)
        new (&records[i]) T();
    return records;
}

// Joins the names in order, each followed by a zero byte: "Master" and "SFX" make 7 + 4 = 11
// bytes. An empty name still adds its zero, so the position of later names in the sequence holds.
std::vector<char> NameBuffer(const std::vector<std::string>& names)
{
    std::vector<char> buffer;
    for (const std::string& name : names)
    {
        buffer.insert(buffer.end(), name.begin(), name.end());
        buffer.push_back(0);
    }
    return buffer;
}

// Stable identities: the same description always gives the same GUIDs.
GUID MakeGUID(const std::string& owner, uint32_t kind, uint32_t index, const std::string& name)
{
    GUID guid;
    guid.data[0] = MixerNameHash(owner.c_str());
    // The kind is 1 for groups, 2 for effects and 3 for snapshots. It keeps a group and a snapshot
    // with the same name and index apart, and the index does so for equal names of one kind.
    // Reordering the description therefore changes the GUIDs.
    guid.data[1] = kind;
    guid.data[2] = index;
    guid.data[3] = MixerNameHash(name.c_str());
    return guid;
}

template<class T>
T* Produce(const char* name, const std::function<InstanceID()>& bind)
{
    // Without bind the object is produced with instance id 0.
    const InstanceID id = bind ? bind() : InstanceID(0);
    T* object = static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, id, kMemBaseObject, kCreateObjectDefault));
    object->SetName(name);
    return object;
}
}

// Collects the slots anew on each call, by the same rules as the constant, so the result matches
// the indices in a constant built from the same description.
int32_t FindMixerSlot(const AudioMixerDescription& description, const std::string& slot)
{
    return SlotOf(CollectSlots(description), slot);
}

// Everything the constant points to is copied into allocator memory; the vectors used on the way
// are temporary. The constant is thus usable for as long as that memory is.
AudioMixerConstant* BuildAudioMixerConstant(const AudioMixerDescription& description, RuntimeBaseAllocator& allocator)
{
    AudioMixerConstant* constant = CreateAudioMixerConstant(allocator);
    const Slots slots = CollectSlots(description);
    const std::string& owner = description.name;

    std::vector<GUID> groupGUIDs;
    std::vector<std::string> groupNames;
    GroupConstant* groups = NewRecords<GroupConstant>(allocator, description.groups.size());
    for (size_t g = 0; g < description.groups.size(); ++g)
    {
        const MixerGroupDescription& group = description.groups[g];
        groups[g].parentConstantIndex = group.parent;
        // These lookups can't give -1, since the slot list holds a volume and a pitch for each
        // group of this same description.
        groups[g].volumeIndex = static_cast<uint32_t>(SlotOf(slots, group.name + ".volume"));
        groups[g].pitchIndex = static_cast<uint32_t>(SlotOf(slots, group.name + ".pitch"));
        groups[g].mute = group.mute;
        groups[g].solo = group.solo;
        groups[g].bypassEffects = group.bypassEffects;
        groupGUIDs.push_back(MakeGUID(owner, 1, static_cast<uint32_t>(g), group.name));
        groupNames.push_back(group.name);
    }
    constant->groupCount = static_cast<uint32_t>(description.groups.size());
    constant->groups.Set(groups);
    SetArray(constant->groupGUIDCount, constant->groupGUIDs, groupGUIDs, allocator);

    std::vector<GUID> effectGUIDs;
    EffectConstant* effects = NewRecords<EffectConstant>(allocator, description.effects.size());
    uint32_t sideChains = 0;
    for (size_t e = 0; e < description.effects.size(); ++e)
    {
        const MixerEffectDescription& effect = description.effects[e];
        const std::string prefix = "effect" + std::to_string(e);
        EffectConstant& stored = effects[e];
        stored.type = effect.type;
        stored.groupConstantIndex = effect.group;
        stored.sendTargetEffectIndex = static_cast<uint32_t>(effect.sendTarget);
        // The same flag decided whether a wet slot was collected, so the lookup is made only where
        // the slot exists.
        stored.wetMixLevelIndex = effect.hasWetLevel ? static_cast<uint32_t>(SlotOf(slots, prefix + ".wet")) : kMixerNoIndex;
        stored.bypass = effect.bypass;
        // Holds slot indices, not values. With one group and a first effect that has a wet level
        // and two parameters, the list is 3, 4.
        std::vector<uint32_t> parameterSlots;
        for (size_t p = 0; p < effect.parameters.size(); ++p)
            parameterSlots.push_back(static_cast<uint32_t>(SlotOf(slots, prefix + "." + std::to_string(p))));
        SetArray(stored.parameterCount, stored.parameterIndices, parameterSlots, allocator);
        // The chain runs in effect order within each group.
        for (size_t before = e; before-- > 0;)
        {
            // Counting down from e finds the nearest earlier effect of the group. If effects 0 to
            // 2 belong to groups 0, 1 and 0, effect 2 gets 0 as its previous effect, while effects
            // 0 and 1 find none and keep the constructor's value.
            if (description.effects[before].group == effect.group)
            {
                stored.prevEffectIndex = static_cast<uint32_t>(before);
                break;
            }
        }
        // Each duck or receive effect counts for one side-chain buffer.
        sideChains += effect.type == kMixerEffectDuckVolume || effect.type == kMixerEffectReceive ? 1 : 0;
        effectGUIDs.push_back(MakeGUID(owner, 2, static_cast<uint32_t>(e), prefix));
    }
    constant->effectCount = static_cast<uint32_t>(description.effects.size());
    constant->effects.Set(effects);
    SetArray(constant->effectGUIDCount, constant->effectGUIDs, effectGUIDs, allocator);
    constant->numSideChainBuffers = sideChains;

    std::vector<GUID> snapshotGUIDs;
    std::vector<std::string> snapshotNames;
    SnapshotConstant* snapshots = NewRecords<SnapshotConstant>(allocator, description.snapshots.size());
    for (size_t s = 0; s < description.snapshots.size(); ++s)
    {
        const MixerSnapshotDescription& snapshot = description.snapshots[s];
        // A snapshot stores a value for every slot, not just its changes, so it starts from a full
        // copy of the defaults. If a slot is listed twice, the later value stays.
        std::vector<float> values = slots.defaults;
        for (const auto& value : snapshot.values)
        {
            const int32_t slot = SlotOf(slots, value.first);
            if (slot >= 0)
                values[slot] = value.second;
        }
        // Entry n of types belongs to entry n of indices. An unknown slot name is skipped before
        // either push, which keeps the two in step.
        std::vector<uint32_t> types, indices;
        for (const auto& curve : snapshot.curves)
        {
            const int32_t slot = SlotOf(slots, curve.first);
            if (slot < 0)
                continue;
            indices.push_back(static_cast<uint32_t>(slot));
            types.push_back(curve.second);
        }
        snapshots[s].nameHash = MixerNameHash(snapshot.name.c_str());
        SetArray(snapshots[s].valueCount, snapshots[s].values, values, allocator);
        SetArray(snapshots[s].transitionTypeCount, snapshots[s].transitionTypes, types, allocator);
        SetArray(snapshots[s].transitionIndexCount, snapshots[s].transitionIndices, indices, allocator);
        snapshotGUIDs.push_back(MakeGUID(owner, 3, static_cast<uint32_t>(s), snapshot.name));
        snapshotNames.push_back(snapshot.name);
    }
    constant->snapshotCount = static_cast<uint32_t>(description.snapshots.size());
    constant->snapshots.Set(snapshots);
    SetArray(constant->snapshotGUIDCount, constant->snapshotGUIDs, snapshotGUIDs, allocator);

    // Group and snapshot names were gathered in the loops above, so the nth string in a buffer
    // belongs to the nth record.
    SetArray(constant->groupNameBufferSize, constant->groupNameBuffer, NameBuffer(groupNames), allocator);
    SetArray(constant->snapshotNameBufferSize, constant->snapshotNameBuffer, NameBuffer(snapshotNames), allocator);
    SetArray(constant->pluginEffectNameBufferSize, constant->pluginEffectNameBuffer, NameBuffer(description.pluginNames), allocator);

    // Parallel lists again: the hash of the exposed name and the slot it drives share a position.
    // An entry with an unknown slot is left out of both.
    std::vector<uint32_t> exposedNames, exposedSlots;
    for (const auto& exposed : description.exposed)
    {
        const int32_t slot = SlotOf(slots, exposed.second);
        if (slot < 0)
            continue;
        exposedNames.push_back(MixerNameHash(exposed.first.c_str()));
        exposedSlots.push_back(static_cast<uint32_t>(slot));
    }
    SetArray(constant->exposedParameterCount, constant->exposedParameterNames, exposedNames, allocator);
    SetArray(constant->exposedParameterIndexCount, constant->exposedParameterIndices, exposedSlots, allocator);
    return constant;
}

AudioMixerObjects CreateAudioMixerObjects(const AudioMixerDescription& description, const std::function<InstanceID()>& bind)
{
    AudioMixerObjects objects;
    AudioMixer* mixer = Produce<AudioMixer>(description.name.c_str(), bind);
    objects.mixer = mixer;
    // Built in the mixer's own allocator, which is why the mixer has to exist before it.
    AudioMixerConstant* constant = BuildAudioMixerConstant(description, mixer->GetAllocator());
    for (size_t g = 0; g < description.groups.size(); ++g)
    {
        AudioMixerGroup* group = Produce<AudioMixerGroup>(description.groups[g].name.c_str(), bind);
        group->SetAudioMixer(mixer);
        group->SetGroupID(constant->groupGUIDs[g]);
        objects.groups.push_back(group);
    }
    // Children are linked in a second pass because a parent may stand later in the list than its
    // child: group 1 with parent 2 needs group 2 to exist already. A parent of -1 or past the end
    // links nothing.
    for (size_t g = 0; g < description.groups.size(); ++g)
    {
        const int32_t parent = description.groups[g].parent;
        if (parent >= 0 && static_cast<size_t>(parent) < objects.groups.size())
            objects.groups[parent]->GetChildren().push_back(PPtr<AudioMixerGroup>(objects.groups[g]));
    }
    dynamic_array<PPtr<AudioMixerSnapshot> > snapshots(kMemTempAlloc);
    for (const MixerSnapshotDescription& description_ : description.snapshots)
    {
        AudioMixerSnapshot* snapshot = Produce<AudioMixerSnapshot>(description_.name.c_str(), bind);
        snapshot->SetAudioMixer(mixer);
        objects.snapshots.push_back(snapshot);
        snapshots.push_back(PPtr<AudioMixerSnapshot>(snapshot));
    }
    mixer->SetMasterGroup(objects.groups.empty() ? nullptr : objects.groups[0]);
    mixer->SetSnapshots(snapshots);
    // A negative index turns into a huge unsigned value, so the one range test below catches it
    // too and the start snapshot becomes null.
    const size_t start = static_cast<size_t>(description.startSnapshot);
    mixer->SetStartSnapshot(start < objects.snapshots.size() ? objects.snapshots[start] : nullptr);
    mixer->SetEnableSuspend(description.enableSuspend);
    mixer->SetSuspendThreshold(description.suspendThreshold);
    mixer->SetConstant(constant);
    // Comes after the groups, snapshots, settings and constant have been set, so the mixer wakes
    // with all of them in place.
    mixer->AwakeFromLoad(kDefaultAwakeFromLoad);
    return objects;
}

// Groups and snapshots were given the mixer, so they go before it. The pointers are cleared at the
// end, and a second call finds nothing to destroy.
void AudioMixerObjects::Destroy()
{
    for (AudioMixerSnapshot* snapshot : snapshots)
        Object::DestroySingleObject(snapshot);
    for (AudioMixerGroup* group : groups)
        Object::DestroySingleObject(group);
    if (mixer != nullptr)
        Object::DestroySingleObject(mixer);
    mixer = nullptr;
    groups.clear();
    snapshots.clear();
}
