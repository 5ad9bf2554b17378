#pragma once

#include <cstdint>

// Logs a message through the central log call only the first time it is seen for that mode
// and instance id. The history lives from engine start to shutdown; outside that time every
// call logs. No lock.
void LogOnce(const char* message, int32_t mode, int32_t instanceID);
// Forgets every message, so each may be logged once more.
void ClearLogOnceHistory();
