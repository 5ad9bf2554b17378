/*
 * Serializes a named text, the base class's data first and the text after it, and registers the
 * type as a concrete class.
 */
#include "Runtime/Scripting/TextAsset.h"

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord TextAsset::s_TypeRecord {};

TextAsset::TextAsset(MemLabelId label)
    : NamedObject(label)
    , m_Script(kMemString)
{
}

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The text holds no references.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Script, "m_Script", 1);
    // The padding follows the text's bytes: a text of 5 bytes takes 8, so the next value starts on
    // a multiple of 4.
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(TextAsset)

void RegisterTextAssetType()
{
    RegisterObjectClass<TextAsset>({ "TextAsset", "", "Core", 49, kConcreteClass });
}
