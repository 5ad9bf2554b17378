#pragma once

// Process-wide GPU instancing switch, set when a device starts whose renderer and capabilities
// allow instancing. Read on any thread; written at device start.
namespace Instancing
{
bool IsEnabled();
void SetEnabled(bool enabled);
}
