/*
 * Gathers the ids of an object and of what it reaches through strong references; a RemapPPtr pass
 * over each found object calls back into the functor.
 */
#include "Runtime/SerializedData/Remapping/IDCollectorFunctor.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/SerializedData/Remapping/RemapPPtr.h"

InstanceID IDCollectorFunctor::GenerateInstanceID(InstanceID id, int32_t metaFlags)
{
    if ((metaFlags & kTransferMetaFlagStrongPPtr) == 0 || id == 0)
        return id;
    Object* object = Object::IDToPointer(id);
    // An id already in the set ends the walk here, so reference cycles terminate.
    if (object == nullptr || !m_IDs->insert(id))
        return id;
    RemapPPtr transfer(0, false, *this);
    object->VirtualRedirectTransfer(transfer);
    return id;
}

void CollectReferencedObjects(Object* object, InstanceIDSet& ids)
{
    if (object == nullptr)
        return;
    IDCollectorFunctor collector(ids);
    collector.GenerateInstanceID(object->GetInstanceID(), kTransferMetaFlagStrongPPtr);
}
