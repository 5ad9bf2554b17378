/*
 * Builds properties out of accessor methods. FindProperties takes the methods that a type look-up
 * accepts and joins get_X and set_X into one PropertyInfo, which keeps the name and the two method
 * records. Reading and writing pick an accessor, wrap it in a MethodInfo and call its Invoke, so
 * target checks, overrides and exception wrapping come from there. The last block registers the
 * class and its members.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/PropertyInfo.h"

#include <cstring>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/MethodInfo.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"

namespace
{
using namespace System::Reflection;

// Both prefixes have this length, so get_Level plus 4 points at Level.
constexpr size_t kAccessorPrefixLength = 4;

PropertyInfo* Checked(PropertyInfo* self)
{
    if (self == nullptr)
        OrvaneRaiseNullReference();
    return self;
}

// The prefix match proves that four characters exist, which makes reading the fifth valid; the
// order of the two tests matters. A method named just get_ is refused, as its property would have
// no name.
bool IsAccessor(const OrvaneMethod* method, const char* prefix)
{
    return std::strncmp(method->name, prefix, kAccessorPrefixLength) == 0 && method->name[kAccessorPrefixLength] != '\0';
}

// Pairs the accessors among the methods the flags accept, in the order their names first appear.
std::vector<PropertyInfo*> FindProperties(System::Type* self, OrvaneString* name, BindingFlags flags)
{
    std::vector<PropertyInfo*> found;
    // Hidden base methods are already removed here and the class's own come first, so the pairing
    // below need not look at classes.
    OrvaneArrayOf<MethodInfo*>* methods = Type_GetMethodsFlags(self, flags);
    for (int32_t i = 0; i < methods->Length(); ++i)
    {
        const OrvaneMethod* method = methods->Elements()[i]->_method;
        const bool isGetter = IsAccessor(method, "get_");
        // A setter takes the value last, so it has at least one parameter.
        if (!isGetter && !(IsAccessor(method, "set_") && method->parameterCount > 0))
            continue;
        // Points into the method record's own name; no copy is made.
        const char* propertyName = method->name + kAccessorPrefixLength;
        if (name != nullptr && !BindingFlags_NameMatches(flags, propertyName, name))
            continue;
        PropertyInfo* property = nullptr;
        // Pairing respects case even under IgnoreCase, so Level and LEVEL remain two properties,
        // and a look-up for level that ignores case finds both.
        for (PropertyInfo* earlier : found)
            property = property == nullptr && std::strcmp(earlier->_name, propertyName) == 0 ? earlier : property;
        if (property == nullptr)
        {
            property = OrvaneNew<PropertyInfo>();
            property->_name = propertyName;
            found.push_back(property);
        }
        const OrvaneMethod*& accessor = isGetter ? property->_getter : property->_setter;
        // The first accessor of each kind stays, which prefers the most derived one. Getter and
        // setter may come from different classes: if a derived class overrides only get_Level, its
        // getter is paired with the base's set_Level. Overloads of an indexer's getter also
        // collapse into the first.
        if (accessor == nullptr)
            accessor = method;
    }
    return found;
}

// Picks the accessor for a read or a write and raises when the property lacks it, for example with
// "Get Method not found for 'Secret'".
const OrvaneMethod* Accessor(PropertyInfo* self, bool getter)
{
    const OrvaneMethod* method = getter ? Checked(self)->_getter : self->_setter;
    if (method == nullptr)
    {
        const std::string message = std::string(getter ? "Get" : "Set") + " Method not found for '" + self->_name + "'";
        OrvaneRaiseArgument(message.c_str());
    }
    return method;
}
}

namespace System::Reflection
{
OrvaneString* PropertyInfo::get_Name() { return OrvaneNewString(Checked(this)->_name); }

Type* PropertyInfo::get_PropertyType()
{
    if (Checked(this)->_getter != nullptr)
        return Type_GetTypeObject(_getter->returnType);
    // FindProperties stores at least one accessor, so without a getter there is a setter, and it
    // has at least one parameter. The value comes last: for set_Item(int, string) this is
    // parameter 1, the string.
    return Type_GetTypeObject(_setter->parameters[_setter->parameterCount - 1]);
}

Type* PropertyInfo::get_DeclaringType()
{
    // When the accessors come from different classes, the getter's class is the one reported.
    const OrvaneMethod* accessor = Checked(this)->_getter != nullptr ? _getter : _setter;
    return Type_GetTypeObject(&accessor->klass->byValue);
}

OrvaneObject* PropertyInfo::GetValue(OrvaneObject* target) { return GetValueIndexed(target, nullptr); }

OrvaneObject* PropertyInfo::GetValueIndexed(OrvaneObject* target, OrvaneArrayOf<OrvaneObject*>* index)
{
    return MethodInfo_For(Accessor(this, true))->Invoke(target, index);
}

void PropertyInfo::SetValue(OrvaneObject* target, OrvaneObject* value) { SetValueIndexed(target, value, nullptr); }

void PropertyInfo::SetValueIndexed(OrvaneObject* target, OrvaneObject* value, OrvaneArrayOf<OrvaneObject*>* index)
{
    // Fetched first, so a read-only property raises before any array is built.
    const OrvaneMethod* setter = Accessor(this, false);
    const int32_t indexCount = index != nullptr ? index->Length() : 0;
    // The setter expects the index values followed by the new value: index [2] and value x become
    // [2, x], and without an index the array holds just the value.
    OrvaneArrayOf<OrvaneObject*>* arguments = OrvaneNewArrayOf<OrvaneObject*>(indexCount + 1);
    for (int32_t i = 0; i < indexCount; ++i)
        arguments->Elements()[i] = index->Elements()[i];
    arguments->Elements()[indexCount] = value;
    MethodInfo_For(setter)->Invoke(target, arguments);
}

PropertyInfo* Type_GetProperty(Type* self, OrvaneString* name) { return Type_GetPropertyFlags(self, name, kDefaultLookup); }

PropertyInfo* Type_GetPropertyFlags(Type* self, OrvaneString* name, BindingFlags flags)
{
    // A null name would match every property in FindProperties, so it is refused.
    if (name == nullptr)
        OrvaneRaiseArgumentNull("name");
    const std::vector<PropertyInfo*> found = FindProperties(self, name, flags);
    // Accessors with the same exact name have been merged, so several results can only be names
    // that differ in case, found under IgnoreCase.
    if (found.size() > 1)
        RaiseAmbiguousMatch();
    return found.empty() ? nullptr : found.front();
}

OrvaneArrayOf<PropertyInfo*>* Type_GetProperties(Type* self) { return Type_GetPropertiesFlags(self, kDefaultLookup); }

OrvaneArrayOf<PropertyInfo*>* Type_GetPropertiesFlags(Type* self, BindingFlags flags)
{
    const std::vector<PropertyInfo*> found = FindProperties(self, nullptr, flags);
    OrvaneArrayOf<PropertyInfo*>* properties = OrvaneNewArrayOf<PropertyInfo*>(static_cast<int64_t>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        properties->Elements()[i] = found[i];
    return properties;
}
}

// The name and both accessors are native pointers and are registered as such, not as managed
// references.
ORVANE_CLASS(System::Reflection::PropertyInfo, "System.Reflection", "PropertyInfo", "mscorlib.dll", System::Reflection::MemberInfo)
{
    using System::Reflection::PropertyInfo;
    builder.Field("_name", offsetof(PropertyInfo, _name), OrvaneTypeOf<void*>(), kOrvaneFieldPrivate);
    builder.Field("_getter", offsetof(PropertyInfo, _getter), OrvaneTypeOf<void*>(), kOrvaneFieldPrivate);
    builder.Field("_setter", offsetof(PropertyInfo, _setter), OrvaneTypeOf<void*>(), kOrvaneFieldPrivate);
    ORVANE_METHOD("get_Name", &PropertyInfo::get_Name, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_PropertyType", &PropertyInfo::get_PropertyType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_DeclaringType", &PropertyInfo::get_DeclaringType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_CanRead", &PropertyInfo::get_CanRead, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_CanWrite", &PropertyInfo::get_CanWrite, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetValue", &PropertyInfo::GetValue, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetValue", &PropertyInfo::GetValueIndexed, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetValue", &PropertyInfo::SetValue, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetValue", &PropertyInfo::SetValueIndexed, kOrvaneInstance, kOrvaneNotVirtual);
}
