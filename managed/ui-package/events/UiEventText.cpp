/*
 * Turns engine objects, vectors and managed strings into UTF-8 text for debugging output.
 */
#include "managed/ui-package/events/UiEventText.h"

#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine::UI
{
std::string UiEventText::NameOf(Object* object)
{
    // Also catches a destroyed object, whose pointer is not null, before its name is read.
    if (!Object::op_Implicit(object))
        return "Null";
    return OrvaneStringToUTF8(object->get_name());
}

std::string UiEventText::Of(Vector2 value) { return OrvaneStringToUTF8(value.ToString()); }
std::string UiEventText::Of(Vector3 value) { return OrvaneStringToUTF8(value.ToString()); }
std::string UiEventText::Of(OrvaneString* text) { return text != nullptr ? OrvaneStringToUTF8(text) : std::string(); }
}
