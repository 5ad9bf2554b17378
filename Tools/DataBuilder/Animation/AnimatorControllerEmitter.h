#pragma once

#include <string>

#include "Tools/DataBuilder/Animation/AnimatorControllerSource.h"

class RuntimeBaseAllocator;
struct CompiledAnimatorController;

namespace ControllerText
{
// Resolves every name of source, then builds its constant through the allocator into compiled;
// false with error when a name is unknown or the blob memory runs out.
bool EmitController(const ControllerSource& source, RuntimeBaseAllocator& allocator, CompiledAnimatorController& compiled, std::string& error);
}
