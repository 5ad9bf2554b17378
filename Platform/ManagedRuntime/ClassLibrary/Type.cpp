#include "Platform/ManagedRuntime/ClassLibrary/Type.h"

#include <mutex>
#include <unordered_map>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"

namespace
{
std::mutex s_TypeObjectsMutex;
// Type objects of by-reference descriptors, kept by strong handles (by-value ones live in their class).
std::unordered_map<const OrvaneType*, uint32_t> s_ByReferenceTypeObjects;

OrvaneString* Type_ToString(System::Type* self) { return self->get_FullName(); }
}

namespace System
{
OrvaneString* Type::get_FullName()
{
    return OrvaneNewString((OrvaneClassFullName(_impl->klass) + (_impl->byReference ? "&" : "")).c_str());
}

OrvaneString* Type::get_Name() { return OrvaneNewString(_impl->klass->name); }

Type* Type_GetTypeObject(const OrvaneType* type)
{
    {
        std::lock_guard<std::mutex> lock(s_TypeObjectsMutex);
        if (!type->byReference && type->klass->typeObject != nullptr)
            return static_cast<Type*>(type->klass->typeObject);
        auto found = s_ByReferenceTypeObjects.find(type);
        if (found != s_ByReferenceTypeObjects.end())
            return static_cast<Type*>(orvane_gchandle_get_target(found->second));
    }
    Type* made = OrvaneNew<Type>();
    made->_impl = type;
    std::lock_guard<std::mutex> lock(s_TypeObjectsMutex);
    if (!type->byReference)
    {
        // Another thread may have won; its object stays the one.
        if (type->klass->typeObject == nullptr)
            type->klass->typeObject = made;
        return static_cast<Type*>(type->klass->typeObject);
    }
    auto inserted = s_ByReferenceTypeObjects.emplace(type, 0u);
    if (inserted.second)
        inserted.first->second = orvane_gchandle_new(made, false);
    return static_cast<Type*>(orvane_gchandle_get_target(inserted.first->second));
}
}

ORVANE_CLASS(System::Type, "System", "Type", "mscorlib.dll", System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_METHOD("get_FullName", &System::Type::get_FullName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Name", &System::Type::get_Name, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ToString", &Type_ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
}
