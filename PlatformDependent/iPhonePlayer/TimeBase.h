#pragma once

// The engine's real-time clock: seconds since the first call, which answers exactly 0.
double GetSecondsSinceStart();
