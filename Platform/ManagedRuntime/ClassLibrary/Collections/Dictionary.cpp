#include "Platform/ManagedRuntime/ClassLibrary/Collections/Dictionary.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

namespace System::Collections::Generic
{
using GenericDictionary = Dictionary<OrvaneGenericParameter<0>, OrvaneGenericParameter<1>>;
using StringObjectDictionary = Dictionary<OrvaneString*, OrvaneObject*>;
using StringStringDictionary = Dictionary<OrvaneString*, OrvaneString*>;
using IntObjectDictionary = Dictionary<int32_t, OrvaneObject*>;
using ObjectIntDictionary = Dictionary<OrvaneObject*, int32_t>;
using ObjectObjectDictionary = Dictionary<OrvaneObject*, OrvaneObject*>;
}

using namespace System::Collections::Generic;

ORVANE_CLASS(GenericDictionary, "System.Collections.Generic", "Dictionary`2", "mscorlib.dll", System::Object)
{
    builder.GenericDefinition();
    DescribeDictionary<OrvaneGenericParameter<0>, OrvaneGenericParameter<1>>(builder);
}

ORVANE_CLASS(StringObjectDictionary, "System.Collections.Generic", "Dictionary`2", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(GenericDictionary, OrvaneString*, OrvaneObject*);
    DescribeDictionary<OrvaneString*, OrvaneObject*>(builder);
}

ORVANE_CLASS(StringStringDictionary, "System.Collections.Generic", "Dictionary`2", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(GenericDictionary, OrvaneString*, OrvaneString*);
    DescribeDictionary<OrvaneString*, OrvaneString*>(builder);
}

ORVANE_CLASS(IntObjectDictionary, "System.Collections.Generic", "Dictionary`2", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(GenericDictionary, int32_t, OrvaneObject*);
    DescribeDictionary<int32_t, OrvaneObject*>(builder);
}

ORVANE_CLASS(ObjectIntDictionary, "System.Collections.Generic", "Dictionary`2", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(GenericDictionary, OrvaneObject*, int32_t);
    DescribeDictionary<OrvaneObject*, int32_t>(builder);
}

// Also the storage of System.Collections.Hashtable.
ORVANE_CLASS(ObjectObjectDictionary, "System.Collections.Generic", "Dictionary`2", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(GenericDictionary, OrvaneObject*, OrvaneObject*);
    DescribeDictionary<OrvaneObject*, OrvaneObject*>(builder);
}
