/*
 * Makes script components for game objects and fills their managed fields from the words of a text
 * description, ready to be written as data file objects. AddComponent creates the component, its
 * script object and, for UI graphics, a canvas renderer, and appends them to m_Objects. SetField
 * and AddListener then locate a field through FindField and write straight into the memory of the
 * managed instance. References to other objects are only noted in m_References at that point, so a
 * name can be used before its object is made. ResolveReferences fills them in and has to run after
 * the last field is set and before the objects are written.
 */
#include "Tools/DataBuilder/Scenes/ScriptComponentWriter.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Serialization/ManagedFieldAccess.h"
#include "Runtime/SerializedData/Streams/BinaryStreamWrite.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace
{
// Field type kinds of the managed runtime's type codes.
enum FieldKind : int32_t
{
    // A type code that is not listed here ends in the default branch of ReadValue, which refuses
    // the value.
    kKindBoolean = 0x02,
    kKindSByte = 0x04,
    kKindByte = 0x05,
    kKindInt16 = 0x06,
    kKindUInt16 = 0x07,
    kKindInt32 = 0x08,
    kKindUInt32 = 0x09,
    kKindInt64 = 0x0a,
    kKindUInt64 = 0x0b,
    kKindSingle = 0x0c,
    kKindDouble = 0x0d,
    kKindString = 0x0e,
    // Covers enums as well as structs; ReadValue and ReadArray tell them apart by whether the
    // class has an enum underlying type.
    kKindValueType = 0x11,
    // Either a reference to an engine object, which ReadValue accepts, or a nested serialized
    // object, which is reached only through a dotted name in FindField.
    kKindClass = 0x12,
    kKindArray = 0x1d,
};

// Where script classes are looked up, in order: the story, the tween library, the UI package.
struct ScriptImage
{
    const char* assembly;
    const char* nameSpace;
};
// One entry searches one namespace, so the UI assembly is listed twice. The first match wins: a
// class in Assembly-CSharp.dll hides a class of the same name in the later entries.
const ScriptImage kScriptImages[] = {
    { "Assembly-CSharp.dll", "" },
    { "Assembly-CSharp-firstpass.dll", "" },
    { "VorelEngine.UI.dll", "VorelEngine.UI" },
    { "VorelEngine.UI.dll", "VorelEngine.EventSystems" },
};

// The instance size of a managed class counts this header, so it is subtracted to get the size of
// the bare value as it lies in a field.
const int32_t kObjectHeaderSize = 16;
const char kCoreModuleAssembly[] = "VorelEngine.CoreModule.dll";
// Static fields have no storage inside an instance, so loops over the fields of a class must pass
// over them before they count or address anything.
const uint32_t kStaticField = 0x10;

// The class and the assembly file it is found in; null when no image has it.
ScriptingClassPtr FindScriptClass(const std::string& name, const char*& assembly)
{
    for (const ScriptImage& image : kScriptImages)
    {
        // Set before the lookup, so after a failed search it holds the last image tried. Callers
        // may use it only when the returned class is not null.
        assembly = image.assembly;
        if (ScriptingClassPtr klass = FindScriptingClass(image.assembly, image.nameSpace, name.c_str()))
            return klass;
    }
    return nullptr;
}

// The base class that marks a field as an object reference: ReadValue accepts class fields only
// below it, and ForEachEmptyReference reports only those.
ScriptingClassPtr EngineObjectClass()
{
    return FindScriptingClass("VorelEngine.CoreModule.dll", "VorelEngine", "Object");
}

// Accepts true and false as 1 and 0, so boolean, integer and enum fields share one reader.
// Otherwise the whole word must be a decimal number: "12" is read, "12x" is refused because
// parsing stops before the end.
bool ReadInteger(const std::string& word, int64_t& value)
{
    if (word == "true" || word == "false")
    {
        value = word == "true" ? 1 : 0;
        return true;
    }
    char* end = nullptr;
    value = std::strtoll(word.c_str(), &end, 10);
    // An empty word also leaves end at the terminator, so it needs its own test to be refused.
    return !word.empty() && *end == '\0';
}

bool ReadNumber(const std::string& word, double& value)
{
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    return !word.empty() && *end == '\0';
}

// Writes exactly sizeof(T) bytes, so T must have the width of the managed field. Four bytes stored
// into a one-byte boolean would overwrite the fields next to it.
template<class T>
void Store(void* slot, T value)
{
    std::memcpy(slot, &value, sizeof(T));
}

// The number of floats of a value type made of floats only (vectors, colours, quaternions,
// rectangles); 0 for any other value type.
int32_t FloatCount(ScriptingClassPtr klass)
{
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    GetScriptingClassFields(klass, fields);
    int32_t count = 0;
    for (ScriptingFieldPtr field : fields)
    {
        // A static float constant of the struct would otherwise raise the count and make ReadValue
        // take one word too many and write past the value.
        if ((GetScriptingFieldFlags(field) & kStaticField) != 0)
            continue;
        // One field of another type makes the whole struct unreadable, since its values are
        // written as an unbroken run of floats.
        if (GetScriptingTypeKind(GetScriptingFieldType(field)) != kKindSingle)
            return 0;
        ++count;
    }
    return count;
}
}

