#include "Runtime/SerializedData/Remapping/RemapPPtr.h"

RemapPPtr::RemapPPtr(TransferFlags flags, bool writeBack, GenerateIDFunctor& functor)
    : TransferBase(flags), m_Functor(&functor), m_MetaFlagStack(kMemSerialization), m_MetaFlags(0), m_WriteBack(writeBack ? 1 : 0)
{
    m_MetaFlagStack.push_back(0);
}

void RemapPPtr::PushMetaFlag(int32_t flags)
{
    m_MetaFlags |= flags;
    m_MetaFlagStack.push_back(m_MetaFlags);
}

void RemapPPtr::PopMetaFlag()
{
    // The bottom entry stays, so an unbalanced pop cannot empty the stack.
    if (m_MetaFlagStack.size() > 1)
        m_MetaFlagStack.pop_back();
    m_MetaFlags = m_MetaFlagStack.back();
}
