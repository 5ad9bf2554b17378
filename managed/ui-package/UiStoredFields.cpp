#include "managed/ui-package/UiStoredFields.h"

#include <array>
#include <cstring>
#include <utility>

#include "Platform/ManagedRuntime/ClassLibrary/Reflection/CustomAttributes.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/core/attributes/ScriptAttributes.h"
#include "managed/ui-package/UiStoredFieldTable.h"

namespace
{
using VorelEngine::Serialization::FormerlySerializedAsAttribute;

constexpr size_t kOlderSlots = std::size(UiStoredField {}.older);

// An attribute's data is filled by a plain function, so each (entry, slot) gets its own.
template<size_t Entry, size_t Slot>
void FillOlderName(OrvaneObject* attribute)
{
    static_cast<FormerlySerializedAsAttribute*>(attribute)->oldName = OrvaneNewString(kUiStoredFields[Entry].older[Slot]);
}

template<size_t Entry>
constexpr std::array<OrvaneAttributeInitializer, kOlderSlots> OlderNameFillers()
{
    return { &FillOlderName<Entry, 0>, &FillOlderName<Entry, 1>, &FillOlderName<Entry, 2> };
}

template<size_t... Entries>
constexpr auto MakeFillers(std::index_sequence<Entries...>)
{
    return std::array<std::array<OrvaneAttributeInitializer, kOlderSlots>, sizeof...(Entries)> { OlderNameFillers<Entries>()... };
}

constexpr auto kOlderNameFillers = MakeFillers(std::make_index_sequence<std::size(kUiStoredFields)>());
static_assert(kOlderSlots == 3);
}

void DescribeUiStoredFields(OrvaneClassBuilder& builder, const OrvaneClass* klass, const char* owner)
{
    for (size_t entry = 0; entry < std::size(kUiStoredFields); ++entry)
    {
        const UiStoredField& field = kUiStoredFields[entry];
        if (std::strcmp(field.owner, owner) != 0)
            continue;
        builder.FieldAttribute(field.name, OrvaneClassOf<VorelEngine::SerializeField>());
        for (size_t slot = 0; slot < kOlderSlots && field.older[slot] != nullptr; ++slot)
        {
            builder.FieldAttribute(field.name, OrvaneClassOf<FormerlySerializedAsAttribute>());
            OrvaneRegisterAttributeData(klass, field.name, OrvaneClassOf<FormerlySerializedAsAttribute>(), kOlderNameFillers[entry][slot]);
        }
    }
}
