#pragma once

#include <cstdint>

// Engine store actions of render targets: 0 store, 1 resolve, 2 store and resolve, 3 don't care.
// The Metal store action an attachment ends its pass with. With a resolve texture the samples are
// always resolved (also for don't care); store-and-resolve falls back to resolve on devices
// without it; a surface used single-sampled (renderFlags bit 2) on such a device is stored.
uint32_t StoreActionFor(uint8_t store, uint32_t renderFlags, bool hasResolve);
