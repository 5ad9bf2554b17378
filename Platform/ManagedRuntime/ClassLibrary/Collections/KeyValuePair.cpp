/*
 * Registers the open KeyValuePair`2 definition and two instances, string to object and string to
 * string, as value types described by the same template. The aliases keep the comma of a template
 * argument list out of the macro calls, where it would split one argument into two.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Collections/KeyValuePair.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

namespace System::Collections::Generic
{
using GenericPair = KeyValuePair<OrvaneGenericParameter<0>, OrvaneGenericParameter<1>>;
using StringObjectPair = KeyValuePair<OrvaneString*, OrvaneObject*>;
using StringStringPair = KeyValuePair<OrvaneString*, OrvaneString*>;
}

// The placeholder for the second type argument; it registers no members.
ORVANE_CLASS(OrvaneGenericParameter<1>, "", "TValue", "mscorlib.dll", System::Object) {}

ORVANE_CLASS(System::Collections::Generic::GenericPair, "System.Collections.Generic", "KeyValuePair`2", "mscorlib.dll", System::ValueType)
{
    builder.GenericDefinition();
    System::Collections::Generic::DescribeKeyValuePair<OrvaneGenericParameter<0>, OrvaneGenericParameter<1>>(builder);
}

ORVANE_CLASS(System::Collections::Generic::StringObjectPair, "System.Collections.Generic", "KeyValuePair`2", "mscorlib.dll", System::ValueType)
{
    // The arguments stand in the order of the parameters, key then value.
    ORVANE_INFLATED_FROM(System::Collections::Generic::GenericPair, OrvaneString*, OrvaneObject*);
    System::Collections::Generic::DescribeKeyValuePair<OrvaneString*, OrvaneObject*>(builder);
}

ORVANE_CLASS(System::Collections::Generic::StringStringPair, "System.Collections.Generic", "KeyValuePair`2", "mscorlib.dll", System::ValueType)
{
    ORVANE_INFLATED_FROM(System::Collections::Generic::GenericPair, OrvaneString*, OrvaneString*);
    System::Collections::Generic::DescribeKeyValuePair<OrvaneString*, OrvaneString*>(builder);
}
