#include "Runtime/Misc/Resources/PreloadData.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord PreloadData::s_TypeRecord {};

PreloadData::PreloadData(MemLabelId label)
    : NamedObject(label)
    , m_Assets(label)
    , m_Dependencies(label)
{
}

template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);

    // The ids travel as persistent pointers, converted to and from file references and remapped
    // like any other reference.
    dynamic_array<PPtr<Object> > assets(kMemTempAlloc);
    assets.resize_uninitialized(m_Assets.size());
    for (size_t i = 0; i < m_Assets.size(); ++i)
        assets[i].SetInstanceID(m_Assets[i]);
    transfer.Transfer(assets, "m_Assets");
    transfer.Align();
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
    {
        m_Assets.resize_uninitialized(assets.size());
        for (size_t i = 0; i < assets.size(); ++i)
            m_Assets[i] = assets[i].GetInstanceID();
    }
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;

    // A plain read replaces the list whole; a converting read keeps it when it is not stored.
    if constexpr (TransferFunction::IsReading() && !TransferFunction::IsConvertingRead())
        m_Dependencies.clear_dealloc();
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Align();
    transfer.Transfer(m_ExplicitDataLayout, "m_ExplicitDataLayout");
}

IMPLEMENT_OBJECT_SERIALIZE(PreloadData)

void RegisterPreloadDataType()
{
    RegisterObjectClass<PreloadData>({ "PreloadData", "", "Core", 150, kConcreteClass }, {}, kNoVisitClassAttributes);
}
