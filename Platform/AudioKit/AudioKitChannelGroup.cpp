/*
 * Manages channel groups, which exist in two structures at once: a tree of parents, children and
 * channel lists, and the DSP graph that carries the sound. In the graph a group is a chain from
 * unit, which sums its inputs, up to top, which feeds the parent. addDSP extends the chain above
 * top, addGroup joins a child's top to the parent's unit, and release takes the group out of both
 * structures. Tree and graph have to be changed together under the system lock.
 */
#include "Platform/AudioKit/AudioKitInternal.h"

#include <algorithm>

namespace AudioKit
{
namespace
{
typedef std::lock_guard<std::recursive_mutex> Guard;
}

Result ChannelGroup::release()
{
    ChannelGroupImpl* group = Impl(this);
    SystemImpl* system = group->system;
    Guard guard(system->lock);
    // Released groups hand their channels to the master, so the master itself cannot be released.
    if (group == system->master)
        return kErrInvalidParam;
    // The channels are not stopped. Their back pointers must change along with the list, or
    // FreeChannel would later search a deleted group.
    for (ChannelImpl* channel : group->channels)
        channel->group = system->master;
    system->master->channels.insert(system->master->channels.end(), group->channels.begin(), group->channels.end());
    // The subgroups feed the group's parent from now on.
    DSPImpl* top = group->top;
    // Read from top, since added DSP units may sit above unit. With parent <- fx <- unit <- sub,
    // sub ends up feeding parent directly at its old mix, no longer through fx.
    std::vector<DSPImpl*> parents = top->outputs;
    for (const Connection& input : std::vector<Connection>(group->unit->inputs))
    {
        RemoveOutput(input.unit, group->unit);
        for (DSPImpl* parent : parents)
            Connect(parent, input.unit, input.mix);
    }
    group->unit->inputs.clear();
    // Unlike the channels, subgroups move up just one level, or to the master if the group has no
    // parent.
    ChannelGroupImpl* newParent = group->parent != nullptr ? group->parent : system->master;
    for (ChannelGroupImpl* child : group->children)
    {
        child->parent = newParent;
        newParent->children.push_back(child);
    }
    if (group->parent != nullptr)
    {
        auto& siblings = group->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), group), siblings.end());
    }
    // Walks from top down to the group's own unit; below is read first because disconnectAll
    // empties inputs. Only the group's unit is destroyed, while added DSP units are detached and
    // stay allocated.
    for (DSP* unit = top; unit != nullptr;)
    {
        DSPImpl* current = Impl(unit);
        DSPImpl* below = current == group->unit || current->inputs.empty() ? nullptr : current->inputs[0].unit;
        if (current == group->unit)
            system->DestroyUnit(current);
        else
            current->disconnectAll(true, true);
        unit = below;
    }
    // Must come before the delete, since SpliceOut walks this list and reads each group's top.
    system->groups.erase(std::remove(system->groups.begin(), system->groups.end(), group), system->groups.end());
    delete group;
    return kOK;
}

Result ChannelGroup::addGroup(ChannelGroup* child)
{
    if (child == nullptr)
        return kErrInvalidParam;
    ChannelGroupImpl* parent = Impl(this);
    ChannelGroupImpl* added = Impl(child);
    Guard guard(parent->system->lock);
    // A group under itself or under one of its own subgroups would make a loop of groups.
    for (ChannelGroupImpl* above = parent; above != nullptr; above = above->parent)
    {
        // With A over B over C, adding A to C visits C, B, then A, and is refused.
        if (above == added)
            return kErrInvalidParam;
    }
    // Joining by top keeps the child's added DSP units in its path. Its old outputs are cut so
    // that it does not feed them as well as the new parent.
    DSPImpl* childTop = added->top;
    for (DSPImpl* output : std::vector<DSPImpl*>(childTop->outputs))
    {
        auto& list = output->inputs;
        list.erase(std::remove_if(list.begin(), list.end(), [childTop](const Connection& c) { return c.unit == childTop; }), list.end());
    }
    childTop->outputs.clear();
    Connect(parent->unit, childTop);
    if (added->parent != nullptr)
    {
        auto& siblings = added->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), added), siblings.end());
    }
    added->parent = parent;
    parent->children.push_back(added);
    return kOK;
}

