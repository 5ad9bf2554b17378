/*
 * Maintains the DSP graph and the handles on its joins. Sound runs from input to output, and each
 * join is stored twice: as a Connection with its mix in the output unit's inputs, and as a pointer
 * in the input unit's outputs. Code that edits one side must edit the other, under the system
 * lock. release and remove both call SpliceOut first to close the gap in a chain; release then
 * destroys the unit, while remove only detaches it. Parameter and reset calls are passed to the
 * functions in the unit's description.
 */
#include "Platform/AudioKit/AudioKitInternal.h"

#include <algorithm>

namespace AudioKit
{
namespace
{
typedef std::lock_guard<std::recursive_mutex> Guard;
}

// The unit starts without joins and stays listed in units until DestroyUnit. A name too long for
// the field is cut to fit.
DSPImpl* SystemImpl::NewUnit(const char* name)
{
    DSPImpl* unit = new DSPImpl();
    unit->system = this;
    CopyName(unit->description.name, sizeof(unit->description.name), name);
    units.push_back(unit);
    return unit;
}

// Unhooks the neighbours first, as they would otherwise point at freed memory. It does not rejoin
// them, so a caller that wants the sound to keep flowing must do that beforehand, as DSP::release
// does with SpliceOut.
void SystemImpl::DestroyUnit(DSPImpl* unit)
{
    for (Connection& connection : unit->inputs)
        RemoveOutput(connection.unit, unit);
    for (DSPImpl* output : unit->outputs)
    {
        auto& list = output->inputs;
        list.erase(std::remove_if(list.begin(), list.end(), [unit](const Connection& c) { return c.unit == unit; }), list.end());
    }
    units.erase(std::remove(units.begin(), units.end(), unit), units.end());
    // Frees the handles that name this unit at either end, so a DSPConnection pointer must not be
    // used once one of its units is destroyed.
    connections.erase(std::remove_if(connections.begin(), connections.end(),
                          [unit](const std::unique_ptr<ConnectionImpl>& c) { return c->output == unit || c->input == unit; }),
        connections.end());
    delete unit;
}

DSPConnection* SystemImpl::ConnectionHandle(DSPImpl* output, DSPImpl* input)
{
    // A pair of units shares one handle, so asking twice returns the same pointer.
    for (const std::unique_ptr<ConnectionImpl>& connection : connections)
    {
        if (connection->output == output && connection->input == input)
            return connection.get();
    }
    // Allocated one by one, so pointers already handed out stay valid when the vector grows.
    connections.push_back(std::make_unique<ConnectionImpl>());
    ConnectionImpl* made = connections.back().get();
    made->system = this;
    made->output = output;
    made->input = input;
    return made;
}

namespace
{
ConnectionImpl* Impl(DSPConnection* connection) { return static_cast<ConnectionImpl*>(connection); }

// The live entry of a handle in its output's inputs, or null once the units were disconnected.
Connection* Find(ConnectionImpl* handle)
{
    // The result points into the inputs vector and is good only under the lock, until that vector
    // changes. If a pair is joined twice, the first join is found.
    for (Connection& connection : handle->output->inputs)
    {
        if (connection.unit == handle->input)
            return &connection;
    }
    return nullptr;
}
}

Result DSPConnection::setMix(float mix)
{
    ConnectionImpl* handle = Impl(this);
    Guard guard(handle->system->lock);
    Connection* connection = Find(handle);
    // The handle outlives the join: it fails here after a disconnect and works again once the same
    // two units are reconnected.
    if (connection == nullptr)
        return kErrInvalidHandle;
    connection->mix = mix;
    return kOK;
}

Result DSPConnection::getMix(float* mix)
{
    ConnectionImpl* handle = Impl(this);
    Guard guard(handle->system->lock);
    Connection* connection = Find(handle);
    // A missing join is reported ahead of a null argument when both apply.
    if (mix == nullptr || connection == nullptr)
        return connection == nullptr ? kErrInvalidHandle : kErrInvalidParam;
    *mix = connection->mix;
    return kOK;
}

// Answers from the handle itself, so it works even after the units were disconnected.
Result DSPConnection::getInputUnit(DSP** unit)
{
    if (unit == nullptr)
        return kErrInvalidParam;
    *unit = Impl(this)->input;
    return kOK;
}

Result DSPConnection::getOutputUnit(DSP** unit)
{
    if (unit == nullptr)
        return kErrInvalidParam;
    *unit = Impl(this)->output;
    return kOK;
}

namespace
{
// A unit taken out of a chain leaves its one input joined to its outputs, and a group whose top
// it was gets that input (or its own unit) as its top again.
void SpliceOut(SystemImpl* system, DSPImpl* unit)
{
    // Several inputs would leave no single unit to take this one's place. With out <- fx <- src
    // and fx mixed into out at 0.5, out then takes src at 0.5, and the mix of src into fx is
    // dropped.
    if (unit->inputs.size() == 1 && !unit->outputs.empty())
    {
        DSPImpl* below = unit->inputs[0].unit;
        // Walks a copy because ReplaceInput erases from unit->outputs.
        for (DSPImpl* output : std::vector<DSPImpl*>(unit->outputs))
            ReplaceInput(output, unit, below);
    }
    // Reads unit->inputs, so callers must not clear them before SpliceOut.
    for (ChannelGroupImpl* group : system->groups)
    {
        if (group->top == unit)
            group->top = unit->inputs.empty() ? group->unit : unit->inputs[0].unit;
    }
}
}

Result DSP::release()
{
    DSPImpl* unit = Impl(this);
    SystemImpl* system = unit->system;
    Guard guard(system->lock);
    // Called while the unit is still connected and allocated, so the function can reach its user
    // data.
    if (unit->description.release != nullptr)
        unit->description.release(this);
    SpliceOut(system, unit);
    // The channel's slot stays in use but loses its source, which would otherwise point at freed
    // memory.
    for (ChannelImpl& channel : system->channelSlots)
    {
        if (channel.inUse && channel.dspSource == unit)
            channel.dspSource = nullptr;
    }
    system->DestroyUnit(unit);
    return kOK;
}

// The unit stays alive with its description and user data and can be connected again.
Result DSP::remove()
{
    DSPImpl* unit = Impl(this);
    Guard guard(unit->system->lock);
    SpliceOut(unit->system, unit);
    for (Connection& connection : unit->inputs)
        RemoveOutput(connection.unit, unit);
    unit->inputs.clear();
    // Already empty after a one-input splice; this serves units with no input or several, which
    // SpliceOut does not bridge.
    for (DSPImpl* output : unit->outputs)
    {
        auto& list = output->inputs;
        list.erase(std::remove_if(list.begin(), list.end(), [unit](const Connection& c) { return c.unit == unit; }), list.end());
    }
    unit->outputs.clear();
    return kOK;
}

Result DSP::addInput(DSP* input, DSPConnection** connection)
{
    if (input == nullptr)
        return kErrInvalidParam;
    Guard guard(Impl(this)->system->lock);
    // Joins at mix 1.0 and appends, so the new input has the highest index.
    Connect(Impl(this), Impl(input));
    if (connection != nullptr)
        *connection = Impl(this)->system->ConnectionHandle(Impl(this), Impl(input));
    return kOK;
}

// Unlike remove, this neither rejoins the neighbours nor updates a group's top.
Result DSP::disconnectAll(bool inputs, bool outputs)
{
    DSPImpl* unit = Impl(this);
    Guard guard(unit->system->lock);
    if (inputs)
    {
        for (Connection& connection : unit->inputs)
            RemoveOutput(connection.unit, unit);
        unit->inputs.clear();
    }
    if (outputs)
    {
        for (DSPImpl* output : unit->outputs)
        {
            auto& list = output->inputs;
            list.erase(std::remove_if(list.begin(), list.end(), [unit](const Connection& c) { return c.unit == unit; }), list.end());
        }
        unit->outputs.clear();
    }
    return kOK;
}

Result DSP::getNumInputs(int32_t* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    Guard guard(Impl(this)->system->lock);
    *count = static_cast<int32_t>(Impl(this)->inputs.size());
    return kOK;
}

Result DSP::getInput(int32_t index, DSP** input, DSPConnection** connection)
{
    DSPImpl* unit = Impl(this);
    Guard guard(unit->system->lock);
    if (input == nullptr || index < 0 || index >= static_cast<int32_t>(unit->inputs.size()))
        return kErrInvalidParam;
    *input = unit->inputs[index].unit;
    if (connection != nullptr)
        *connection = unit->system->ConnectionHandle(unit, unit->inputs[index].unit);
    return kOK;
}

Result DSP::getOutput(int32_t index, DSP** output, DSPConnection** connection)
{
    DSPImpl* unit = Impl(this);
    Guard guard(unit->system->lock);
    if (output == nullptr || index < 0 || index >= static_cast<int32_t>(unit->outputs.size()))
        return kErrInvalidParam;
    *output = unit->outputs[index];
    // Handles are keyed output first, so this unit comes second here but first in getInput.
    if (connection != nullptr)
        *connection = unit->system->ConnectionHandle(unit->outputs[index], unit);
    return kOK;
}

Result DSP::setInputMix(int32_t index, float mix)
{
    DSPImpl* unit = Impl(this);
    Guard guard(unit->system->lock);
    if (index < 0 || index >= static_cast<int32_t>(unit->inputs.size()))
        return kErrInvalidParam;
    // The same field DSPConnection::setMix writes, reached by index; indices shift when an earlier
    // input is removed.
    unit->inputs[index].mix = mix;
    return kOK;
}

Result DSP::getInfo(char* name, uint32_t* version, int32_t* channels, int32_t* configWidth, int32_t* configHeight)
{
    DSPImpl* unit = Impl(this);
    // The buffer must hold 32 bytes: strncpy pads short names with zeros, so the full 32 are
    // written.
    if (name != nullptr)
        CopyName(name, 32, unit->description.name);
    if (version != nullptr)
        *version = unit->description.version;
    if (channels != nullptr)
        *channels = unit->description.channels;
    if (configWidth != nullptr)
        *configWidth = 0;
    if (configHeight != nullptr)
        *configHeight = 0;
    return kOK;
}

Result DSP::setBypass(bool bypass)
{
    Guard guard(Impl(this)->system->lock);
    Impl(this)->bypass = bypass;
    return kOK;
}

Result DSP::getBypass(bool* bypass)
{
    if (bypass == nullptr)
        return kErrInvalidParam;
    *bypass = Impl(this)->bypass;
    return kOK;
}

Result DSP::setActive(bool active)
{
    Guard guard(Impl(this)->system->lock);
    Impl(this)->active = active;
    return kOK;
}

Result DSP::getActive(bool* active)
{
    if (active == nullptr)
        return kErrInvalidParam;
    *active = Impl(this)->active;
    return kOK;
}

Result DSP::setUserData(void* userData)
{
    Impl(this)->userData = userData;
    return kOK;
}

Result DSP::getUserData(void** userData)
{
    if (userData == nullptr)
        return kErrInvalidParam;
    *userData = Impl(this)->userData;
    return kOK;
}

Result DSP::setParameter(int32_t index, float value)
{
    DSPImpl* unit = Impl(this);
    // A unit that declares no parameters refuses any index. One that has parameters but no handler
    // returns kOK and changes nothing.
    if (index < 0 || index >= unit->description.numParameters)
        return kErrInvalidParam;
    return unit->description.setParameter != nullptr ? unit->description.setParameter(this, index, value) : kOK;
}

Result DSP::getParameter(int32_t index, float* value, char* valueText, int32_t)
{
    DSPImpl* unit = Impl(this);
    if (index < 0 || index >= unit->description.numParameters)
        return kErrInvalidParam;
    // Without a handler, value and valueText stay as the caller left them.
    return unit->description.getParameter != nullptr ? unit->description.getParameter(this, index, value, valueText) : kOK;
}

Result DSP::reset()
{
    DSPImpl* unit = Impl(this);
    return unit->description.reset != nullptr ? unit->description.reset(this) : kOK;
}
}
