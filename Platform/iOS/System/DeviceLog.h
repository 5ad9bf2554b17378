#pragma once

#include <cstddef>
#include <string>

// The device's system log, kept apart from the process's own output as a device keeps it: the
// platform log call appends each line to "Library/Logs/system.log" under the sandbox root (the
// folder is made with the first line; after the root changes, the next line goes to the new
// root's file). With the echo on (the player's "-device-log") every line is also written to
// standard error. Without a root, or when the file cannot be opened (reported once for the root), the lines go
// to standard error instead, so none is lost. Any thread; a line reaches each place in one write.

// The file the lines go to; empty without a sandbox root.
std::string DeviceLogPath();

void SetDeviceLogEcho(bool echo);
bool IsDeviceLogEchoed();

// Appends one line, given with its newline.
void WriteDeviceLogLine(const char* line, size_t length);

// While a sink is set, lines reach it (with their newline) instead of the file and standard
// error; null: none. The sink may be called from any thread.
typedef void (*DeviceLogSink)(const char* line, size_t length);
void SetDeviceLogSink(DeviceLogSink sink);
