#pragma once

#include "Runtime/Core/ThreadSharedObject.h"

// Base of the reference-counted records that device calls hand from one thread to another; the
// release that drops the last reference destroys the record through its virtual destructor and
// frees it under its label, on whichever thread it runs.
struct GfxThreadSharedRecord : ThreadSharedObject<GfxThreadSharedRecord>
{
    explicit GfxThreadSharedRecord(MemLabelId label) : ThreadSharedObject<GfxThreadSharedRecord>(label) {}
};
