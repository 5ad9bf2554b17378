/*
 * Creates dropdown options and the list that holds them, and describes both classes, plus the
 * concrete list type they need, to the managed runtime. An option list makes its inner entries
 * list in its constructor, so options can be added to it straight away.
 */
#include "managed/ui-package/widgets/dropdown/UiDropdownOption.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/sprites/Sprite.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"

namespace VorelEngine::UI
{
// Allocation and construction are separate steps in this runtime: OrvaneNew makes the object and
// the ctor call fills in its label and icon.
UiDropdownOption* UiDropdownOption::New(OrvaneString* label, Sprite* icon)
{
    UiDropdownOption* option = OrvaneNew<UiDropdownOption>();
    option->ctor(label, icon);
    return option;
}

// Needs its own ctor call on the inner list too, since OrvaneNew alone does not run it.
void UiDropdownOptionList::ctor()
{
    m_Entries = OrvaneNew<Entries>();
    m_Entries->ctor();
}
}

using VorelEngine::UI::UiDropdownOption;
using VorelEngine::UI::UiDropdownOptionList;
using System::Collections::Generic::DescribeList;
using System::Collections::Generic::List;

// Each concrete element type needs its own registration. This one ties the list of options to the
// generic List definition and has DescribeList add the members.
ORVANE_CLASS(List<UiDropdownOption*>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<OrvaneGenericParameter<0>>, UiDropdownOption*);
    DescribeList<UiDropdownOption*>(builder);
}

ORVANE_CLASS(UiDropdownOption, "VorelEngine.UI", "UiDropdownOption", kUiModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(m_Label, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Icon, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<UiDropdownOption>(), "UiDropdownOption");
    // Four overloads share the name ctor, so each cast picks one by its signature; without it the
    // address would be ambiguous.
    ORVANE_METHOD(".ctor", static_cast<void (UiDropdownOption::*)()>(&UiDropdownOption::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (UiDropdownOption::*)(OrvaneString*)>(&UiDropdownOption::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (UiDropdownOption::*)(VorelEngine::Sprite*)>(&UiDropdownOption::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (UiDropdownOption::*)(OrvaneString*, VorelEngine::Sprite*)>(&UiDropdownOption::ctor), kOrvaneInstance,
        kOrvaneNotVirtual);
    ORVANE_METHOD("get_text", &UiDropdownOption::get_text, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_text", &UiDropdownOption::set_text, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_image", &UiDropdownOption::get_image, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_image", &UiDropdownOption::set_image, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(UiDropdownOptionList, "VorelEngine.UI", "UiDropdownOptionList", kUiModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    // Serializable along with the options themselves, so a component that stores this list can
    // keep its entries.
    ORVANE_FIELD(m_Entries, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<UiDropdownOptionList>(), "UiDropdownOptionList");
    ORVANE_METHOD(".ctor", &UiDropdownOptionList::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_options", &UiDropdownOptionList::get_options, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_options", &UiDropdownOptionList::set_options, kOrvaneInstance, kOrvaneNotVirtual);
}
