#include "Platform/ManagedRuntime/ClassLibrary/Reflection/AttributeUsageAttribute.h"

ORVANE_CLASS(System::AttributeUsageAttribute, "System", "AttributeUsageAttribute", "mscorlib.dll", System::Attribute) {}
