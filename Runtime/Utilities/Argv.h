#pragma once

#include "Runtime/Strings/StringUtility.h"

// The process arguments, stored once at start-up and queried by switch name from anywhere.
// Switches are written with a leading dash and compared without regard to ASCII letter case.

void SetupCommandLine(int argc, const char* const* argv);

bool HasCommandLineArgument(const char* name);
// The values that follow the first occurrence of the switch, up to the next switch. A value is
// any non-empty argument that is not a dash followed by a non-digit ("-3" and "-" are values).
StringVector GetCommandLineArgumentValues(const char* name);
// The first of those values, or an empty string when there is none.
core::string GetCommandLineArgumentValue(const char* name);
// As GetCommandLineArgumentValue without a copy: the stored argument, or null.
const char* GetCommandLineArgumentFirstValue(const char* name);

// The arguments as SetupCommandLine stored them (0 and null before it ran).
int GetCommandLineArgumentCount();
const char* const* GetCommandLineArguments();

bool IsBatchMode();
void SetBatchMode(bool batchMode);
bool IsInteractiveSession();
