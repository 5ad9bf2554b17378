/*
 * Gives serialization tests a small engine object that can be written, read, remapped and
 * described as a type tree. The VirtualRedirectTransfer overloads hand it to the serializer's
 * TransferRoot under the registered class name, while the field list stands once, in the Transfer
 * template. Produce depends on the shared type record, so registration, passed to s_Registration,
 * has to come first.
 */
#pragma once

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"
#include "Runtime/SerializedData/Streams/BinaryStreamWrite.h"
#include "Runtime/SerializedData/Streams/ConvertingBinaryRead.h"
#include "Runtime/SerializedData/Remapping/RemapPPtr.h"
#include "Runtime/SerializedData/TypeTrees/TypeTreeBuild.h"
#include "Runtime/Testing/Objects/TestTypeRegistration.h"

// A small persistent class for serialized-file tests. Its id fits the 16-bit class ids of old
// formats. s_WithExtraField switches its layout, so a file written with one layout can be read
// with the other.
class SerializedTestObject : public Object
{
public:
    enum : int32_t { kPersistentTypeID = 31001 };

    explicit SerializedTestObject(MemLabelId label) : Object(label), m_Items(kMemSerialization) {}

    inline static TypeRecord s_TypeRecord {};
    inline static bool s_WithExtraField = false;

    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }
    // The label is given twice: once for the allocation, once for the constructor.
    static Object* Create(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<SerializedTestObject>(label, label); }

    static void RegisterType()
    {
        RegisterTestType(&s_TypeRecord, "SerializedTestObject", kPersistentTypeID, &Object::s_TypeRecord, Create);
        // RegisterTestType takes no size, so the record gets it here, after the call.
        s_TypeRecord.size = sizeof(SerializedTestObject);
    }
    inline static const TestTypesAtStartUp s_Registration { RegisterType };

    static SerializedTestObject* Produce()
    {
        return static_cast<SerializedTestObject*>(Object::Produce(&s_TypeRecord, &s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The call order is the field order of the binary data, which a plain binary read must
        // match.
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_Label, "m_Label");
        transfer.Transfer(m_Items, "m_Items");
        // Read on each pass and shared by all instances: keep it unchanged while writing bytes and
        // building their tree. If it is turned on only for the read, the stored data has no
        // m_Extra.
        if (s_WithExtraField)
            transfer.Transfer(m_Extra, "m_Extra");
    }

    void VirtualRedirectTransfer(BinaryStreamWrite& transfer) override { transfer.TransferRoot(*this, s_TypeRecord.className); }
    void VirtualRedirectTransfer(BinaryStreamRead& transfer) override { transfer.TransferRoot(*this, s_TypeRecord.className); }
    void VirtualRedirectTransfer(RemapPPtr& transfer) override { transfer.TransferRoot(*this, s_TypeRecord.className); }
    void VirtualRedirectTransfer(TypeTreeBuild& transfer) override { transfer.TransferRoot(*this, s_TypeRecord.className); }
    void VirtualRedirectTransfer(ConvertingBinaryRead& transfer) override { transfer.TransferRoot(*this, s_TypeRecord.className); }

    // Leaves m_Extra out, so objects from either layout can match; a test of that field must check
    // it separately. Floats compare exactly.
    bool SameValues(const SerializedTestObject& other) const
    {
        if (m_Value != other.m_Value || m_Scale != other.m_Scale || !(m_Label == other.m_Label) || m_Items.size() != other.m_Items.size())
            return false;
        for (size_t i = 0; i < m_Items.size(); ++i)
        {
            if (m_Items[i] != other.m_Items[i])
                return false;
        }
        return true;
    }

    int32_t m_Value = 0;
    float m_Scale = 1.0f;
    core::string m_Label;
    dynamic_array<int32_t> m_Items;
    int32_t m_Extra = 0;
};
