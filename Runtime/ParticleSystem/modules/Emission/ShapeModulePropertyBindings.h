#pragma once

#include <cstdint>

#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"

class ShapeModule;

// The shape module's 33 animatable settings; every write keeps its field in the range the
// module's own transfers keep.
extern const ModulePropertyTable<ShapeModule> kShapeProperties;
using ShapeModulePropertyBindings = ModulePropertyBindings<ShapeModule, kShapeProperties>;
