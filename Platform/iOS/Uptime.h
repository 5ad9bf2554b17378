#pragma once

// Seconds since the system booted, as the kernel reports them, unless a test holds the clock.
double GetUptimeSeconds();

// Test control of the clock: while held, GetUptimeSeconds answers the held value, which moves
// only by AdvanceHeldUptime. Releasing resumes from the held value, so the clock never steps back.
void HoldUptime();
void AdvanceHeldUptime(double seconds);
void ReleaseUptime();
