/*
 * Starts and stops the managed runtime, opens the script assemblies listed in the manager's
 * serialized data and answers lookups between managed classes and native types. The runtime has to
 * be initialized before a manager awakes, because AwakeFromLoad opens the assemblies in the
 * runtime's domain, fills the common class table and builds the native type tables from both. The
 * free lookup functions reach the manager through its context slot and answer null or an empty
 * table while there is none. Class tables kept elsewhere take part through set-up and clean-up
 * callbacks, held in two file-wide arrays that do not belong to any manager.
 */
#include "Runtime/Mono/MonoManager.h"

#include <algorithm>
#include <cstring>

#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Callbacks/CallbackArray.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Paths/FileUtilities.h"
#include "Runtime/Paths/PathNameUtility.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ClassHandles/ScriptingProxyRegistry.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ManagedLogListeners.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Serialization/ScriptingTransferHandlerTable.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Utilities/Argv.h"

TypeRecord MonoManager::s_TypeRecord {};

namespace
{
// What the runtime reports about itself (a damaged metadata file, an unknown literal) reaches
// the engine's log as an error.
void LogRuntimeMessage(const char* message)
{
    // The message goes in as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    LogFormatted(kLogModeError, 0, 0, "%s", message);
}

// The set-up and clean-up callbacks of the class tables; each function is held at most once.
class ScriptingClassesCallbacks : public CallbackArray<>
{
public:
    bool Contains(FunctionType function) const
    {
        for (int32_t index = 0; index < m_Count; ++index)
        {
            const Entry& entry = m_Entries[index];
            // Only a registration without user data counts as the same callback; the same function
            // registered with user data is a different entry and does not block this one.
            if (entry.function == reinterpret_cast<AnyFunction>(function) && entry.userData == nullptr && !entry.passUserData)
                return true;
        }
        return false;
    }

