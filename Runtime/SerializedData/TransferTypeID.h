#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/SerializedData/Streams/ConvertingBinaryRead.h"

// A class reference as stored: the class's persistent id in a 4-byte leaf typed "Type*".
template<class TransferFunction>
void TransferTypeID(TransferFunction& transfer, int32_t& id, const char* name)
{
    if constexpr (TransferFunction::IsTypeTreeBuild())
    {
        transfer.BeginTransfer(name, "Type*", &id, 0);
        transfer.CurrentNode().m_ByteSize = sizeof(id);
        transfer.EndTransfer();
    }
    else if constexpr (TransferFunction::IsConvertingRead())
    {
        ConversionFunction converter = nullptr;
        const int32_t result = transfer.BeginTransfer(name, "Type*", &converter);
        if (result == kConvertingFieldAbsent)
            return;
        if (result != kConvertingFieldOtherType)
            transfer.ReadStoredValue(id);
        else if (converter != nullptr)
        {
            // Conversions to "Type*" write a type record pointer, never into the 4-byte id.
            const TypeRecord* type = nullptr;
            converter(&type, transfer);
            id = type != nullptr ? type->persistentTypeID : -1;
        }
        transfer.EndTransfer();
    }
    else
    {
        transfer.Transfer(id, name);
    }
}
