#pragma once
// Delivers engine log entries to the managed log listeners (Application.CallLogCallback).
#include "Runtime/Logging/LogSystem.h"

// A log handler: passes the entry's message, stack trace, type and main-thread flag to managed
// code on threads attached to the runtime. An entry logged while a listener runs on the same
// thread (by the listener, or for its exception) is not delivered again.
void DeliverLogEntryToManagedListeners(const LogEntry& entry, LogType type, bool onMainThread);

// Installed while the scripting manager has its assemblies loaded.
void InstallManagedLogListeners();
void RemoveManagedLogListeners();
