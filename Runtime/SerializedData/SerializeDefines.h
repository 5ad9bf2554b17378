#pragma once

// Gives an engine class its five serializer entries. In the class body:
//     DECLARE_OBJECT_SERIALIZE()
// declares the entries and the Transfer template; in the class's .cpp, after the template's
// definition and with the serializer headers included (SerializeImplementation.h):
//     IMPLEMENT_OBJECT_SERIALIZE(ClassName)
// defines the entries, each wrapping the template in the root field "Base" typed with the
// class's registered name, and instantiates the template for subclasses.
#define DECLARE_OBJECT_SERIALIZE() \
public: \
    void VirtualRedirectTransfer(BinaryStreamWrite& transfer) override; \
    void VirtualRedirectTransfer(BinaryStreamRead& transfer) override; \
    void VirtualRedirectTransfer(RemapPPtr& transfer) override; \
    void VirtualRedirectTransfer(TypeTreeBuild& transfer) override; \
    void VirtualRedirectTransfer(ConvertingBinaryRead& transfer) override; \
    template<class TransferFunction> \
    void Transfer(TransferFunction& transfer);

#define IMPLEMENT_OBJECT_SERIALIZE_ONE(ClassName, Serializer) \
    void ClassName::VirtualRedirectTransfer(Serializer& transfer) { transfer.TransferRoot(*this, ClassName::s_TypeRecord.className); } \
    template void ClassName::Transfer<Serializer>(Serializer & transfer);

#define IMPLEMENT_OBJECT_SERIALIZE(ClassName) \
    IMPLEMENT_OBJECT_SERIALIZE_ONE(ClassName, BinaryStreamWrite) \
    IMPLEMENT_OBJECT_SERIALIZE_ONE(ClassName, BinaryStreamRead) \
    IMPLEMENT_OBJECT_SERIALIZE_ONE(ClassName, RemapPPtr) \
    IMPLEMENT_OBJECT_SERIALIZE_ONE(ClassName, TypeTreeBuild) \
    IMPLEMENT_OBJECT_SERIALIZE_ONE(ClassName, ConvertingBinaryRead)
