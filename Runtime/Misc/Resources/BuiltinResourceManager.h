#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;
struct TypeRecord;

// One asset of the default resources file, found by class and name.
struct BuiltinResource
{
    const char* name;          // static text
    const TypeRecord* type;    // null when the class is not built into this engine
    int64_t localFileID;       // inside the default resources file
    InstanceID instanceID;     // reserved at registration; nothing is loaded then
};

// a < b by name (strcmp), then entries without class first, then by persistent type id.
bool BuiltinResourceLess(const BuiltinResource& a, const BuiltinResource& b);

// The assets of the player's default resources file that engine and script code ask for by
// name. Registration reserves an id for every entry; an entry's object is read from the file
// the first time it is asked for. Main thread only; the list does not change between
// registration and shutdown, so look-ups take no lock.
class BuiltinResourceManager
{
public:
    BuiltinResourceManager();

    // Sets the path, registers the built-in table in its order and sorts the list. A second call
    // starts the list afresh.
    void RegisterBuiltinResources();
    // Appends one entry with the id the persistent manager gives (path, localFileID).
    void RegisterResource(int64_t localFileID, const char* name, const TypeRecord* type);

    // The object of (type, name), loaded when needed; null with an error when there is no such
    // entry or its object is missing or of another class. "Soft.psd" before registration is
    // null without a message.
    Object* GetResource(const TypeRecord* type, const char* name);
    // The entry's id, 0 when none matches; loads nothing.
    InstanceID GetResourceInstanceID(const TypeRecord* type, const char* name) const;
    // Destroys the entry's loaded object at once; the entry stays, so it can be loaded again.
    void UnloadResource(const TypeRecord* type, const char* name);
    // Destroys every loaded built-in object and empties the list.
    void DestroyAllResources();

    bool IsReady() const { return m_Ready != 0; }
    const core::string& GetPath() const { return m_Path; }
    const dynamic_array<BuiltinResource>& GetResources() const { return m_Resources; }

private:
    const BuiltinResource* Find(const TypeRecord* type, const char* name) const;

    dynamic_array<BuiltinResource> m_Resources;  // sorted with BuiltinResourceLess once registered
    core::string m_Path;                         // empty until registration
    uint8_t m_Ready;
};

BuiltinResourceManager& GetBuiltinResourceManager();
// Graphics initialisation's call: fills the registry.
void RegisterBuiltinResources(BuiltinResourceManager& registry);

// Script access by System.Type and path: the built-in object's wrapper when its managed class is
// the requested one or derives from it, else null. An empty path stores the argument exception
// "Invalid path" in *exception and answers null.
ScriptingObjectPtr GetBuiltinResourceForType(ScriptingObjectPtr systemType, const core::string& path, ScriptingExceptionPtr* exception);
