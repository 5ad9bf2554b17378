#pragma once

// Seconds since the system booted, as the kernel reports them.
double GetUptimeSeconds();
