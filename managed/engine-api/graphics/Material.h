#pragma once
// A material's colour properties, by shader property name.
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/color/Color.h"

namespace VorelEngine
{
struct Material : Object
{
    // The main colour property.
    Color get_color();
    void set_color(Color value);
    // The name is turned into the engine's property id first.
    Color GetColor(OrvaneString* name);
    void SetColor(OrvaneString* name, Color value);
    Color GetColorImpl(int32_t name);
    void SetColorImpl(int32_t name, Color value);
};

struct Shader : Object
{
    static int32_t PropertyToID(OrvaneString* name);
};
}
