#pragma once

#include <cstdint>

// Internal calls through which the managed curve, gradient, offset and style wrappers create
// their default native records and, when the wrappers are finalized, free them.
void RegisterManagedRecordBindings();

enum ManagedRecordKind : int32_t
{
    kManagedRecordCurve,
    kManagedRecordGradient,
    kManagedRecordOffset,
    kManagedRecordStyle,
    kManagedRecordKeyboard,
    kManagedRecordKindCount,
};

// Records of the kind made by the create calls and not yet freed by the matching destroy call.
int32_t GetLiveManagedRecordCount(ManagedRecordKind kind);
// For create and destroy calls elsewhere: counts a record handed out (null is not counted) and
// returns it; counts one freed.
void* CountManagedRecordCreated(void* record, ManagedRecordKind kind);
void CountManagedRecordFreed(ManagedRecordKind kind);

// Called with each record a destroy call frees, on the thread that frees it, before it is freed;
// null for none. Lets tests follow where and how often records are freed.
using ManagedRecordDestroyHook = void (*)(ManagedRecordKind kind, const void* record);
void SetManagedRecordDestroyHook(ManagedRecordDestroyHook hook);
