#pragma once

// First read of the engine's time base; fixes its zero at process start.
void MarkProcessStartTime();
// The shell's optional features (gyroscope updates, precise stylus locations) stay off.
void ResetShellFeatureFlags();
bool IsGyroscopeUpdateEnabled();
bool IsPreciseStylusLocationEnabled();
