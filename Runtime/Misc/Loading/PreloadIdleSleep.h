#pragma once

// The 10 ms pause of each polling turn while the engine waits for all load operations.
void PreloadIdleSleep();
