#pragma once

#include <cstdint>

// A wall-clock time of day or the kernel's boot time: whole seconds and microseconds since the
// epoch.
struct TimeValue
{
    int64_t seconds;
    int64_t microseconds;  // 0 to 999999
};

// The wall clock (the time of day call).
TimeValue ReadTimeOfDay();
// The kernel's boot time: the wall clock less the time since boot, both sampled together, so a
// boot time and the wall clock read just after it always differ by the time since boot.
TimeValue ReadBootTime();

// Test control of the clocks: while held, the time since boot (the wall clock less the boot
// time) answers the held value, which moves only by AdvanceHeldUptime. Releasing resumes from
// the held value, so the time since boot never steps back.
void HoldUptime();
void AdvanceHeldUptime(double seconds);
void ReleaseUptime();
bool IsUptimeHeld();
