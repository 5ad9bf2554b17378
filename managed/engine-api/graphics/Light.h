/*
 * Declares the managed light, whose colour accessors call the engine.
 */
#pragma once
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/color/Color.h"

namespace VorelEngine
{
struct Light : Behaviour
{
    Color get_color();
    void set_color(Color value);
};
}
