#pragma once
// One option of a dropdown (a label, an icon, either may be null) and the stored list of them.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace VorelEngine
{
struct Sprite;
}

namespace VorelEngine::UI
{
struct UiDropdownOption : OrvaneObject
{
    OrvaneString* m_Label;  // stored; may be null
    Sprite* m_Icon;         // stored; may be null

    void ctor() {}
    void ctor(OrvaneString* label) { m_Label = label; }
    void ctor(Sprite* icon) { m_Icon = icon; }
    void ctor(OrvaneString* label, Sprite* icon)
    {
        m_Label = label;
        m_Icon = icon;
    }
    static UiDropdownOption* New(OrvaneString* label, Sprite* icon);

    OrvaneString* get_text() { return m_Label; }
    void set_text(OrvaneString* value) { m_Label = value; }
    Sprite* get_image() { return m_Icon; }
    void set_image(Sprite* value) { m_Icon = value; }
};

struct UiDropdownOptionList : OrvaneObject
{
    using Entries = System::Collections::Generic::List<UiDropdownOption*>;

    Entries* m_Entries;     // stored; never null after construction

    void ctor();
    Entries* get_options() { return m_Entries; }
    void set_options(Entries* value) { m_Entries = value; }
};
}
