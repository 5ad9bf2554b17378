#pragma once
// Pieces of the debugging texts of the event records and the event system.
#include <string>

struct OrvaneString;

namespace VorelEngine
{
struct Object;
struct Vector2;
struct Vector3;
}

namespace VorelEngine::UI
{
struct UiEventText
{
    // The object's name, or "Null" for a null or destroyed object.
    static std::string NameOf(Object* object);
    static std::string Of(Vector2 value);
    static std::string Of(Vector3 value);
    static std::string Of(bool value) { return value ? "True" : "False"; }
    static std::string Of(OrvaneString* text);
};
}
