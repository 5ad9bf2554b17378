#pragma once
// Switches the engine's performance-reporting service on and off.
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine::Analytics
{
struct PerformanceReporting : OrvaneObject
{
    static bool get_enabled();
    static void set_enabled(bool enabled);
};
}
