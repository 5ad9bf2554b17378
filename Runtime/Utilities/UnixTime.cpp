#include "Runtime/Utilities/UnixTime.h"

namespace
{
const uint64_t kTicksPerSecond = 10000000u;
const uint64_t kTicksAtUnixEpoch = 621355968000000000u;
}

void ConvertUnixTimeToTicks(int64_t seconds, int64_t* ticks)
{
    // Unsigned arithmetic: out-of-range times wrap instead of overflowing.
    *ticks = static_cast<int64_t>(static_cast<uint64_t>(seconds) * kTicksPerSecond + kTicksAtUnixEpoch);
}
