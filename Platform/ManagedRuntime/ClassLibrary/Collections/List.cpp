/*
 * Registers the open List`1 definition and its instances for int32_t, string and object. Each goes
 * through DescribeList, so they share one set of fields and methods, and each instance names the
 * definition it was inflated from.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

using System::Collections::Generic::DescribeList;
using System::Collections::Generic::List;

// The placeholder for the first type argument, which the open definitions of HashSet`1, Queue`1
// and KeyValuePair`2 use too.
ORVANE_CLASS(OrvaneGenericParameter<0>, "", "T", "mscorlib.dll", System::Object) {}

ORVANE_CLASS(List<OrvaneGenericParameter<0>>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    builder.GenericDefinition();
    DescribeList<OrvaneGenericParameter<0>>(builder);
}

ORVANE_CLASS(List<int32_t>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<OrvaneGenericParameter<0>>, int32_t);
    DescribeList<int32_t>(builder);
}

ORVANE_CLASS(List<OrvaneString*>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<OrvaneGenericParameter<0>>, OrvaneString*);
    DescribeList<OrvaneString*>(builder);
}

ORVANE_CLASS(List<OrvaneObject*>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<OrvaneGenericParameter<0>>, OrvaneObject*);
    DescribeList<OrvaneObject*>(builder);
}
