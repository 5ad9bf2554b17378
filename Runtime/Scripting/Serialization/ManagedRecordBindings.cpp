/*
 * Creates and frees the native records behind managed curve, gradient, offset and style wrappers,
 * and keeps a live count per kind. Creation passes each new record through
 * CountManagedRecordCreated; destruction runs through DestroyRecordWith, which calls the hook,
 * frees the record and lowers the count. Each kind must be freed by the function that matches its
 * allocation, so the pairs below belong together. The counters and the hook are atomics because
 * wrappers may be finalized on another thread. RegisterManagedRecordBindings makes the functions
 * callable from managed code.
 */
#include "Runtime/Scripting/Serialization/ManagedRecordBindings.h"

#include <atomic>

#include "Modules/IMGUI/GUIStyle.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Math/Color/Gradient.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"

namespace
{
// Each managed wrapper owns its record from its constructor to its finalizer, which may run on
// the collector's finalizer thread.
std::atomic<int32_t> s_LiveRecords[kManagedRecordKindCount];
// Stored with release and loaded with acquire, so whatever was written before the hook was set is
// visible to the thread that calls it.
std::atomic<ManagedRecordDestroyHook> s_DestroyHook { nullptr };

template<class Record>
void* CreateRecord(ManagedRecordKind kind)
{
    // The label has to stay the same as in DeleteScriptRecord, which frees these records.
    return CountManagedRecordCreated(NewObjectWithLabel<Record>(kMemScriptManager), kind);
}

// Null does nothing.
template<class Record, void (*Free)(Record*)>
void DestroyRecordWith(void* record, ManagedRecordKind kind)
{
    if (record == nullptr)
        return;
    // Loaded once into a local, so a hook cleared by another thread between the test and the call
    // cannot turn into a null call.
    if (ManagedRecordDestroyHook hook = s_DestroyHook.load(std::memory_order_acquire))
        hook(kind, record);
    // The hook has to come before this line, as the record no longer exists afterwards; the count
    // needs just the kind.
    Free(static_cast<Record*>(record));
    CountManagedRecordFreed(kind);
}

// Frees with the label CreateRecord allocates with, so it suits the gradient but not offsets or
// styles, which use other labels.
template<class Record>
void DeleteScriptRecord(Record* record) { DeleteObjectWithLabel(record, kMemScriptManager); }

template<class Record>
void DestroyRecord(void* record, ManagedRecordKind kind) { DestroyRecordWith<Record, &DeleteScriptRecord<Record>>(record, kind); }

// The managed keys are the engine's 28-byte key records; a null array gives a curve without keys.
void* AnimationCurve_Internal_Create(ScriptingArrayPtr keys)
{
    // The view exposes the managed array's elements as Keyframe records, so the managed and native
    // key layouts must agree.
    ScriptingArrayView<Keyframe> view(keys);
    return CountManagedRecordCreated(AnimationCurve::CreateFromKeys(view.elements.data(), static_cast<int>(view.elements.size())), kManagedRecordCurve);
}

// Curves come from CreateFromKeys and go back through the class's own Delete, not through
// DeleteScriptRecord.
void AnimationCurve_Internal_Destroy(void* curve) { DestroyRecordWith<AnimationCurve, &AnimationCurve::Delete>(curve, kManagedRecordCurve); }
// Takes no wrapper and returns the bare record, whereas Gradient_Cleanup takes the wrapper and
// fetches the record from it.
void* Gradient_Init() { return CreateRecord<Gradient>(kManagedRecordGradient); }
// A null gradient or one without a record raises ArgumentNullException "_vorel_self".
void Gradient_Cleanup(ScriptingObjectPtr self) { DestroyRecord<Gradient>(GetPointerHolderSelfOrThrow<Gradient>(self), kManagedRecordGradient); }
// Offsets live under the default label, 16-byte aligned, zeroed.
void* RectOffset_InternalCreate()
{
    // Allocation and construction are separate steps here, so a failed allocation has to be tested
    // before the placement new. Null is then returned uncounted.
    void* memory = NewWithLabel(sizeof(RectOffset), kMemDefault, 16, __FILE__, __LINE__);
    return CountManagedRecordCreated(memory != nullptr ? new (memory) RectOffset() : nullptr, kManagedRecordOffset);
}
// Uses the label RectOffset_InternalCreate allocates with; the two must change together.
void DeleteOffsetRecord(RectOffset* offset) { DeleteObjectWithLabel(offset, kMemDefault); }
void RectOffset_InternalDestroy(void* offset) { DestroyRecordWith<RectOffset, &DeleteOffsetRecord>(offset, kManagedRecordOffset); }
// The offset fields of a wrapper; a null wrapper or record raises ArgumentNullException "_vorel_self".
RectOffset& OffsetOf(ScriptingObjectPtr self) { return *GetPointerHolderSelfOrThrow<RectOffset>(self); }
// Like the other accessors below, this goes through OffsetOf, so a missing wrapper or record
// raises the exception before any field is touched.
int32_t RectOffset_get_left(ScriptingObjectPtr self) { return OffsetOf(self).left; }
int32_t RectOffset_get_right(ScriptingObjectPtr self) { return OffsetOf(self).right; }
int32_t RectOffset_get_top(ScriptingObjectPtr self) { return OffsetOf(self).top; }
int32_t RectOffset_get_bottom(ScriptingObjectPtr self) { return OffsetOf(self).bottom; }
void RectOffset_set_left(ScriptingObjectPtr self, int32_t value) { OffsetOf(self).left = value; }
void RectOffset_set_right(ScriptingObjectPtr self, int32_t value) { OffsetOf(self).right = value; }
void RectOffset_set_top(ScriptingObjectPtr self, int32_t value) { OffsetOf(self).top = value; }
void RectOffset_set_bottom(ScriptingObjectPtr self, int32_t value) { OffsetOf(self).bottom = value; }
// Computed on each call and not stored: left 4 and right 6 give 10.
int32_t RectOffset_get_horizontal(ScriptingObjectPtr self)
{
    // Resolving the wrapper once serves both reads.
    const RectOffset& offset = OffsetOf(self);
    return offset.left + offset.right;
}
int32_t RectOffset_get_vertical(ScriptingObjectPtr self)
{
    const RectOffset& offset = OffsetOf(self);
    return offset.top + offset.bottom;
}
// Styles come from the global allocator; the wrapper argument is not used.
void* GUIStyle_Internal_Create(ScriptingObjectPtr)
{
    // This label is paired with DeleteStyleRecord below.
    return CountManagedRecordCreated(NewObjectWithLabel<GUIStyle>(kMemNewDelete), kManagedRecordStyle);
}
void DeleteStyleRecord(GUIStyle* style) { DeleteObjectWithLabel(style, kMemNewDelete); }
void GUIStyle_Internal_Destroy(void* style) { DestroyRecordWith<GUIStyle, &DeleteStyleRecord>(style, kManagedRecordStyle); }
}

