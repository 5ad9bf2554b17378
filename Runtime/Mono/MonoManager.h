#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/SerializedData/SerializeDefines.h"

class MonoScript;
struct TypeRecord;

// The engine side of the managed classes: the class-library handles, the managed class of every
// native class and the reverse. Built on the main thread when the assemblies load; read from
// any attached thread afterwards without locks.
class ScriptingManager : public GlobalGameManager
{
public:
    // Takes manager slot 5 at once.
    explicit ScriptingManager(MemLabelId label);

    // The native-type table entry at the type's runtime index; null when none.
    ScriptingClassPtr GetClassForNativeType(const TypeRecord* type) const;
    // Binary search of the class-to-native pairs; null when the class has no native type.
    const TypeRecord* GetNativeTypeForClass(ScriptingClassPtr klass) const;
    // A new object of the class without running its constructor; null for a null class.
    ScriptingObjectPtr CreateScriptingObjectIfClass(ScriptingClassPtr klass) const;

    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }

    // Managed class of every native type derived from Object (the nearest base's when the type
    // has none), and the pairs of the types that have one of their own, sorted by class.
    void BuildNativeTypeClassTable();

protected:
    ~ScriptingManager() override;

    struct ClassToNativeType
    {
        ScriptingClassPtr klass;
        const TypeRecord* type;
    };

    CommonScriptingClasses m_CommonClasses {};
    dynamic_array<ScriptingClassPtr> m_NativeTypeTable;   // by runtime type index
    dynamic_array<ClassToNativeType> m_ClassToNativeType; // sorted by class handle, no class twice
};

// The managed assemblies of the game: loads them, answers class look-ups by assembly file and
// runs the set-up and tear-down of every class table.
class MonoManager : public ScriptingManager
{
    DECLARE_OBJECT_CLASS(MonoManager, GlobalGameManager)
public:
    explicit MonoManager(MemLabelId label);

    // Loads the assemblies, sets up the class tables and the native-type table, and installs the
    // managed stack-trace extraction.
    void AwakeFromLoad(int32_t mode) override;

    // Registers every internal call, then starts the runtime with its root domain. Always true.
    static bool InitializeScriptingRuntime(const char* configFolder, const char* dataFolder, int32_t argumentCount, const char* const* arguments);
    static void ShutdownScriptingRuntime();

    // Quiet; "mscorlib.dll" names the class library.
    ScriptingClassPtr FindClassInAssembly(const char* assembly, const char* nameSpace, const char* className) const;
    // The listed name when the index is in range and its image loaded, else empty.
    core::string GetAssemblyName(uint32_t index) const;
    // -1 when the image is not one of the loaded assemblies.
    int32_t GetAssemblyIndexOfImage(ScriptingImagePtr image) const;

    DECLARE_OBJECT_SERIALIZE()

    dynamic_array<PPtr<MonoScript> > m_Scripts;
    dynamic_array<core::string> m_AssemblyNames;    // assembly files in load order
    dynamic_array<int32_t> m_AssemblyTypes;         // one type word per assembly

protected:
    ~MonoManager() override;

private:
    struct AssemblyIndexEntry
    {
        core::string name;  // as listed, or the bare name without folders and extension
        int32_t index;
    };

    void LoadAssemblies();
    void SetupScriptingClasses();
    int32_t FindAssemblyIndex(const char* name) const;

    dynamic_array<ScriptingImagePtr> m_Images;          // parallel to m_AssemblyNames; null where not loaded
    dynamic_array<AssemblyIndexEntry> m_AssemblyIndex;  // few entries; searched at set-up only
};

// Manager slot 5; null before the global managers are loaded.
MonoManager* GetMonoManager();
ScriptingManager* GetScriptingManager();

// Quiet class look-up by assembly file through the manager; null without a manager.
ScriptingClassPtr FindScriptingClassInAssembly(const char* assembly, const char* nameSpace, const char* className);
// The class in "VorelEngine.<module>Module.dll", tried in the engine's module namespaces in order.
ScriptingClassPtr FindModuleScriptingClass(const char* className, const char* moduleName);
const CommonScriptingClasses& GetCommonScriptingClasses();

// Adds the pair to the set-up and clean-up callbacks of the class tables, each at most once.
void RegisterScriptingClassesCallbacks(void (*setup)(), void (*cleanup)());
// Domain set-up: every set-up callback, the class-library handles, every proxy look-up.
void SetupCommonScriptingClasses(CommonScriptingClasses& classes);
// Domain tear-down: every proxy clean-up, every clean-up callback, then the record is zeroed.
void CleanupCommonScriptingClasses(CommonScriptingClasses& classes);

// Option text for a managed debugger agent; empty here.
core::string GetScriptingDebuggerAgentOptions();

void RegisterMonoManagerType();
