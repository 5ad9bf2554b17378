#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord NamedObject::s_TypeRecord {};

void NamedObject::SetName(const char* name)
{
    if (name != nullptr && std::strcmp(name, m_Name.c_str()) == 0)
        return;
    m_Name.Set(name, GetMemoryLabel());
}

void RegisterNamedObjectType()
{
    RegisterObjectClass<NamedObject>({ "NamedObject", "", "Core", 130, kAbstractClass });
}