// The field offset counts from the start of the object, header included, so nothing is added for
// the header here. The object must not be null.
ScriptingObjectPtr* ReferenceSlot(ScriptingObjectPtr object, ScriptingFieldPtr field)
{
    return reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<uint8_t*>(object) + GetScriptingFieldOffset(field));
}

// Leaves word unchanged and returns false once the words are used up. ReadArray also looks ahead
// through words and next directly, so next must always point at the first word not yet taken.
bool DescriptionWords::Read(std::string& word)
{
    if (AtEnd())
        return false;
    word = words[next++];
    return true;
}

// The script's own transfer goes first and the assembly name follows it; the final alignment pads
// after the string's bytes. FindOrMakeScript hands this function to the script's entry in
// m_Objects.
void WriteScriptWithAssembly(MonoScript& script, BinaryStreamWrite& write)
{
    script.VirtualRedirectTransfer(write);
    write.Transfer(script.m_AssemblyName, "m_AssemblyName");
    write.Align();
}

ScriptComponentWriter::ScriptComponentWriter(const ProduceObject& produce, std::vector<DataFolderObject>& objects, int64_t firstScriptID)
    : m_Produce(produce), m_Objects(objects), m_NextScriptID(firstScriptID)
{
}

// Keeps one script object per class: the first component of a class creates it, later ones get the
// stored entry and so refer to the same local id.
ScriptComponentWriter::Script* ScriptComponentWriter::FindOrMakeScript(ScriptingClassPtr klass, const char* assembly, std::string& error)
{
    const auto found = m_Scripts.find(klass);
    if (found != m_Scripts.end())
        return &found->second;
    // Scripts are numbered upwards from the first id given to the constructor: with 2, the first
    // two classes ask for ids 2 and 3. A first id of 0 turns this numbering off, and each script
    // is requested with id 0, as the components are.
    int64_t localID = m_NextScriptID != 0 ? m_NextScriptID++ : 0;
    MonoScript* script = static_cast<MonoScript*>(m_Produce(&MonoScript::s_TypeRecord, localID));
    if (script == nullptr)
    {
        error = "cannot make a script";
        return nullptr;
    }
    script->SetName(GetScriptingClassName(klass));
    script->m_ClassName = GetScriptingClassName(klass);
    script->m_Namespace = GetScriptingClassNamespace(klass);
    script->m_AssemblyName = assembly;
    // The write function keeps the bare script pointer, so the script must stay alive until the
    // objects have been written.
    m_Objects.push_back({ localID, script, [script](BinaryStreamWrite& write) { WriteScriptWithAssembly(*script, write); } });
    return &m_Scripts.emplace(klass, Script { script, localID }).first->second;
}

