#pragma once

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/SerializedData/PersistentManager.h"

// A new object of T, reset to its defaults, bound to the local id of the file of path, so that
// references to it from that file are written as local ones; null when it cannot be made.
template<class T>
T* ProduceStored(const std::string& path, int64_t localID)
{
    const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), localID);
    T* object = static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, id, kMemBaseObject, kCreateObjectDefault));
    if (object != nullptr)
        object->Reset();
    return object;
}
