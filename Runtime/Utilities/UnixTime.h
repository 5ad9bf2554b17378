#pragma once

#include <cstdint>

// Seconds since 1970-01-01 as 100-nanosecond ticks since 0001-01-01.
void ConvertUnixTimeToTicks(int64_t seconds, int64_t* ticks);
