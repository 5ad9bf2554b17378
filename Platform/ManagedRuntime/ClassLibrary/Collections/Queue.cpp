/*
 * Registers the open Queue`1 definition and its object instance under one name; DescribeQueue
 * fills both with the same fields and methods, and the instance names the definition it was
 * inflated from.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Collections/Queue.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

using System::Collections::Generic::Queue;

ORVANE_CLASS(Queue<OrvaneGenericParameter<0>>, "System.Collections.Generic", "Queue`1", "mscorlib.dll", System::Object)
{
    builder.GenericDefinition();
    System::Collections::Generic::DescribeQueue<OrvaneGenericParameter<0>>(builder);
}

ORVANE_CLASS(Queue<OrvaneObject*>, "System.Collections.Generic", "Queue`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(Queue<OrvaneGenericParameter<0>>, OrvaneObject*);
    System::Collections::Generic::DescribeQueue<OrvaneObject*>(builder);
}