// Returns null with error set when the class is unknown or is not a MonoBehaviour, or when one of
// the objects cannot be made. The script's entry is appended to m_Objects before the component's,
// and a new canvas renderer's comes between them.
MonoBehaviour* ScriptComponentWriter::AddComponent(GameObject& gameObject, const std::string& className, std::string& error)
{
    const char* assembly = nullptr;
    ScriptingClassPtr klass = FindScriptClass(className, assembly);
    ScriptingClassPtr behaviourClass = FindScriptingClass("VorelEngine.CoreModule.dll", "VorelEngine", "MonoBehaviour");
    if (klass == nullptr || behaviourClass == nullptr || !IsScriptingClassSubclassOf(klass, behaviourClass))
    {
        error = "unknown class " + className;
        return nullptr;
    }
    Script* script = FindOrMakeScript(klass, assembly, error);
    if (script == nullptr)
        return nullptr;
    int64_t localID = 0;
    MonoBehaviour* component = static_cast<MonoBehaviour*>(m_Produce(&MonoBehaviour::s_TypeRecord, localID));
    if (component == nullptr)
    {
        error = "cannot make the component " + className;
        return nullptr;
    }
    ScriptingClassPtr graphicClass = FindScriptingClass("VorelEngine.UI.dll", "VorelEngine.UI", "UiGraphic");
    // A graphic gets a canvas renderer only when the game object has none, so a second graphic on
    // the same object shares the first one's. If the UI graphic class is not found, this step is
    // skipped.
    if (graphicClass != nullptr && ScriptingClassHasParent(klass, graphicClass) && gameObject.QueryComponentByType(&UI::CanvasRenderer::s_TypeRecord) == nullptr)
    {
        int64_t rendererID = 0;
        Object* renderer = m_Produce(&UI::CanvasRenderer::s_TypeRecord, rendererID);
        if (renderer == nullptr)
        {
            error = "cannot make a canvas renderer";
            return nullptr;
        }
        gameObject.AddComponentPairNoAwake(static_cast<Component*>(renderer));
        m_Objects.push_back({ rendererID, renderer });
    }
    gameObject.AddComponentPairNoAwake(component);
    // This gives the component its managed instance, which is checked below and which SetField and
    // AddListener later write into.
    component->SetScriptFromClass(klass, nullptr);
    component->m_Script = PPtr<MonoScript>(script->script->GetInstanceID());
    if (component->GetInstance() == nullptr)
    {
        error = "cannot make the managed " + className;
        return nullptr;
    }
    // The empty third member leaves the component without a write function of its own, unlike a
    // script's entry. The last member ties it to the local id of its script.
    m_Objects.push_back({ localID, component, {}, script->localID });
    return component;
}

// Returns the object that holds the last part of the name, with field set to that part. For "a.b"
// the first pass finds a, moves owner to the object in a and start to 2; the second pass finds b
// and stops. On failure field is null, which callers must test before using the owner. Nested
// objects made on the way stay in place even if a later part is not found.
ScriptingObjectPtr ScriptComponentWriter::FindField(MonoBehaviour& component, const std::string& fieldName, ScriptingFieldPtr& field)
{
    // A dotted name reaches into nested serialized objects, made when the field holds none.
    ScriptingObjectPtr owner = component.GetInstance();
    field = nullptr;
    size_t start = 0;
    while (owner != nullptr)
    {
        const size_t dot = fieldName.find('.', start);
        // For the last part dot is npos, and substr cuts the resulting huge length down to the
        // rest of the name.
        field = FindScriptingField(GetScriptingObjectClass(owner), fieldName.substr(start, dot - start).c_str());
        if (field == nullptr || dot == std::string::npos)
            break;
        ScriptingClassPtr nested = GetScriptingClassFromType(GetScriptingFieldType(field));
        auto* slot = reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<uint8_t*>(owner) + GetScriptingFieldOffset(field));
        // Only a class field can be entered. Any other kind makes owner null, which ends the loop
        // with field null, so the caller reports the whole name as missing.
        owner = GetScriptingTypeKind(GetScriptingFieldType(field)) == kKindClass ? GetOrCreateSlotObject(slot, nested) : nullptr;
        field = nullptr;
        start = dot + 1;
    }
    return owner;
}

