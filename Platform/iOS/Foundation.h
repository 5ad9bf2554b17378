#pragma once

// The platform log call: one formatted line on the standard error stream.
void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