// The casts to const void* drop the signatures, so the compiler cannot notice a mismatch. A
// changed parameter list or return type here must be matched in the managed declaration, and each
// name string must equal the managed class and method.
void RegisterManagedRecordBindings()
{
    RegisterInternalCall("VorelEngine.AnimationCurve::Internal_Create", reinterpret_cast<const void*>(&AnimationCurve_Internal_Create));
    RegisterInternalCall("VorelEngine.AnimationCurve::Internal_Destroy", reinterpret_cast<const void*>(&AnimationCurve_Internal_Destroy));
    RegisterInternalCall("VorelEngine.Gradient::Init", reinterpret_cast<const void*>(&Gradient_Init));
    RegisterInternalCall("VorelEngine.Gradient::Cleanup", reinterpret_cast<const void*>(&Gradient_Cleanup));
    RegisterInternalCall("VorelEngine.RectOffset::InternalCreate", reinterpret_cast<const void*>(&RectOffset_InternalCreate));
    RegisterInternalCall("VorelEngine.RectOffset::InternalDestroy", reinterpret_cast<const void*>(&RectOffset_InternalDestroy));
    RegisterInternalCall("VorelEngine.RectOffset::get_left", reinterpret_cast<const void*>(&RectOffset_get_left));
    RegisterInternalCall("VorelEngine.RectOffset::get_right", reinterpret_cast<const void*>(&RectOffset_get_right));
    RegisterInternalCall("VorelEngine.RectOffset::get_top", reinterpret_cast<const void*>(&RectOffset_get_top));
    RegisterInternalCall("VorelEngine.RectOffset::get_bottom", reinterpret_cast<const void*>(&RectOffset_get_bottom));
    RegisterInternalCall("VorelEngine.RectOffset::set_left", reinterpret_cast<const void*>(&RectOffset_set_left));
    RegisterInternalCall("VorelEngine.RectOffset::set_right", reinterpret_cast<const void*>(&RectOffset_set_right));
    RegisterInternalCall("VorelEngine.RectOffset::set_top", reinterpret_cast<const void*>(&RectOffset_set_top));
    RegisterInternalCall("VorelEngine.RectOffset::set_bottom", reinterpret_cast<const void*>(&RectOffset_set_bottom));
    RegisterInternalCall("VorelEngine.RectOffset::get_horizontal", reinterpret_cast<const void*>(&RectOffset_get_horizontal));
    RegisterInternalCall("VorelEngine.RectOffset::get_vertical", reinterpret_cast<const void*>(&RectOffset_get_vertical));
    RegisterInternalCall("VorelEngine.GUIStyle::Internal_Create", reinterpret_cast<const void*>(&GUIStyle_Internal_Create));
    RegisterInternalCall("VorelEngine.GUIStyle::Internal_Destroy", reinterpret_cast<const void*>(&GUIStyle_Internal_Destroy));
}

// Returns its argument so that create functions can wrap their allocation in a single expression.
void* CountManagedRecordCreated(void* record, ManagedRecordKind kind)
{
    // Relaxed order is enough because the counter guards no other data; the add just has to be
    // atomic.
    if (record != nullptr)
        s_LiveRecords[kind].fetch_add(1, std::memory_order_relaxed);
    return record;
}

void CountManagedRecordFreed(ManagedRecordKind kind)
{
    // There is no lower limit: freeing a record that was never counted as created takes the number
    // below zero. Calls must therefore pair up with CountManagedRecordCreated.
    s_LiveRecords[kind].fetch_sub(1, std::memory_order_relaxed);
}

int32_t GetLiveManagedRecordCount(ManagedRecordKind kind)
{
    // A momentary value: a finalizer on another thread may change the count right after the load.
    return s_LiveRecords[kind].load(std::memory_order_relaxed);
}

// Replaces the previous hook, as there is room for one. A thread that has already loaded the old
// hook may still call it after this returns, so the old function must stay callable.
void SetManagedRecordDestroyHook(ManagedRecordDestroyHook hook) { s_DestroyHook.store(hook, std::memory_order_release); }