Result ChannelGroup::addDSP(DSP* dsp, DSPConnection** connection)
{
    if (dsp == nullptr)
        return kErrInvalidParam;
    ChannelGroupImpl* group = Impl(this);
    Guard guard(group->system->lock);
    DSPImpl* added = Impl(dsp);
    DSPImpl* oldTop = group->top;
    // Must run before Connect, or the new unit would be among these outputs and become its own
    // input. A copy is walked because ReplaceInput erases from oldTop->outputs.
    for (DSPImpl* output : std::vector<DSPImpl*>(oldTop->outputs))
        ReplaceInput(output, oldTop, added);
    Connect(added, oldTop);
    group->top = added;
    if (connection != nullptr)
        *connection = group->system->ConnectionHandle(added, oldTop);
    return kOK;
}

// After adding fx1 and then fx2 the head is fx2; with none added it is the group's own unit.
Result ChannelGroup::getDSPHead(DSP** dsp)
{
    if (dsp == nullptr)
        return kErrInvalidParam;
    *dsp = Impl(this)->top;
    return kOK;
}

Result ChannelGroup::setVolume(float volume)
{
    Guard guard(Impl(this)->system->lock);
    Impl(this)->volume = volume;
    return kOK;
}

Result ChannelGroup::getVolume(float* volume)
{
    if (volume == nullptr)
        return kErrInvalidParam;
    *volume = Impl(this)->volume;
    return kOK;
}

Result ChannelGroup::setPitch(float pitch)
{
    if (!(pitch >= 0.0f))
        return kErrInvalidParam;
    Guard guard(Impl(this)->system->lock);
    Impl(this)->pitch = pitch;
    return kOK;
}

Result ChannelGroup::getPitch(float* pitch)
{
    if (pitch == nullptr)
        return kErrInvalidParam;
    *pitch = Impl(this)->pitch;
    return kOK;
}

Result ChannelGroup::setMute(bool mute)
{
    Guard guard(Impl(this)->system->lock);
    Impl(this)->mute = mute;
    return kOK;
}

Result ChannelGroup::getMute(bool* mute)
{
    if (mute == nullptr)
        return kErrInvalidParam;
    *mute = Impl(this)->mute;
    return kOK;
}

Result ChannelGroup::getAudibility(float* audibility)
{
    if (audibility == nullptr)
        return kErrInvalidParam;
    Guard guard(Impl(this)->system->lock);
    *audibility = Impl(this)->audibility;
    return kOK;
}

Result ChannelGroup::setAudibilityFactor(float factor)
{
    Guard guard(Impl(this)->system->lock);
    Impl(this)->audibilityFactor = factor;
    return kOK;
}

Result ChannelGroup::getAudibilityFactor(float* factor)
{
    if (factor == nullptr)
        return kErrInvalidParam;
    *factor = Impl(this)->audibilityFactor;
    return kOK;
}

Result ChannelGroup::getNumChannels(int32_t* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    Guard guard(Impl(this)->system->lock);
    *count = static_cast<int32_t>(Impl(this)->channels.size());
    return kOK;
}

Result ChannelGroup::getChannel(int32_t index, Channel** channel)
{
    ChannelGroupImpl* group = Impl(this);
    Guard guard(group->system->lock);
    // The size is checked under the lock. An index holds only until membership changes, as erasing
    // shifts later entries.
    if (channel == nullptr || index < 0 || index >= static_cast<int32_t>(group->channels.size()))
        return kErrInvalidParam;
    *channel = group->channels[index];
    return kOK;
}

Result ChannelGroup::getNumGroups(int32_t* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    Guard guard(Impl(this)->system->lock);
    *count = static_cast<int32_t>(Impl(this)->children.size());
    return kOK;
}

Result ChannelGroup::getParentGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return kErrInvalidParam;
    // A group without a parent gives null together with kOK.
    Guard guard(Impl(this)->system->lock);
    *group = Impl(this)->parent;
    return kOK;
}

Result ChannelGroup::getGroup(int32_t index, ChannelGroup** group)
{
    ChannelGroupImpl* parent = Impl(this);
    Guard guard(parent->system->lock);
    if (group == nullptr || index < 0 || index >= static_cast<int32_t>(parent->children.size()))
        return kErrInvalidParam;
    *group = parent->children[index];
    return kOK;
}

Result ChannelGroup::getName(char* name, int32_t length)
{
    // Cuts to length - 1 characters plus a terminator: "Music" with length 4 gives "Mus". A null
    // buffer is left alone and still returns kOK.
    CopyName(name, length, Impl(this)->name.c_str());
    return kOK;
}
}
