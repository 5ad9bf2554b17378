#include "Platform/ManagedRuntime/ClassLibrary/Collections/Stack.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

using System::Collections::Generic::Stack;

ORVANE_CLASS(Stack<OrvaneGenericParameter<0>>, "System.Collections.Generic", "Stack`1", "mscorlib.dll", System::Object)
{
    builder.GenericDefinition();
    System::Collections::Generic::DescribeStack<OrvaneGenericParameter<0>>(builder);
}

ORVANE_CLASS(Stack<OrvaneObject*>, "System.Collections.Generic", "Stack`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(Stack<OrvaneGenericParameter<0>>, OrvaneObject*);
    System::Collections::Generic::DescribeStack<OrvaneObject*>(builder);
}
