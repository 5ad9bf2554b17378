#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

class BinaryStreamWrite;
class GameObject;
class MonoBehaviour;
class MonoScript;
class Object;
struct TypeRecord;

// The words of a description line after its kind, quotes removed, and the next one to read.
struct DescriptionWords
{
    std::vector<std::string> words;
    size_t next = 0;

    bool AtEnd() const { return next >= words.size(); }
    // False at the end.
    bool Read(std::string& word);
};

// The reference field's slot in a managed object.
ScriptingObjectPtr* ReferenceSlot(ScriptingObjectPtr object, ScriptingFieldPtr field);

// The script's stored form carries its assembly, which the engine reads after the namespace.
void WriteScriptWithAssembly(MonoScript& script, BinaryStreamWrite& write);

// Script components of a scene description: a MonoBehaviour of a game or UI class with its
// script (one per class and file), whose managed fields are set by their registered names as the
// player's managed transfer reads them back. Values are words of a description line:
//   numbers and 0/1/true/false for numeric, enum and bool fields; a quoted text for strings;
//   the floats of a value type in field order (Vector3: x y z, Color: r g b a);
//   the name of a scene object, or "none", for a reference to an engine object or component
//   (the named object's component of the field's class); "@NAME" for an asset: a material of the
//   level, or "@font", the built-in font of the default resources, or a prefab (its root object,
//   or the root's component of the field's class); [ ... ] for an array of any of these. A dotted
//   field name (m_FontSettings.m_PointSize) sets a field of a nested serialized object. A UI
//   graphic gets the canvas renderer it draws through.
// References are resolved once the whole description is read, so they may name later objects.
class ScriptComponentWriter
{
public:
    // produce makes a new object of the file bound to localID, or when localID is 0 to the file's
    // next local id, which it answers. Scripts take the ids from 1 up: a level reads its objects in
    // id order, and a behaviour is bound to its script when the first reference to it is read, so
    // each script must be read before any object that refers to its behaviours.
    using ProduceObject = std::function<Object*(const TypeRecord* type, int64_t& localID)>;
    // Finds the one object of a name; answers null with error set when there is none or several.
    // Asset names come with their "@"; an asset finder may set error to say why it answers null.
    using FindObject = std::function<GameObject*(const std::string& name, std::string& error)>;
    using FindAsset = std::function<Object*(const std::string& name, std::string& error)>;

    // firstScriptID is where the scripts' ids start; 0 hands them the file's next ids instead, for
    // a file whose first ids are taken (the shared assets' preload data).
    ScriptComponentWriter(const ProduceObject& produce, std::vector<DataFolderObject>& objects, int64_t firstScriptID = 1);

    // The component of the class (the game's, its tween library's or the UI package's, by class
    // name) on the object, with its default field values; null with error set.
    MonoBehaviour* AddComponent(GameObject& gameObject, const std::string& className, std::string& error);

    // Reads the field's value from the words; false with error set for an unknown field or a value
    // of the wrong kind. line is where a reference is resolved for error messages.
    bool SetField(MonoBehaviour& component, const std::string& fieldName, DescriptionWords& words, int32_t line, std::string& error);

    // Adds a persistent listener to the event held by the component's field (dotted, as SetField
    // reads it): the method of the receiver object's component of the class, called with the
    // event's own arguments. False with error set for an unknown field or class, or a field that
    // holds no event.
    bool AddListener(MonoBehaviour& component, const std::string& eventField, const std::string& receiver, const std::string& receiverClass,
        const std::string& method, int32_t line, std::string& error);

    // Resolves the references read so far; false with error set to "line: cause" of the first
    // that names no object, several objects or an object without a component of the field's class.
    bool ResolveReferences(const FindObject& find, const FindAsset& findAsset, std::string& error);

    // Calls visit for every field of the component's class that holds a reference to an engine
    // object and is none; used by the build checks.
    static void ForEachEmptyReference(MonoBehaviour& component, const std::function<void(const char* field)>& visit);

private:
    struct Script
    {
        MonoScript* script;
        int64_t localID;
    };
    struct PendingReference
    {
        ScriptingObjectPtr* slot;   // in a managed object the component keeps alive
        ScriptingClassPtr fieldClass;
        std::string name;
        int32_t line;
    };

    // The field of a dotted name and the object holding it, nested objects made on the way; the
    // field is null when there is no such field.
    ScriptingObjectPtr FindField(MonoBehaviour& component, const std::string& fieldName, ScriptingFieldPtr& field);
    Script* FindOrMakeScript(ScriptingClassPtr klass, const char* assembly, std::string& error);
    bool ReadValue(ScriptingTypePtr type, void* slot, DescriptionWords& words, int32_t line, std::string& error);
    bool ReadArray(ScriptingTypePtr type, ScriptingObjectPtr* slot, DescriptionWords& words, int32_t line, std::string& error);
    // The game object itself, or its component of the field's class; null with cause set.
    static Object* ObjectForField(GameObject& gameObject, ScriptingClassPtr fieldClass, const std::string& name, std::string& cause);

    ProduceObject m_Produce;
    std::vector<DataFolderObject>& m_Objects;
    std::map<ScriptingClassPtr, Script> m_Scripts;
    int64_t m_NextScriptID = 1;
    std::vector<PendingReference> m_References;
};
