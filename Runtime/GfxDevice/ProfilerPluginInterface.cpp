/*
 * Lets native plug-ins listen to the profiler by forwarding a table of plain functions to the
 * ProfilerRegistry. Category and marker creation callbacks go through fixed slots and an adapter
 * that turns the registry's call into the plug-in's. Marker events get a heap-allocated listener
 * each, which is recorded here, linked into the marker's list, and after removal parked until
 * later frames free it. The slots, records and parked listeners live in one state object, made at
 * start-up and torn down at shutdown, with a separate lock for each kind. Frame callbacks go
 * straight to the registry, and sample callbacks are refused.
 */
#include "Runtime/GfxDevice/ProfilerPluginInterface.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/PluginInterfaces.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Profiler/ProfilerRegistry.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/SpinLock.h"

namespace
{
enum { kMaxCreateCallbacks = 4 };

// A registered pair; its address is the user data the registry calls the adapter with, so the
// slots never move.
template<class Callback>
struct CallbackSlot
{
    Callback callback = nullptr;
    void* userData = nullptr;
    // Tells a taken slot from a free one, since a plug-in may register with null user data.
    bool used = false;
};

// Remembers which marker an entry was linked to, because removal needs that marker's list head and
// may be asked for without naming a marker.
struct MarkerEventRecord
{
    ProfilerMarker* marker;
    ProfilerEventListener* entry;
};

struct ProfilerPluginState
{
    SpinLock createLock;  // guards both slot arrays
    CallbackSlot<ProfilerPluginCategoryCallback> categorySlots[kMaxCreateCallbacks];
    CallbackSlot<ProfilerPluginMarkerCallback> markerSlots[kMaxCreateCallbacks];
    ReadWriteLock markerEventLock;  // guards markerEvents
    dynamic_array<MarkerEventRecord> markerEvents { kMemProfiler };
    Mutex deferredLock;  // guards the deferred-free lists
    // Removed marker-event entries wait here until the registry can no longer be calling them.
    dynamic_array<ProfilerEventListener*> deferred[2] = { dynamic_array<ProfilerEventListener*>(kMemProfiler),
        dynamic_array<ProfilerEventListener*>(kMemProfiler) };
    // Index of the list that takes new removals; the other one, 1 - currentDeferred, holds the
    // older removals that are freed next.
    int32_t currentDeferred = 0;
    // Set only if a registry existed at start-up, so that shutdown removes the frame callback only
    // when it was added.
    bool frameCallbackRegistered = false;
};

// Null before creation and after destruction. The functions that need slots or records check it
// and answer -1.
ProfilerPluginState* s_State = nullptr;

// The registry edits the list through the address of its head, so the marker's own field is
// passed, viewed as a listener pointer.
ProfilerEventListener** ListHead(ProfilerMarker* marker)
{
    return reinterpret_cast<ProfilerEventListener**>(&marker->eventCallbacks);
}

void CategoryAdapter(const ProfilerCategoryInfo& category, void* userData)
{
    const auto* slot = static_cast<const CallbackSlot<ProfilerPluginCategoryCallback>*>(userData);
    // The description lives on the stack for the length of the call, so a plug-in must copy what
    // it wants to keep.
    const ProfilerPluginCategoryDesc desc = { category.index, 0, category.colorRGBA, category.name };
    // An unregistered slot has a null callback, and the registry may still call the adapter for it
    // until the removal is through.
    if (slot->callback != nullptr)
        slot->callback(desc, slot->userData);
}

void MarkerAdapter(const ProfilerMarker& marker, void* userData)
{
    const auto* slot = static_cast<const CallbackSlot<ProfilerPluginMarkerCallback>*>(userData);
    if (slot->callback != nullptr)
        slot->callback(marker, slot->userData);
}

// An entry is freed one or two frames after its removal, once no marker event can still be
// running it.
void FreeDeferredEntries(void*)
{
    ScopedMutexLock lock(s_State->deferredLock);
    // Example: an entry removed while list 0 is current stays there during the next frame
    // callback, which frees list 1 and makes 1 current. The frame callback after that sees list 0
    // as the other one and frees the entry.
    dynamic_array<ProfilerEventListener*>& current = s_State->deferred[s_State->currentDeferred];
    dynamic_array<ProfilerEventListener*>& other = s_State->deferred[1 - s_State->currentDeferred];
    if (current.empty() && other.empty())
        return;
    for (ProfilerEventListener* entry : other)
        DeleteObjectWithLabel(entry, kMemProfiler);
    other.clear();
    // The swap comes after the clear, so the list that becomes current starts out empty.
    s_State->currentDeferred = 1 - s_State->currentDeferred;
}

// Replaces the first slot that matches wanted (any free slot when wanted is free) and answers
// it, or null.
template<class Callback>
CallbackSlot<Callback>* ExchangeSlot(CallbackSlot<Callback> (&slots)[kMaxCreateCallbacks], const CallbackSlot<Callback>& wanted,
    const CallbackSlot<Callback>& replacement)
{
    // The search and the replacement happen under one lock, so two threads cannot claim the same
    // free slot.
    SpinLock::ScopedLock lock(s_State->createLock);
    for (CallbackSlot<Callback>& slot : slots)
    {
        // A free slot is matched by its used flag alone. A taken one must match both callback and
        // user data, so null user data is no wildcard here, unlike for marker events.
        if (slot.used == wanted.used && (!wanted.used || (slot.callback == wanted.callback && slot.userData == wanted.userData)))
        {
            slot = replacement;
            return &slot;
        }
    }
    return nullptr;
}

template<class Callback, class Adapter, class Add>
int32_t RegisterCreateCallback(CallbackSlot<Callback> (&slots)[kMaxCreateCallbacks], Callback callback, void* userData, Adapter adapter, Add add)
{
    ProfilerRegistry* registry = GetProfilerRegistry();
    if (registry == nullptr)
        return -1;
    // The slot is filled before the registry learns its address, so the first call of the adapter
    // already finds the callback. With four slots taken there is no free one, and the call fails
    // without touching the registry. Registering the same pair twice takes two slots.
    CallbackSlot<Callback>* slot = ExchangeSlot(slots, CallbackSlot<Callback>(), CallbackSlot<Callback> { callback, userData, true });
    if (slot == nullptr)
        return -1;
    (registry->*add)(adapter, slot);
    return 0;
}

// The slot is cleared first, so the adapter ignores it while the registry lets go.
template<class Callback, class Adapter, class Remove>
int32_t UnregisterCreateCallback(CallbackSlot<Callback> (&slots)[kMaxCreateCallbacks], Callback callback, void* userData, Adapter adapter, Remove remove)
{
    ProfilerRegistry* registry = GetProfilerRegistry();
    if (registry == nullptr)
        return -1;
    // Only the first matching slot is cleared, so a pair registered twice has to be unregistered
    // twice.
    CallbackSlot<Callback>* slot = ExchangeSlot(slots, CallbackSlot<Callback> { callback, userData, true }, CallbackSlot<Callback>());
    if (slot == nullptr)
        return -1;
    (registry->*remove)(adapter, slot);
    return 0;
}

int32_t RegisterCreateCategoryCallback(ProfilerPluginCategoryCallback callback, void* userData)
{
    return s_State == nullptr ? -1
        : RegisterCreateCallback(s_State->categorySlots, callback, userData, CategoryAdapter, &ProfilerRegistry::AddCategoryCallback);
}

int32_t UnregisterCreateCategoryCallback(ProfilerPluginCategoryCallback callback, void* userData)
{
    return s_State == nullptr ? -1
        : UnregisterCreateCallback(s_State->categorySlots, callback, userData, CategoryAdapter, &ProfilerRegistry::RemoveCategoryCallback);
}

int32_t RegisterCreateMarkerCallback(ProfilerPluginMarkerCallback callback, void* userData)
{
    return s_State == nullptr ? -1
        : RegisterCreateCallback(s_State->markerSlots, callback, userData, MarkerAdapter, &ProfilerRegistry::AddMarkerCallback);
}

int32_t UnregisterCreateMarkerCallback(ProfilerPluginMarkerCallback callback, void* userData)
{
    return s_State == nullptr ? -1
        : UnregisterCreateCallback(s_State->markerSlots, callback, userData, MarkerAdapter, &ProfilerRegistry::RemoveMarkerCallback);
}

int32_t RegisterMarkerEventCallback(ProfilerMarker* marker, ProfilerPluginMarkerEventCallback callback, void* userData)
{
    ProfilerRegistry* registry = GetProfilerRegistry();
    if (registry == nullptr || s_State == nullptr || marker == nullptr)
        return -1;
    // The entry belongs to this file from here on: it is deleted either by the deferred lists or
    // at shutdown.
    ProfilerEventListener* entry = NewObjectWithLabel<ProfilerEventListener>(kMemProfiler, ProfilerEventListener { nullptr, callback, userData });
    {
        ReadWriteLock::AutoWriteLock lock(s_State->markerEventLock);
        s_State->markerEvents.push_back({ marker, entry });
    }
    registry->AddListener(entry, ListHead(marker));
    return 0;
}

// Works in three steps: take the matching records out under the lock, unlink their entries from
// the markers, then park the entries for a later free. It answers -1 if nothing matched.
int32_t UnregisterMarkerEventCallback(ProfilerMarker* marker, ProfilerPluginMarkerEventCallback callback, void* userData)
{
    ProfilerRegistry* registry = GetProfilerRegistry();
    if (registry == nullptr || s_State == nullptr)
        return -1;
    // Collects the matches so that the registry is called after markerEventLock has been released.
    dynamic_array<MarkerEventRecord> removed(kMemTempAlloc);
    {
        ReadWriteLock::AutoWriteLock lock(s_State->markerEventLock);
        dynamic_array<MarkerEventRecord>& records = s_State->markerEvents;
        for (size_t index = 0; index < records.size();)
        {
            const MarkerEventRecord& record = records[index];
            const bool matches = (marker == nullptr || record.marker == marker) && record.entry->function == callback
                && (userData == nullptr || record.entry->userData == userData);
            if (!matches)
            {
                ++index;
                continue;
            }
            // The record is a reference into the array, so it has to be copied before the erase.
            // The index stays put afterwards, because the next record has moved into this place.
            removed.push_back(record);
            records.erase(records.begin() + index);
            // With a marker given, one call removes one registration, so duplicates need a call
            // each. With a null marker the loop goes on through the whole array.
            if (marker != nullptr)
                break;
        }
    }
    if (removed.empty())
        return -1;
    // Unlinking must come before the entries are parked; otherwise a frame callback could free an
    // entry that a marker's list still points to.
    for (const MarkerEventRecord& record : removed)
        registry->RemoveListener(record.entry, ListHead(record.marker));
    ScopedMutexLock lock(s_State->deferredLock);
    for (const MarkerEventRecord& record : removed)
        s_State->deferred[s_State->currentDeferred].push_back(record.entry);
    return 0;
}

// The callback already has the form the registry takes, so it needs no adapter, slot or record,
// and shutdown here does not remove it.
int32_t RegisterFrameCallback(ProfilerPluginFrameCallback callback, void* userData)
{
    ProfilerRegistry* registry = GetProfilerRegistry();
    if (registry == nullptr)
        return -1;
    registry->AddFrameCallback(callback, userData);
    return 0;
}

int32_t UnregisterFrameCallback(ProfilerPluginFrameCallback callback, void* userData)
{
    ProfilerRegistry* registry = GetProfilerRegistry();
    if (registry == nullptr)
        return -1;
    // The registry's outcome is not looked at, so the answer is 0 even for a pair that was never
    // registered.
    registry->RemoveFrameCallback(callback, userData);
    return 0;
}

// The engine's profiler takes no sampling callbacks, so these fail even with a registry.
int32_t RegisterSampleCallback(ProfilerPluginSampleCallback, void*)
{
    return -1;
}

int32_t UnregisterSampleCallback(ProfilerPluginSampleCallback, void*)
{
    return -1;
}

// The order must follow the struct's members. Each register function has the same signature as its
// unregister partner, so swapping the two would still compile.
ProfilerPluginInterface s_Interface = { RegisterCreateCategoryCallback, UnregisterCreateCategoryCallback, RegisterCreateMarkerCallback,
    UnregisterCreateMarkerCallback, RegisterMarkerEventCallback, UnregisterMarkerEventCallback, RegisterFrameCallback,
    UnregisterFrameCallback, RegisterSampleCallback, UnregisterSampleCallback };

void CreateProfilerPluginInterface(void*)
{
    if (s_State == nullptr)
        s_State = NewObjectWithLabel<ProfilerPluginState>(kMemProfiler);
    if (ProfilerRegistry* registry = GetProfilerRegistry())
    {
        // Drives the deferred frees. Without a registry there is nothing to call back, and marker
        // events cannot be registered either.
        registry->AddFrameCallback(FreeDeferredEntries, nullptr);
        s_State->frameCallbackRegistered = true;
    }
    // Done with or without a registry, so that plug-ins find the interface and get -1 from it.
    GetPluginInterfaces()->RegisterInterfaceSplit(kProfilerPluginInterfaceHigh, kProfilerPluginInterfaceLow, &s_Interface);
}

// Takes down whatever plug-ins left registered. The registry holds addresses of slots inside the
// state and of listener entries, so each is removed there before its memory is freed. If the
// registry is already gone, only the memory is released.
void DestroyProfilerPluginInterface(void*)
{
    if (s_State == nullptr)
        return;
    ProfilerRegistry* registry = GetProfilerRegistry();
    for (CallbackSlot<ProfilerPluginCategoryCallback>& slot : s_State->categorySlots)
    {
        if (slot.used && registry != nullptr)
            registry->RemoveCategoryCallback(CategoryAdapter, &slot);
    }
    for (CallbackSlot<ProfilerPluginMarkerCallback>& slot : s_State->markerSlots)
    {
        if (slot.used && registry != nullptr)
            registry->RemoveMarkerCallback(MarkerAdapter, &slot);
    }
    for (const MarkerEventRecord& record : s_State->markerEvents)
    {
        if (registry != nullptr)
            registry->RemoveListener(record.entry, ListHead(record.marker));
        DeleteObjectWithLabel(record.entry, kMemProfiler);
    }
    // FreeDeferredEntries reads s_State, so it has to be off the frame list before the state is
    // deleted.
    if (s_State->frameCallbackRegistered && registry != nullptr)
        registry->RemoveFrameCallback(FreeDeferredEntries, nullptr);
    // Both lists are freed at once here, without the usual wait of a frame or two.
    for (dynamic_array<ProfilerEventListener*>& list : s_State->deferred)
    {
        for (ProfilerEventListener* entry : list)
            DeleteObjectWithLabel(entry, kMemProfiler);
    }
    DeleteObjectWithLabel(s_State, kMemProfiler);
    s_State = nullptr;
}

// Constructing this object during static initialisation hands the create and destroy functions to
// the start-up registry.
StaticInitRegistration s_Registration(CreateProfilerPluginInterface, DestroyProfilerPluginInterface, -9);
}
