#pragma once

// The TLS operations as one table for the managed runtime.
#include <cstddef>
#include <cstdint>

#include "Modules/TLS/TLSCertificates.h"
#include "Modules/TLS/TLSContext.h"
#include "Modules/TLS/TLSErrorState.h"

void TLSFillRandom(uint8_t* buffer, size_t length, TLSErrorState* state);

// The table handed to the managed runtime: the invalid handle, the default protocol range
// (TLS 1.0 to 1.2), then the 31 operations in their fixed order.
struct TLSInterface
{
    uint64_t invalidHandle;
    uint64_t defaultProtocolRange;
    void* operations[31];
};
static_assert(sizeof(TLSInterface) == 16 + 31 * 8, "two words and 31 pointers");

// Filled on the first call; the same record afterwards.
const TLSInterface* GetTLSInterface();