// Words left over after the value stay unread in words, so a caller that wants one value per line
// has to check for the end itself.
bool ScriptComponentWriter::SetField(MonoBehaviour& component, const std::string& fieldName, DescriptionWords& words, int32_t line, std::string& error)
{
    ScriptingFieldPtr field = nullptr;
    ScriptingObjectPtr owner = FindField(component, fieldName, field);
    const std::string className = component.GetScriptClassName().c_str();
    if (field == nullptr)
    {
        error = className + " has no field " + fieldName;
        return false;
    }
    void* slot = reinterpret_cast<uint8_t*>(owner) + GetScriptingFieldOffset(field);
    if (!ReadValue(GetScriptingFieldType(field), slot, words, line, error))
    {
        // ReadValue and ReadArray signal a wrong value by returning false alone, so the message is
        // made here. It is made only if error came in empty.
        if (error.empty())
            error = "wrong value for " + className + "." + fieldName;
        return false;
    }
    return true;
}

// Takes as many words as the type needs and writes the value at slot, which must be the address of
// a field or array element of exactly this type. Returns false when words run out, do not parse,
// or the type is not supported.
bool ScriptComponentWriter::ReadValue(ScriptingTypePtr type, void* slot, DescriptionWords& words, int32_t line, std::string& error)
{
    const int32_t kind = GetScriptingTypeKind(type);
    // Arrays are handed on before a word is taken, because ReadArray reads the opening bracket
    // itself.
    if (kind == kKindArray)
        return ReadArray(type, static_cast<ScriptingObjectPtr*>(slot), words, line, error);
    std::string word;
    if (!words.Read(word))
        return false;
    ScriptingClassPtr klass = GetScriptingClassFromType(type);
    int64_t integer = 0;
    double number = 0.0;
    // Enums must be caught before the switch, where their value type kind would lead to the float
    // reader and be refused.
    if (kind == kKindValueType && klass != nullptr && GetScriptingEnumUnderlyingType(klass) != nullptr)
    {
        if (!ReadInteger(word, integer))
            return false;
        // An enum kept as a 32-bit integer measures 20 bytes with its header, so 4 are copied. The
        // copy takes the first bytes of the 64-bit integer, which are its low ones on a
        // little-endian machine.
        const int32_t size = GetScriptingClassInstanceSize(klass) - kObjectHeaderSize;
        std::memcpy(slot, &integer, size > 0 && size <= 8 ? size_t(size) : sizeof(int32_t));
        return true;
    }
    switch (kind)
    {
    // Any non-zero integer is stored as 1, so the managed boolean only ever receives 0 or 1.
    case kKindBoolean: return ReadInteger(word, integer) && (Store<uint8_t>(slot, integer != 0), true);
    case kKindSByte:
    // Signed and unsigned fields of one width share a store, since the bit pattern is the same: -1
    // in an unsigned 16-bit field becomes 65535.
    case kKindByte: return ReadInteger(word, integer) && (Store<uint8_t>(slot, uint8_t(integer)), true);
    case kKindInt16:
    case kKindUInt16: return ReadInteger(word, integer) && (Store<uint16_t>(slot, uint16_t(integer)), true);
    case kKindInt32:
    case kKindUInt32: return ReadInteger(word, integer) && (Store<int32_t>(slot, int32_t(integer)), true);
    case kKindInt64:
    case kKindUInt64: return ReadInteger(word, integer) && (Store<int64_t>(slot, integer), true);
    case kKindSingle: return ReadNumber(word, number) && (Store<float>(slot, float(number)), true);
    case kKindDouble: return ReadNumber(word, number) && (Store<double>(slot, number), true);
    case kKindString:
        *static_cast<ScriptingStringPtr*>(slot) = CreateScriptingString(word.c_str());
        return true;
    case kKindValueType:
    {
        const int32_t count = klass != nullptr ? FloatCount(klass) : 0;
        float* values = static_cast<float*>(slot);
        for (int32_t i = 0; i < count; ++i)
        {
            // The first float is already in word from the read above, so only later ones take a
            // new word. For a struct of three floats, "1 2 3" takes two more words here.
            if ((i > 0 && !words.Read(word)) || !ReadNumber(word, number))
                return false;
            values[i] = float(number);
        }
        // A struct with a field that is not a float has count 0, so it skips the loop and is
        // refused here.
        return count > 0;
    }
    case kKindClass:
    {
        // Class fields outside the engine's object hierarchy are refused; their members are set
        // one by one through dotted names.
        ScriptingClassPtr engineObject = EngineObjectClass();
        if (klass == nullptr || engineObject == nullptr || !ScriptingClassHasParent(klass, engineObject))
            return false;
        *static_cast<ScriptingObjectPtr*>(slot) = nullptr;
        // The word none leaves the field null. Any other name is stored with the address of the
        // slot, so the managed object around it must stay alive and in place until
        // ResolveReferences writes there.
        if (word != "none")
            m_References.push_back({ static_cast<ScriptingObjectPtr*>(slot), klass, word, line });
        return true;
    }
    default: return false;
    }
}