    void RegisterOnce(FunctionType function)
    {
        if (function != nullptr && !Contains(function))
            Register(function);
    }
};

ScriptingClassesCallbacks s_SetupCallbacks;
ScriptingClassesCallbacks s_CleanupCallbacks;

// Created when the runtime starts; nothing in the engine reads it beyond the switch.
struct ScriptingProfilingState
{
    bool deepProfiling;
};
ScriptingProfilingState* s_ProfilingState = nullptr;

const char* const kCorlibFile = "mscorlib.dll";
const char* const kEngineAssemblyFile = "VorelEngine.dll";
// Assemblies whose classes the first listed assembly stands for.
const int32_t kAssemblyTypeStandsInMask = 2 | 4;

// FindModuleScriptingClass tries these from first to last, so a class name present in two of the
// namespaces resolves to the earlier one.
const char* const kModuleNamespaces[] = {
    "VorelEngine", "VorelEngine.Audio", "VorelEngine.Playables", "VorelEngine.Playables.Audio", "VorelEngine.U2D",
    "VorelEngine.AI", "VorelEngine.Profiling", "VorelEngine.XR", "VorelEngine.Rendering", "VorelEngine.Animations",
    "VorelEngine.Tilemaps", "VorelEngine.Experimental.U2D", "VorelEngine.Video",
};

// The file name without folders and extension.
core::string BareAssemblyName(const core::string& name)
{
    // "Managed/Game.dll" gives "Game".
    return RemovePathExtension(GetLastPathComponent(name));
}

// The scripts are stored as a "set" of references: in the stream a count and the elements, like
// a vector; only the type tree and the converting read name the container differently.
template<class TransferFunction>
void TransferScriptSet(TransferFunction& transfer, dynamic_array<PPtr<MonoScript> >& scripts, const char* name)
{
    if constexpr (TransferFunction::IsTypeTreeBuild())
    {
        transfer.BeginTransfer(name, "set", &scripts, 0);
        transfer.BeginArrayTransfer("Array", "Array", 0);
        // The type tree describes the element layout once, so a single default reference stands
        // for all elements and the list's contents are not visited.
        PPtr<MonoScript> element;
        transfer.Transfer(element, "data");
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (TransferFunction::IsConvertingRead())
    {
        ConversionFunction converter = nullptr;
        const int32_t result = transfer.BeginTransfer(name, "set", &converter);
        // An absent field leaves the list as it was and returns without EndTransfer, which is
        // paired only with a field that was found.
        if (result == kConvertingFieldAbsent)
            return;
        if (result == kConvertingFieldOtherType)
        {
            // A field stored as another type is read only if a converter is known for it;
            // otherwise the list keeps its contents and the field is just closed.
            if (converter != nullptr)
                converter(&scripts, transfer);
        }
        // A stored reference is at least a file index and a path id.
        else if (!transfer.ReadArrayElements(scripts, sizeof(int32_t) + sizeof(int64_t)))
        {
            // After a failed array read the list is emptied, so the manager does not go on with
            // part of the references.
            scripts.clear();
        }
        transfer.EndTransfer();
    }
    else
    {
        transfer.Transfer(scripts, name);
    }
}

// A null method makes the call a no-op, so the result of a failed lookup can be passed straight
// in. A null argument invokes the method with no arguments, whereas an empty string is still
// passed as one. The exception stays in the local variable and does not reach the caller.
void InvokeStaticLogged(ScriptingMethodPtr method, const char* argument)
{
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    if (argument != nullptr)
        invocation.arguments.AddString(argument);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void FillCommonClasses(CommonScriptingClasses& classes)
{
    const char* const system = "System";
    const char* const collections = "System.Collections";
    classes.coreModuleImage = GetScriptingClassImage(GetCoreScriptingClasses().Class(kCoreObject));
    classes.systemEnum = GetCorlibScriptingClass(system, "Enum");
    classes.iEnumerator = GetCorlibScriptingClass(collections, "IEnumerator");
    classes.systemObject = GetCorlibScriptingClass(system, "Object");
    classes.systemType = GetCorlibScriptingClass(system, "Type");
    classes.valueType = GetCorlibScriptingClass(system, "ValueType");
    classes.attribute = GetCorlibScriptingClass(system, "Attribute");
    classes.fixedBufferAttribute = GetCorlibScriptingClass("System.Runtime.CompilerServices", "FixedBufferAttribute");
    classes.intPtr = GetCorlibScriptingClass(system, "IntPtr");
    classes.uInt16 = GetCorlibScriptingClass(system, "UInt16");
    classes.uInt32 = GetCorlibScriptingClass(system, "UInt32");
    classes.uInt64 = GetCorlibScriptingClass(system, "UInt64");
    classes.int16 = GetCorlibScriptingClass(system, "Int16");
    classes.int32 = GetCorlibScriptingClass(system, "Int32");
    classes.int64 = GetCorlibScriptingClass(system, "Int64");
    classes.boolean = GetCorlibScriptingClass(system, "Boolean");
    classes.multicastDelegate = GetCorlibScriptingClass(system, "MulticastDelegate");
    classes.attributeUsageAttribute = GetCorlibScriptingClass(system, "AttributeUsageAttribute");
    classes.hashtable = GetCorlibScriptingClass(collections, "Hashtable");
    classes.arrayList = GetCorlibScriptingClass(collections, "ArrayList");
    classes.dateTime = GetCorlibScriptingClass(system, "DateTime");
    classes.iDictionary = GetCorlibScriptingClass(collections, "IDictionary");
    classes.iList = GetCorlibScriptingClass(collections, "IList");
    classes.sByte = GetCorlibScriptingClass(system, "SByte");
    classes.byteClass = GetCorlibScriptingClass(system, "Byte");
    classes.charClass = GetCorlibScriptingClass(system, "Char");
    classes.string = GetCorlibScriptingClass(system, "String");
    classes.floatClass = GetCorlibScriptingClass(system, "Single");
    // The array class is derived from the element class, so floatClass has to be assigned before
    // this line; if that lookup failed, the array class is null as well.
    classes.floatArray = classes.floatClass != nullptr ? GetScriptingArrayClass(classes.floatClass, 1) : nullptr;
    classes.doubleClass = GetCorlibScriptingClass(system, "Double");
    classes.iEnumeratorMoveNext = GetCorlibScriptingMethod(collections, "IEnumerator", "MoveNext");
    classes.iEnumeratorGetCurrent = GetCorlibScriptingMethod(collections, "IEnumerator", "get_Current");
    classes.iDisposableDispose = GetCorlibScriptingMethod(system, "IDisposable", "Dispose");
}
}

ScriptingManager::ScriptingManager(MemLabelId label)
    : GlobalGameManager(label)
    , m_NativeTypeTable(kMemScriptManager)
    , m_ClassToNativeType(kMemScriptManager)
{
    // The slot is filled while the derived MonoManager part is not yet constructed, so nothing may
    // look the manager up until its constructor has finished. Between construction and
    // AwakeFromLoad the lookups find empty tables.
    SetManagerInContext(kMonoManagerSlot, this);
}

ScriptingManager::~ScriptingManager() = default;

ScriptingClassPtr ScriptingManager::GetClassForNativeType(const TypeRecord* type) const
{
    // The table has no entries until BuildNativeTypeClassTable has run, and the size test turns a
    // lookup before that into null instead of a read past the end.
    if (type == nullptr || type->runtimeTypeIndex >= m_NativeTypeTable.size())
        return nullptr;
    return m_NativeTypeTable[type->runtimeTypeIndex];
}

const TypeRecord* ScriptingManager::GetNativeTypeForClass(ScriptingClassPtr klass) const
{
    // The binary search relies on the table being sorted by class pointer, as
    // BuildNativeTypeClassTable leaves it. The match is exact: a managed class that merely derives
    // from a listed one answers null, so a caller that wants the nearest native type has to walk
    // up the bases itself.
    const ClassToNativeType* begin = m_ClassToNativeType.data();
    const ClassToNativeType* end = begin + m_ClassToNativeType.size();
    const ClassToNativeType* found = std::lower_bound(begin, end, klass,
        [](const ClassToNativeType& pair, ScriptingClassPtr wanted) { return pair.klass < wanted; });
    return found != end && found->klass == klass ? found->type : nullptr;
}

ScriptingObjectPtr ScriptingManager::CreateScriptingObjectIfClass(ScriptingClassPtr klass) const
{
    return klass != nullptr ? CreateScriptingObject(klass) : nullptr;
}

void ScriptingManager::BuildNativeTypeClassTable()
{
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    FindAllDerivedTypes(&Object::s_TypeRecord, types, false);
    const TypeRegistry* registry = GetTypeRegistry();
    m_NativeTypeTable.clear();
    // One entry per runtime type, null at first, lets the loop below store by runtime index. Types
    // that end up with neither an own nor an inherited class stay null.
    m_NativeTypeTable.resize_initialized(registry != nullptr ? registry->GetRuntimeTypeCount() : 0, nullptr);
    m_ClassToNativeType.clear();

    ScriptingClassPtr objectClass = FindScriptingClassInAssembly(kEngineAssemblyFile, "VorelEngine", "Object");
    // Runtime-index order is pre-order: a base's entry is final before its subclasses are seen.
    for (const TypeRecord* type : types)
    {
        ScriptingClassPtr own = FindModuleScriptingClass(type->className, type->moduleName);
        // A managed class that shares the native type's name but does not derive from the engine's
        // Object is dropped, and the type falls back to its base's class. Object itself is let
        // through by the equality test. When Object was not found, the check is skipped and name
        // matches are accepted.
        if (own != nullptr && objectClass != nullptr && own != objectClass && !IsScriptingClassSubclassOf(own, objectClass))
            own = nullptr;
        // If type A at index 5 has class X and its child B at index 6 has no class, entry 6 also
        // becomes X. Only own classes enter the reverse table, so X still leads back to A and not
        // to B.
        ScriptingClassPtr inherited = type->base != nullptr ? GetClassForNativeType(type->base) : nullptr;
        if (type->runtimeTypeIndex < m_NativeTypeTable.size())
            m_NativeTypeTable[type->runtimeTypeIndex] = own != nullptr ? own : inherited;
        if (own != nullptr)
            m_ClassToNativeType.push_back({ own, type });
    }

    // These pairs go into the reverse table only. The entries for bool, int and float read
    // m_CommonClasses, so SetupScriptingClasses has to run before this method; a class or type
    // that is not found adds no pair.
    const struct
    {
        ScriptingClassPtr klass;
        const char* typeName;
    } parameterTypes[] = {
        { FindModuleScriptingClass("Collision", "Physics"), "Collision" },
        { FindModuleScriptingClass("Collision2D", "Physics2D"), "Collision2D" },
        { m_CommonClasses.boolean, "bool" },
        { m_CommonClasses.int32, "int" },
        { m_CommonClasses.floatClass, "float" },
    };
    for (const auto& parameter : parameterTypes)
    {
        const TypeRecord* type = FindTypeByName(parameter.typeName, 0);
        if (parameter.klass != nullptr && type != nullptr)
            m_ClassToNativeType.push_back({ parameter.klass, type });
    }

    ClassToNativeType* begin = m_ClassToNativeType.data();
    ClassToNativeType* end = begin + m_ClassToNativeType.size();
    // Stability decides which pair survives: std::unique keeps the first of equal classes, and the
    // stable sort keeps them in the order they were added. With (X, A) added before (X, B), X maps
    // to A. The ordering must match the one GetNativeTypeForClass searches with.
    std::stable_sort(begin, end, [](const ClassToNativeType& a, const ClassToNativeType& b) { return a.klass < b.klass; });
    ClassToNativeType* last = std::unique(begin, end, [](const ClassToNativeType& a, const ClassToNativeType& b) { return a.klass == b.klass; });
    m_ClassToNativeType.resize_uninitialized(static_cast<size_t>(last - begin));
}

MonoManager::MonoManager(MemLabelId label)
    : ScriptingManager(label)
    , m_Scripts(kMemScriptManager)
    , m_AssemblyNames(label)
    , m_AssemblyTypes(kMemDynamicArray)
    , m_Images(label)
    , m_AssemblyIndex(kMemHashMap)
{
}

MonoManager::~MonoManager()
{
    // The hooks that AwakeFromLoad installed are taken out first, so neither is still in place
    // when the class tables are emptied.
    SetStackTraceCallback(nullptr);
    RemoveManagedLogListeners();
    CleanupCommonScriptingClasses(m_CommonClasses);
}

bool MonoManager::InitializeScriptingRuntime(const char* configFolder, const char* dataFolder, int32_t argumentCount, const char* const* arguments)
{
    // The internal-call table is complete before the runtime exists.
    RegisterAllInternalCalls();
    // Installed before orvane_init, so that what the runtime reports while starting already
    // reaches the engine's log.
    orvane_set_log_callback(&LogRuntimeMessage);
    orvane_set_runtime_flags(0);
    orvane_set_commandline_arguments(argumentCount, arguments, nullptr);
    orvane_set_config_dir(configFolder);
    orvane_set_data_dir(dataFolder);
    orvane_set_unused_path(GetScriptingDebuggerAgentOptions().c_str());
    orvane_init("ORVANE Root Domain");
    orvane_set_config("unused_application_configuration");
    // The command line is consulted only while no state exists; a second initialization without a
    // shutdown keeps the first answer.
    if (s_ProfilingState == nullptr)
        s_ProfilingState = NewObjectWithLabel<ScriptingProfilingState>(kMemScriptManager, ScriptingProfilingState { HasCommandLineArgument("deepprofiling") });
    return true;
}

void MonoManager::ShutdownScriptingRuntime()
{
    SetStackTraceCallback(nullptr);
    RemoveManagedLogListeners();
    orvane_shutdown();
    // The log callback is removed after the shutdown, unlike the two hooks above, so messages
    // raised while the runtime stops are still logged.
    orvane_set_log_callback(nullptr);
    if (s_ProfilingState != nullptr)
        DeleteObjectWithLabel(s_ProfilingState, kMemScriptManager);
    // Clearing the pointer lets a later InitializeScriptingRuntime create a new state.
    s_ProfilingState = nullptr;
}

void MonoManager::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // Each step feeds the next: classes can be looked up only in opened images, the type tables
    // read the common classes, and the load callbacks come last so that their subscribers find all
    // of it in place.
    LoadAssemblies();
    SetupScriptingClasses();
    BuildNativeTypeClassTable();
    SetStackTraceCallback(&ExtractManagedStackTrace);
    InstallManagedLogListeners();
    RegisterBuiltinTransferKinds();
    GetGlobalCallbacks().afterAssembliesLoaded.Invoke();
    GetGlobalCallbacks().afterManagedDomainLoaded.Invoke();
}

void MonoManager::LoadAssemblies()
{
    // Tables built before these assemblies are loaded describe none of them; the ones built from
    // here on are current and the class set-up keeps them.
    s_CleanupCallbacks.Invoke();
    // m_Images runs parallel to m_AssemblyNames. An empty name or an assembly without an image
    // keeps its place with a null entry, so one index fits the names, types and images alike.
    m_Images.resize_initialized(m_AssemblyNames.size(), nullptr);
    for (size_t index = 0; index < m_AssemblyNames.size(); ++index)
    {
        const core::string& name = m_AssemblyNames[index];
        if (name.empty())
            continue;
        OrvaneAssembly* assembly = orvane_domain_assembly_open(orvane_domain_get(), name.c_str());
        m_Images[index] = reinterpret_cast<ScriptingImagePtr>(orvane_assembly_get_image(assembly));
        if (m_Images[index] == nullptr)
            continue;
        // Each opened assembly is entered under two names: "Game.dll" at index 3 is found as
        // "Game.dll" and as "Game". One without an image gets no entry here, so its name is not
        // made known to FindAssemblyIndex.
        m_AssemblyIndex.push_back({ name, static_cast<int32_t>(index) });
        m_AssemblyIndex.push_back({ BareAssemblyName(name), static_cast<int32_t>(index) });
    }
    // The class library's console output goes to the engine's console from here on.
    InvokeStaticLogged(FindScriptingMethod("VorelEngine.CoreModule.dll", "VorelEngine", "ClassLibraryInitializer", "Init"), nullptr);
    VorelSynchronizationContextProxy::InitializeSynchronizationContext();
    // Managed code installs its own catcher of unhandled exceptions.
    InvokeStaticLogged(FindScriptingMethod(kEngineAssemblyFile, "VorelEngine", "UnhandledExceptionHandler", "RegisterUECatcher"), nullptr);
}

void MonoManager::SetupScriptingClasses()
{
    SetupCommonScriptingClasses(m_CommonClasses);
    ScriptingMethodPtr setProjectFolder = GetCoreScriptingClasses().Method(kCoreStackTraceUtilitySetProjectFolder);
    if (setProjectFolder == nullptr)
        return;
    core::string folder = GetCurrentDirectory();
    // The folder is handed over with a closing slash, "/work/game" as "/work/game/". An empty
    // result is left empty, since adding the slash would turn it into the file system root.
    if (!folder.empty())
        folder += "/";
    InvokeStaticLogged(setProjectFolder, folder.c_str());
}

int32_t MonoManager::FindAssemblyIndex(const char* name) const
{
    for (const AssemblyIndexEntry& entry : m_AssemblyIndex)
    {
        // The comparison is exact, extension and case included, and the first match wins. Entries
        // follow the assembly list, so of two assemblies with the same bare name the one listed
        // earlier answers.
        if (entry.name == name)
            return entry.index;
    }
    return -1;
}

ScriptingClassPtr MonoManager::FindClassInAssembly(const char* assembly, const char* nameSpace, const char* className) const
{
    if (assembly == nullptr)
        return nullptr;
    // The class library is served from the runtime's own image and needs no entry in the assembly
    // list. Only this exact file name takes the shortcut; "mscorlib" without the extension goes
    // through the index like other names.
    if (std::strcmp(assembly, kCorlibFile) == 0)
        return GetScriptingClassFromImage(GetScriptingCorlibImage(), nameSpace, className);
    const int32_t index = FindAssemblyIndex(assembly);
    if (index < 0)
        return nullptr;
    if (ScriptingClassPtr klass = GetScriptingClassFromImage(m_Images[index], nameSpace, className))
        return klass;
    if (index != 0)
        return nullptr;
    for (size_t other = 1; other < m_Images.size(); ++other)
    {
        // The types are a separate serialized list and may be shorter than the images; a missing
        // type counts as 0 and excludes the assembly. The mask is 6, so types 2, 4 and 6 are
        // searched, while 1 and 8 are passed over.
        const int32_t type = other < m_AssemblyTypes.size() ? m_AssemblyTypes[other] : 0;
        if (m_Images[other] == nullptr || (type & kAssemblyTypeStandsInMask) == 0)
            continue;
        if (ScriptingClassPtr klass = GetScriptingClassFromImage(m_Images[other], nameSpace, className))
            return klass;
    }
    return nullptr;
}

core::string MonoManager::GetAssemblyName(uint32_t index) const
{
    // The name is given only for an assembly whose image was opened, so before LoadAssemblies has
    // run the answer is empty even though the names are already read.
    if (index >= m_Images.size() || index >= m_AssemblyNames.size() || m_Images[index] == nullptr)
        return core::string();
    return m_AssemblyNames[index];
}

int32_t MonoManager::GetAssemblyIndexOfImage(ScriptingImagePtr image) const
{
    // Unopened assemblies hold null images, so without the null test in the loop condition a null
    // image would match the first of them.
    for (size_t index = 0; image != nullptr && index < m_Images.size(); ++index)
    {
        if (m_Images[index] == image)
            return static_cast<int32_t>(index);
    }
    return -1;
}

template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    TransferScriptSet(transfer, m_Scripts, "m_Scripts");
    // A pass that only remaps object references ends here, because the names and types that follow
    // contain none.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    // The alignment after each array is part of the stored layout; moving or dropping one would
    // shift what is read after it.
    transfer.Align();
    transfer.Transfer(m_AssemblyTypes, "m_AssemblyTypes");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

MonoManager* GetMonoManager()
{
    // The cast is unchecked, so whatever is placed in this slot has to be a MonoManager.
    return static_cast<MonoManager*>(GetManagerFromContext(kMonoManagerSlot));
}

ScriptingManager* GetScriptingManager()
{
    return GetMonoManager();
}

ScriptingClassPtr FindScriptingClassInAssembly(const char* assembly, const char* nameSpace, const char* className)
{
    const MonoManager* manager = GetMonoManager();
    return manager != nullptr ? manager->FindClassInAssembly(assembly, nameSpace, className) : nullptr;
}

ScriptingClassPtr FindModuleScriptingClass(const char* className, const char* moduleName)
{
    // The module "Physics" gives "VorelEngine.PhysicsModule.dll". A null module name is treated
    // like an empty one.
    const core::string assembly = FormatString("VorelEngine.%sModule.dll", moduleName != nullptr ? moduleName : "");
    for (const char* nameSpace : kModuleNamespaces)
    {
        if (ScriptingClassPtr klass = FindScriptingClassInAssembly(assembly.c_str(), nameSpace, className))
            return klass;
    }
    return nullptr;
}

const CommonScriptingClasses& GetCommonScriptingClasses()
{
    // Callers receive a reference in either case; without a manager it is this shared,
    // value-initialized table, so they test the single entries and not the table.
    static const CommonScriptingClasses s_None {};
    const MonoManager* manager = GetMonoManager();
    return manager != nullptr ? manager->GetCommonClasses() : s_None;
}

void RegisterScriptingClassesCallbacks(void (*setup)(), void (*cleanup)())
{
    // Both halves are checked separately, so repeating a registration or passing null for one half
    // is harmless. A set-up function registered after the set-up has run is not called until the
    // next one.
    s_SetupCallbacks.RegisterOnce(setup);
    s_CleanupCallbacks.RegisterOnce(cleanup);
}

void SetupCommonScriptingClasses(CommonScriptingClasses& classes)
{
    // The callbacks come first because FillCommonClasses already reads an entry of the core class
    // table.
    s_SetupCallbacks.Invoke();
    FillCommonClasses(classes);
    RunScriptingProxyLookups();
}

void CleanupCommonScriptingClasses(CommonScriptingClasses& classes)
{
    // The proxies, looked up last during set-up, are cleaned first. Resetting the table at the end
    // drops its class pointers, so none of them outlives the clean-up.
    RunScriptingProxyCleanups();
    s_CleanupCallbacks.Invoke();
    classes = CommonScriptingClasses {};
}

core::string GetScriptingDebuggerAgentOptions()
{
    return core::string();
}

void RegisterMonoManagerType()
{
    RegisterObjectClass<MonoManager>({ "MonoManager", "", "Core", 116, kConcreteClass });
}
