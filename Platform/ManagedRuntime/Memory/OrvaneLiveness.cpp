// Liveness calculation: which objects of a class managed code still reaches from the statics or
// from given roots, following the references the class descriptions name. The collector is held
// off meanwhile, so nothing reached can be reclaimed while the calculation holds it.
#include <unordered_set>
#include <vector>

#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"

namespace
{
// Lives from begin to end. visited carries over between the walks, so an object reached twice is
// reported once; pending is the stack of references still to look at. Plain pointers are enough
// because collection stays disabled until the end.
struct LivenessState
{
    OrvaneClass* filter;
    size_t batchSize;
    OrvaneLivenessObjectsCallback callback;
    void* userData;
    OrvaneLivenessWorldCallback onWorldStarted;
    std::unordered_set<const OrvaneObject*> visited;
    std::vector<OrvaneObject*> pending;
    std::vector<OrvaneObject*> batch;
};

OrvaneObject* ReferenceAt(const void* base, int32_t offset)
{
    return *reinterpret_cast<OrvaneObject* const*>(static_cast<const unsigned char*>(base) + offset);
}

// Pushes the references inside one value whose class is `klass`, starting at `value`.
void PushValueReferences(LivenessState& state, const OrvaneClass* klass, const void* value)
{
    // Offsets of a value class count from the start of a boxed object, but `value` has no header.
    // With a 16-byte header, a recorded 24 means byte 8 of the value.
    for (int32_t i = 0; i < klass->referenceOffsetCount; ++i)
        state.pending.push_back(ReferenceAt(value, klass->referenceOffsets[i] - static_cast<int32_t>(sizeof(OrvaneObject))));
}

void PushReferences(LivenessState& state, OrvaneObject* object)
{
    const OrvaneClass* klass = object->klass;
    const OrvaneClass* element = klass->elementClass;
    if (element == nullptr)
    {
        for (int32_t i = 0; i < klass->referenceOffsetCount; ++i)
            state.pending.push_back(ReferenceAt(object, klass->referenceOffsets[i]));
        return;
    }
    OrvaneArray* array = static_cast<OrvaneArray*>(object);
    const unsigned char* data = static_cast<const unsigned char*>(array->Data());
    for (int64_t i = 0; i < array->length; ++i)
    {
        const void* item = data + i * element->valueSize;
        // Reference elements are stored as pointers; value elements lie inline, valueSize bytes
        // apart, and are searched only if their class has reference offsets.
        if (!element->isValueType)
            state.pending.push_back(*static_cast<OrvaneObject* const*>(item));
        else if (element->referenceOffsetCount > 0)
            PushValueReferences(state, element, item);
    }
}

void Flush(LivenessState& state)
{
    if (state.batch.empty())
        return;
    if (state.callback != nullptr)
        state.callback(state.batch.data(), static_cast<int32_t>(state.batch.size()), state.userData);
    // The batch is reused, so the array given to the callback is good only during that call.
    state.batch.clear();
}

// Uses an explicit stack instead of recursion, so a long chain of objects cannot exhaust the
// thread's stack. References are pushed unchecked and sifted here: nulls and visited objects drop
// out, which also ends cycles.
void Drain(LivenessState& state)
{
    while (!state.pending.empty())
    {
        OrvaneObject* object = state.pending.back();
        state.pending.pop_back();
        if (object == nullptr || object->klass == nullptr || !state.visited.insert(object).second)
            continue;
        if (state.filter == nullptr || OrvaneIsAssignable(state.filter, object->klass))
        {
            state.batch.push_back(object);
            if (state.batch.size() >= state.batchSize)
                Flush(state);
        }
        // Objects the filter rejects are followed too, since a match may be reachable only through
        // them.
        PushReferences(state, object);
    }
}

// Called by OrvaneForEachClass for each class while it holds the class table's lock, so it just
// gathers references; Drain and its callbacks run afterwards.
void PushStatics(OrvaneClass* klass, void* userData)
{
    LivenessState& state = *static_cast<LivenessState*>(userData);
    for (int32_t i = 0; i < klass->fieldCount; ++i)
    {
        const OrvaneField& field = klass->fields[i];
        if ((field.flags & kOrvaneFieldStatic) == 0 || field.staticAddress == nullptr)
            continue;
        const OrvaneClass* fieldClass = field.type->klass;
        if (!fieldClass->isValueType)
            state.pending.push_back(*static_cast<OrvaneObject**>(field.staticAddress));
        else
            PushValueReferences(state, fieldClass, field.staticAddress);
    }
}
}

extern "C" {

// A non-null result must be passed to orvane_liveness_calculation_end, which turns collection back
// on. Null means the collector is not running and nothing was disabled; the other functions here
// accept it and do nothing.
void* orvane_liveness_calculation_begin(OrvaneClass* filter, int32_t maximumObjectCount, OrvaneLivenessObjectsCallback callback,
    void* userData, OrvaneLivenessWorldCallback onWorldStopped, OrvaneLivenessWorldCallback onWorldStarted)
{
    if (!OrvaneCollectorIsRunning())
        return nullptr;
    OrvaneDisableCollection();
    if (onWorldStopped != nullptr)
        onWorldStopped();
    LivenessState* state = new LivenessState();
    state->filter = filter;
    // A limit of 0 or less becomes 1, so each match is reported by itself.
    state->batchSize = maximumObjectCount > 0 ? static_cast<size_t>(maximumObjectCount) : 1;
    state->callback = callback;
    state->userData = userData;
    state->onWorldStarted = onWorldStarted;
    return state;
}

void orvane_liveness_calculation_from_statics(void* state)
{
    if (state == nullptr)
        return;
    OrvaneForEachClass(&PushStatics, state);
    Drain(*static_cast<LivenessState*>(state));
}

void orvane_liveness_calculation_from_root(OrvaneObject* root, void* state)
{
    if (state == nullptr || root == nullptr)
        return;
    static_cast<LivenessState*>(state)->pending.push_back(root);
    Drain(*static_cast<LivenessState*>(state));
}

void orvane_liveness_calculation_end(void* state)
{
    if (state == nullptr)
        return;
    LivenessState* liveness = static_cast<LivenessState*>(state);
    // Hands over the last partial batch: with a limit of 100 and 3 matches, this is the only
    // report. Collection is enabled after the callbacks have run.
    Flush(*liveness);
    if (liveness->onWorldStarted != nullptr)
        liveness->onWorldStarted();
    delete liveness;
    OrvaneEnableCollection();
}
}
