/*
 * Registers Hashtable, its fields and its methods with the runtime. The C++ struct derives from
 * Dictionary, but the registered base is System::Object, so the inherited index, values and
 * version are described here as fields of the class itself.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Collections/Hashtable.h"

#include "Platform/ManagedRuntime/ClassLibrary/Collections/IDictionary.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

using System::Collections::Hashtable;

ORVANE_CLASS(Hashtable, "System.Collections", "Hashtable", "mscorlib.dll", System::Object)
{
    // IDictionary registers no methods, so there are no slots to fill for it.
    ORVANE_INTERFACE(System::Collections::IDictionary);
    OrvaneDescribeHashIndex<OrvaneObject*>(builder, offsetof(Hashtable, _index));
    ORVANE_FIELD_OF(Hashtable, _values, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Hashtable, _version, kOrvaneFieldPrivate);
    // The casts choose between the two ctor overloads, whose address alone would be ambiguous.
    ORVANE_METHOD(".ctor", static_cast<void (Hashtable::*)()>(&Hashtable::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (Hashtable::*)(int32_t)>(&Hashtable::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Count", &Hashtable::get_Count, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Item", &Hashtable::get_Item, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Item", &Hashtable::set_Item, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Add", &Hashtable::Add, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Contains", &Hashtable::Contains, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ContainsKey", &Hashtable::ContainsKey, kOrvaneInstance, kOrvaneNotVirtual);
    // Takes the Remove that Hashtable itself declares, which returns nothing and hides the one in
    // Dictionary.
    ORVANE_METHOD("Remove", static_cast<void (Hashtable::*)(OrvaneObject*)>(&Hashtable::Remove), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Clear", &Hashtable::Clear, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Clone", &Hashtable::Clone, kOrvaneInstance, kOrvaneNotVirtual);
}
