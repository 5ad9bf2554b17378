#pragma once

#include <cstdarg>
#include <cstdint>

// The process entry: time base zero, shell initialisation, engine runtime start, then the
// application's life cycle under the host until it ends. Answers the exit status.
int VorelMain(int argc, const char* argv[]);
// Everything of the process entry before the life cycle: a host of its own (the playthrough
// harness) then launches the application delegate and plays its frames.
void StartPlayerProcess(int argc, const char* argv[]);

// One-time shell initialisation: the uncaught-exception log, system-version flags, fallbacks for
// platform methods the system lacks, and the console route to the system log when no debugger
// is attached.
void InitAppShell();

struct NSException;
// Keeps the platform's current uncaught-exception handler and installs LogUncaughtException in
// its place; installing again keeps the handler kept the first time.
void InstallUncaughtExceptionHandler();
// Logs the exception's name, reason and call stack, then calls the kept handler, if any.
void LogUncaughtException(const NSException& exception);

// Whether the running system version is at least the named one.
enum SystemVersion
{
    kSystemVersion8_1,
    kSystemVersion8_2,
    kSystemVersion8_3,
    kSystemVersion9_0,
    kSystemVersion9_1,
    kSystemVersion10_0,
    kSystemVersion10_1,
    kSystemVersion10_2,
    kSystemVersion10_3,
    kSystemVersion11_0,
    kSystemVersion11_1,
    kSystemVersion11_2,
    kSystemVersionCount,
};
bool IsSystemVersionAtLeast(SystemVersion version);

// The engine console's hook: each line also goes to the system log; answers true so the
// engine prints it as well.
bool ConsoleToSystemLog(int32_t level, const char* format, va_list arguments);
// Whether InitAppShell installed ConsoleToSystemLog.
bool IsConsoleRoutedToSystemLog();

// A failing kernel query is reported through the assertion handler and counts as untraced.
bool IsDebuggerAttachedToConsole();

// First read of the engine's time base; fixes its zero at process start.
void MarkProcessStartTime();
// The shell's optional features (gyroscope updates, precise stylus locations) stay off.
void ResetShellFeatureFlags();
bool IsGyroscopeUpdateEnabled();
bool IsPreciseStylusLocationEnabled();