// Reads "[ elements ]" into a new managed array. The brackets must be words of their own, and "[
// ]" gives an array of length 0 rather than null.
bool ScriptComponentWriter::ReadArray(ScriptingTypePtr type, ScriptingObjectPtr* slot, DescriptionWords& words, int32_t line, std::string& error)
{
    std::string word;
    if (!words.Read(word) || word != "[")
        return false;
    // The element count is known once the closing bracket is found: a value of floats takes
    // several words.
    const size_t first = words.next;
    size_t last = first;
    while (last < words.words.size() && words.words[last] != "]")
        ++last;
    if (last == words.words.size())
        return false;
    ScriptingClassPtr elementClass = GetScriptingTypeClass(type);
    ScriptingTypePtr elementType = elementClass != nullptr ? GetScriptingClassType(elementClass) : nullptr;
    if (elementType == nullptr)
        return false;
    // Only structs of floats take several words per element; enums, strings, numbers and
    // references take one.
    const int32_t wordsPerElement = GetScriptingTypeKind(elementType) == kKindValueType && GetScriptingEnumUnderlyingType(elementClass) == nullptr
        ? FloatCount(elementClass)
        : 1;
    // The zero test must come first, as it guards the remainder against a division by zero. With
    // three floats per element, six words make two elements, while seven are refused.
    if (wordsPerElement == 0 || (last - first) % size_t(wordsPerElement) != 0)
        return false;
    const int32_t count = int32_t((last - first) / size_t(wordsPerElement));
    const int32_t elementSize = GetScriptingClassArrayElementSize(elementClass);
    // The field receives the array before its elements are read, so after a wrong element it keeps
    // a partly filled array.
    ScriptingArrayPtr array = CreateScriptingArray(elementClass, elementSize, count);
    *slot = reinterpret_cast<ScriptingObjectPtr>(array);
    for (int32_t i = 0; i < count; ++i)
    {
        if (!ReadValue(elementType, GetScriptingArrayElementAddress(array, i, elementSize), words, line, error))
            return false;
    }
    // The elements have used up the words before the closing bracket; this steps over the bracket,
    // so that reading goes on behind it.
    words.next = last + 1;
    return true;
}

