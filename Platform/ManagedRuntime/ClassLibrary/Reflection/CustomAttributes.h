#pragma once
// Custom attributes as objects: what GetCustomAttributes answers for a class, field or method.
// An attribute attached with ORVANE_ATTRIBUTE is made with its parameterless constructor; one
// that carries data is attached with a _WITH form, whose initializer fills the new attribute as
// its constructor arguments would:
//
//   ORVANE_ATTRIBUTE_WITH(VorelEngine::DefaultExecutionOrder,
//       [](OrvaneObject* attribute) { static_cast<VorelEngine::DefaultExecutionOrder*>(attribute)->m_Order = -100; });
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

using OrvaneAttributeInitializer = void (*)(OrvaneObject* attribute);

// Records the data of the next attribute of `attributeClass` on the owner (a class, or a field or
// method of it by name); called while the owner's class is described.
void OrvaneRegisterAttributeData(const OrvaneClass* owner, const char* memberName, OrvaneClass* attributeClass, OrvaneAttributeInitializer initializer);

namespace System
{
struct Type;
}

namespace System::Reflection
{
// The attribute class an attribute query by type asks for; ArgumentNullException for null.
OrvaneClass* CustomAttributes_FilterOf(Type* attributeType);
// New attribute objects for the attribute classes attached to a class, field or method, keeping
// those assignable to `filter` (null keeps all); inherited ones of base classes follow the
// class's own when `inherit` is set. The array's element class is `filter`, else System.Object.
OrvaneArrayOf<OrvaneObject*>* CustomAttributes_OfClass(OrvaneClass* klass, OrvaneClass* filter, bool inherit);
OrvaneArrayOf<OrvaneObject*>* CustomAttributes_OfField(const OrvaneField* field, OrvaneClass* filter);
OrvaneArrayOf<OrvaneObject*>* CustomAttributes_OfMethod(const OrvaneMethod* method, OrvaneClass* filter);
}

#define ORVANE_ATTRIBUTE_WITH(AttributeType, Initializer)                                                              \
    do                                                                                                                \
    {                                                                                                                 \
        ORVANE_ATTRIBUTE(AttributeType);                                                                              \
        OrvaneRegisterAttributeData(OrvaneClassOf<ORVANE_SELF>(), nullptr, OrvaneClassOf<AttributeType>(), Initializer); \
    } while (false)
#define ORVANE_FIELD_ATTRIBUTE_WITH(Member, AttributeType, Initializer)                                               \
    do                                                                                                                \
    {                                                                                                                 \
        ORVANE_FIELD_ATTRIBUTE(Member, AttributeType);                                                                \
        OrvaneRegisterAttributeData(OrvaneClassOf<ORVANE_SELF>(), #Member, OrvaneClassOf<AttributeType>(), Initializer); \
    } while (false)
#define ORVANE_METHOD_ATTRIBUTE_WITH(Name, AttributeType, Initializer)                                                \
    do                                                                                                                \
    {                                                                                                                 \
        ORVANE_METHOD_ATTRIBUTE(Name, AttributeType);                                                                 \
        OrvaneRegisterAttributeData(OrvaneClassOf<ORVANE_SELF>(), Name, OrvaneClassOf<AttributeType>(), Initializer); \
    } while (false)
