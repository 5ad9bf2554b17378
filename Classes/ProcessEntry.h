#pragma once

// First read of the engine's time base; fixes its zero at process start.
void MarkProcessStartTime();
