#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/SerializedData/SerializeDefines.h"

struct VorelScene;

// The static managed methods marked to run when the game starts, before the first scene's
// objects awake or after that scene has loaded. The build fills the lists in run order; at run
// time each method is only looked up by name and invoked. Main thread only.
class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(RuntimeInitializeOnLoadManager, GlobalGameManager)
public:
    struct ClassInfo
    {
        int32_t m_AssemblyNameIndex = 0;  // into m_AssemblyNames
        int32_t m_NamespaceIndex = 0;     // into m_NamespaceNames
        core::string m_ClassName;
        int32_t m_NumOfMethods = 0;       // stored, not used at run time
        int32_t m_MethodIndex = 0;        // stored, not used at run time
        bool m_IsVorelClass = false;      // stored, not used at run time

        static const char* GetTypeString() { return "ClassInfo"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct ClassMethodInfo
    {
        int32_t m_ClassIndex = 0;         // into m_ClassInfos
        core::string m_MethodName;
        int32_t m_OrderNumber = 0;        // stored, not used: the lists are in run order

        static const char* GetTypeString() { return "ClassMethodInfo"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    explicit RuntimeInitializeOnLoadManager(MemLabelId label);

    // Stored with transfer version 1, the eight lists in declaration order.
    DECLARE_OBJECT_SERIALIZE()

    // The scene-objects-loaded callback: for load mode 2 (the first scene at start-up) runs the
    // "before" lists of the manager in the manager table; other modes run nothing.
    static void OnSceneObjectsLoaded(VorelScene* scene, int32_t loadMode);
    // Runs copies of the engine list, then of the user list of the phase. A null manager runs
    // nothing.
    static void ExecuteInitializeOnLoad(RuntimeInitializeOnLoadManager* manager, bool before);

    // Invokes the methods that the indexes name, in order. An index outside its list is logged
    // and skipped; a class or method that is not found is skipped silently; an exception is
    // logged and the next method runs.
    void ExecuteMethods(const dynamic_array<int32_t>& methodIndexes);

    dynamic_array<core::string> m_AssemblyNames;
    dynamic_array<core::string> m_NamespaceNames;
    dynamic_array<ClassInfo> m_ClassInfos;
    dynamic_array<ClassMethodInfo> m_ClassMethodInfos;
    dynamic_array<int32_t> m_BeforeVorelMethodExecutionOrders;
    dynamic_array<int32_t> m_AfterVorelMethodExecutionOrders;
    dynamic_array<int32_t> m_BeforeMethodExecutionOrders;
    dynamic_array<int32_t> m_AfterMethodExecutionOrders;

protected:
    ~RuntimeInitializeOnLoadManager() override = default;
};

// The manager of slot 16; null when the global managers did not bring one.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager();

void RegisterRuntimeInitializeOnLoadManagerType();
