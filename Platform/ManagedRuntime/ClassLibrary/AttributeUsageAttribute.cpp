#include "Platform/ManagedRuntime/ClassLibrary/AttributeUsageAttribute.h"

ORVANE_CLASS(System::AttributeUsageAttribute, "System", "AttributeUsageAttribute", "mscorlib.dll", System::Attribute) {}