// Appends a stored listener to an event field. The method name is stored as given, without a check
// that the receiver class has such a method; the receiver itself is filled in by
// ResolveReferences.
bool ScriptComponentWriter::AddListener(MonoBehaviour& component, const std::string& eventField, const std::string& receiver,
    const std::string& receiverClass, const std::string& method, int32_t line, std::string& error)
{
    ScriptingFieldPtr field = nullptr;
    ScriptingObjectPtr owner = FindField(component, eventField, field);
    const std::string className = component.GetScriptClassName().c_str();
    ScriptingClassPtr eventBase = FindScriptingClass(kCoreModuleAssembly, "VorelEngine.Events", "VorelEventBase");
    ScriptingClassPtr eventClass = field != nullptr ? GetScriptingClassFromType(GetScriptingFieldType(field)) : nullptr;
    if (field == nullptr || eventClass == nullptr || eventBase == nullptr || !ScriptingClassHasParent(eventClass, eventBase))
    {
        error = className + " has no event " + eventField;
        return false;
    }
    const char* assembly = nullptr;
    ScriptingClassPtr receiverType = FindScriptClass(receiverClass, assembly);
    if (receiverType == nullptr)
    {
        error = "unknown class " + receiverClass;
        return false;
    }
    // The event, its stored group and the group's list are made as the player's transfer would.
    ScriptingObjectPtr event = GetOrCreateSlotObject(ReferenceSlot(owner, field), eventClass);
    ScriptingObjectPtr list = nullptr;
    if (event != nullptr)
    {
        // Each link from event to group to list becomes null if the one before it is missing, so a
        // single test further down covers every failure on the way.
        ScriptingFieldPtr groupField = FindScriptingField(GetScriptingObjectClass(event), "m_Persistent");
        ScriptingObjectPtr group = groupField != nullptr ? GetOrCreateSlotObject(ReferenceSlot(event, groupField),
            GetScriptingClassFromType(GetScriptingFieldType(groupField))) : nullptr;
        ScriptingFieldPtr recordsField = group != nullptr ? FindScriptingField(GetScriptingObjectClass(group), "m_Records") : nullptr;
        list = recordsField != nullptr ? GetOrCreateSlotObject(ReferenceSlot(group, recordsField), GetScriptingClassFromType(GetScriptingFieldType(recordsField)))
                                       : nullptr;
    }
    ScriptingClassPtr recordClass = FindScriptingClass(kCoreModuleAssembly, "VorelEngine.Events", "PersistentListener");
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr record = list != nullptr && recordClass != nullptr ? CreateScriptingObjectAndConstruct(recordClass, &exception) : nullptr;
    ScriptingFieldPtr receiverField = record != nullptr ? FindScriptingField(recordClass, "m_Receiver") : nullptr;
    ScriptingFieldPtr methodField = record != nullptr ? FindScriptingField(recordClass, "m_Method") : nullptr;
    // Both fields are null when the record could not be made, so this also covers a missing list
    // or record class.
    if (receiverField == nullptr || methodField == nullptr || exception != nullptr)
    {
        error = "cannot store a listener in " + className + "." + eventField;
        return false;
    }
    *ReferenceSlot(record, methodField) = reinterpret_cast<ScriptingObjectPtr>(CreateScriptingString(method.c_str()));
    *ReferenceSlot(record, receiverField) = nullptr;
    // The slot lies inside the record, not in the list. It stays valid after the record is added,
    // because the list holds a reference to that same object.
    m_References.push_back({ ReferenceSlot(record, receiverField), receiverType, receiver, line });
    ScriptingInvocation add(list, "Add");
    add.arguments.AddObject(record);
    add.Invoke(&exception);
    if (exception != nullptr)
    {
        error = "cannot store a listener in " + className + "." + eventField;
        return false;
    }
    return true;
}

// Turns a game object into what a field of this class can hold: the object itself for a game
// object field, otherwise its first component of that class or a derived one. With two matching
// components, the earlier one is taken.
Object* ScriptComponentWriter::ObjectForField(GameObject& gameObject, ScriptingClassPtr fieldClass, const std::string& name, std::string& cause)
{
    if (FindNativeTypeForScriptingClass(fieldClass) == &GameObject::s_TypeRecord)
        return &gameObject;
    for (uint32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        // The match is made on managed classes because script components all have the native type
        // MonoBehaviour, which cannot tell one script from another.
        ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(&component);
        if (wrapper != nullptr && ScriptingClassHasParent(GetScriptingObjectClass(wrapper), fieldClass))
            return &component;
    }
    cause = name + " has no " + GetScriptingClassName(fieldClass);
    return nullptr;
}

