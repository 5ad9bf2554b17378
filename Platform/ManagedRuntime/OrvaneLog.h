#pragma once
// The runtime's reports (a damaged metadata file, a class registered twice, a native exception
// in managed code). They go to the callback the engine installs with orvane_set_log_callback,
// and to standard error while none is installed.

void OrvaneLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
