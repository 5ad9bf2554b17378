#pragma once
// The animator trigger a selectable sets for each of its four looks.
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine::UI
{
struct UiAnimationTriggers : OrvaneObject
{
    OrvaneString* m_IdleTrigger;        // normal look
    OrvaneString* m_HoverTrigger;       // highlighted look
    OrvaneString* m_PressTrigger;       // pressed look
    OrvaneString* m_DisabledTrigger;    // disabled look

    // Each trigger starts as the name of its look.
    void ctor();

    OrvaneString* get_IdleTrigger() { return m_IdleTrigger; }
    void set_IdleTrigger(OrvaneString* value) { m_IdleTrigger = value; }
    OrvaneString* get_HoverTrigger() { return m_HoverTrigger; }
    void set_HoverTrigger(OrvaneString* value) { m_HoverTrigger = value; }
    OrvaneString* get_PressTrigger() { return m_PressTrigger; }
    void set_PressTrigger(OrvaneString* value) { m_PressTrigger = value; }
    OrvaneString* get_DisabledTrigger() { return m_DisabledTrigger; }
    void set_DisabledTrigger(OrvaneString* value) { m_DisabledTrigger = value; }
};
}