// Names that start with @ are looked up as assets, the rest as scene objects. It stops at the
// first failure, leaving the slots before it filled and the list uncleared. Messages begin with
// the line stored with the reference, such as "12: cannot refer to Door", since the description
// has been read past that line by now.
bool ScriptComponentWriter::ResolveReferences(const FindObject& find, const FindAsset& findAsset, std::string& error)
{
    for (const PendingReference& reference : m_References)
    {
        std::string cause;
        Object* target = nullptr;
        if (reference.name[0] == '@')
        {
            target = findAsset(reference.name, cause);
            // A prefab is its root object, which gives the field its component.
            if (target != nullptr && target->IsDerivedFrom(&GameObject::s_TypeRecord))
                target = ObjectForField(*static_cast<GameObject*>(target), reference.fieldClass, reference.name, cause);
            ScriptingObjectPtr wrapper = target != nullptr ? GetOrCreateScriptingWrapper(target) : nullptr;
            // An asset comes back as any kind of object, so its managed class is checked against
            // the field. Scene objects need no such check, as ObjectForField has already matched
            // the class.
            if (wrapper == nullptr || !ScriptingClassHasParent(GetScriptingObjectClass(wrapper), reference.fieldClass))
            {
                error = std::to_string(reference.line) + ": "
                    + (cause.empty() ? "no asset " + reference.name + " for " + GetScriptingClassName(reference.fieldClass) : cause);
                return false;
            }
            *reference.slot = wrapper;
            continue;
        }
        if (GameObject* gameObject = find(reference.name, cause))
            target = ObjectForField(*gameObject, reference.fieldClass, reference.name, cause);
        ScriptingObjectPtr wrapper = target != nullptr ? GetOrCreateScriptingWrapper(target) : nullptr;
        if (wrapper == nullptr)
        {
            error = std::to_string(reference.line) + ": " + (cause.empty() ? "cannot refer to " + reference.name : cause);
            return false;
        }
        *reference.slot = wrapper;
    }
    // The slots are filled, so the list is emptied; a later call handles only references added
    // after this one.
    m_References.clear();
    return true;
}

// Calls visit for each object reference of the component that is still null. Run it after
// ResolveReferences, since a pending reference is null until then. Arrays and fields inside nested
// objects are not looked at.
void ScriptComponentWriter::ForEachEmptyReference(MonoBehaviour& component, const std::function<void(const char* field)>& visit)
{
    ScriptingObjectPtr instance = component.GetInstance();
    ScriptingClassPtr engineObject = EngineObjectClass();
    if (instance == nullptr || engineObject == nullptr)
        return;
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    // Goes from the component's own class up through its parents, so that fields declared in base
    // classes are reported too.
    for (ScriptingClassPtr klass = GetScriptingObjectClass(instance); klass != nullptr; klass = GetScriptingClassParent(klass))
    {
        fields.clear();
        GetScriptingClassFields(klass, fields);
        for (ScriptingFieldPtr field : fields)
        {
            ScriptingTypePtr type = GetScriptingFieldType(field);
            ScriptingClassPtr fieldClass = GetScriptingClassFromType(type);
            if ((GetScriptingFieldFlags(field) & kStaticField) != 0 || GetScriptingTypeKind(type) != kKindClass || fieldClass == nullptr
                || !ScriptingClassHasParent(fieldClass, engineObject))
                continue;
            const auto* slot = reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<uint8_t*>(instance) + GetScriptingFieldOffset(field));
            if (*slot == nullptr)
                visit(GetScriptingFieldName(field));
        }
        // The test stands at the end of the loop, so the fields of MonoBehaviour itself are still
        // visited, but not those of the engine classes above it.
        if (klass == FindScriptingClass("VorelEngine.CoreModule.dll", "VorelEngine", "MonoBehaviour"))
            break;
    }
}
