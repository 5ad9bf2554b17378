/*
 * Registers the open HashSet`1 definition and its object instance under one name; DescribeHashSet
 * fills both, and the instance names the definition it was inflated from.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Collections/HashSet.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

using System::Collections::Generic::HashSet;

ORVANE_CLASS(HashSet<OrvaneGenericParameter<0>>, "System.Collections.Generic", "HashSet`1", "mscorlib.dll", System::Object)
{
    builder.GenericDefinition();
    System::Collections::Generic::DescribeHashSet<OrvaneGenericParameter<0>>(builder);
}

ORVANE_CLASS(HashSet<OrvaneObject*>, "System.Collections.Generic", "HashSet`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(HashSet<OrvaneGenericParameter<0>>, OrvaneObject*);
    System::Collections::Generic::DescribeHashSet<OrvaneObject*>(builder);
}
