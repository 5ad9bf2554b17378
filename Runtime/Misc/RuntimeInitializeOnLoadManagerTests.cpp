#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace InitializeOnLoadTests
{
// Each method appends its name to the record.
struct Targets : OrvaneObject
{
    static std::string s_Record;
    static void EngineFirst() { s_Record += "EngineFirst "; }
    static void EngineSecond() { s_Record += "EngineSecond "; }
    static void UserFirst() { s_Record += "UserFirst "; }
    static void UserSecond() { s_Record += "UserSecond "; }
    static void Throws() { OrvaneRaiseArgument("initialisation failed"); }
};
std::string Targets::s_Record;
}

ORVANE_CLASS(InitializeOnLoadTests::Targets, "InitializeOnLoadTests", "Targets", kTestScriptImage, System::Object)
{
    ORVANE_METHOD("EngineFirst", &InitializeOnLoadTests::Targets::EngineFirst, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("EngineSecond", &InitializeOnLoadTests::Targets::EngineSecond, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("UserFirst", &InitializeOnLoadTests::Targets::UserFirst, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("UserSecond", &InitializeOnLoadTests::Targets::UserSecond, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Throws", &InitializeOnLoadTests::Targets::Throws, kOrvaneStatic, kOrvaneNotVirtual);
}

namespace
{
using InitializeOnLoadTests::Targets;
typedef RuntimeInitializeOnLoadManager Manager;

// Method indexes of the fixture's manager.
enum : int32_t
{
    kEngineFirst,
    kEngineSecond,
    kUserFirst,
    kUserSecond,
    kThrows,
    kMissingMethod,
    kMissingClass,
    kBadClassIndex,
    kBadAssemblyIndex,
};

Manager* MakeManager()
{
    return static_cast<Manager*>(Object::Produce(&Manager::s_TypeRecord, &Manager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

std::string Describe(const Manager& manager)
{
    std::string text;
    for (const core::string& name : manager.m_AssemblyNames)
        text += std::string("asm:") + name.c_str() + " ";
    for (const core::string& name : manager.m_NamespaceNames)
        text += std::string("ns:") + name.c_str() + " ";
    for (const Manager::ClassInfo& info : manager.m_ClassInfos)
        text += "class:" + std::to_string(info.m_AssemblyNameIndex) + "," + std::to_string(info.m_NamespaceIndex) + "," +
            info.m_ClassName.c_str() + "," + std::to_string(info.m_NumOfMethods) + "," + std::to_string(info.m_MethodIndex) + "," +
            (info.m_IsVorelClass ? "vorel " : "user ");
    for (const Manager::ClassMethodInfo& method : manager.m_ClassMethodInfos)
        text += "method:" + std::to_string(method.m_ClassIndex) + "," + method.m_MethodName.c_str() + "," + std::to_string(method.m_OrderNumber) + " ";
    for (const dynamic_array<int32_t>* list : { &manager.m_BeforeVorelMethodExecutionOrders, &manager.m_AfterVorelMethodExecutionOrders,
             &manager.m_BeforeMethodExecutionOrders, &manager.m_AfterMethodExecutionOrders })
    {
        text += "[";
        for (int32_t index : *list)
            text += std::to_string(index) + " ";
        text += "]";
    }
    return text;
}

// A manager in slot 16 naming the test targets, with methods and classes that do not resolve
// and records whose indexes lie outside their lists.
class RuntimeInitializeOnLoadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Targets::s_Record.clear();
        m_Previous = GetManagerFromContext(kRuntimeInitializeOnLoadManagerSlot);
        m_Manager = MakeManager();
        SetManagerInContext(kRuntimeInitializeOnLoadManagerSlot, m_Manager);

        m_Manager->m_AssemblyNames.push_back(core::string(kTestScriptImage));
        m_Manager->m_NamespaceNames.push_back(core::string("InitializeOnLoadTests"));
        AddClass(0, 0, "Targets");
        AddClass(0, 0, "StrippedClass");
        AddClass(7, 0, "Targets");
        const struct
        {
            int32_t classIndex;
            const char* name;
        } methods[] = { { 0, "EngineFirst" }, { 0, "EngineSecond" }, { 0, "UserFirst" }, { 0, "UserSecond" }, { 0, "Throws" },
            { 0, "StrippedMethod" }, { 1, "EngineFirst" }, { 9, "EngineFirst" }, { 2, "EngineFirst" } };
        for (const auto& method : methods)
        {
            Manager::ClassMethodInfo info;
            info.m_ClassIndex = method.classIndex;
            info.m_MethodName = method.name;
            m_Manager->m_ClassMethodInfos.push_back(info);
        }
    }

    void TearDown() override
    {
        SetManagerInContext(kRuntimeInitializeOnLoadManagerSlot, m_Previous);
        Object::DestroySingleObject(m_Manager);
    }

    void AddClass(int32_t assemblyIndex, int32_t namespaceIndex, const char* name)
    {
        Manager::ClassInfo info;
        info.m_AssemblyNameIndex = assemblyIndex;
        info.m_NamespaceIndex = namespaceIndex;
        info.m_ClassName = name;
        m_Manager->m_ClassInfos.push_back(info);
    }

    static void Fill(dynamic_array<int32_t>& list, std::initializer_list<int32_t> indexes)
    {
        list.clear();
        for (int32_t index : indexes)
            list.push_back(index);
    }

    ScopedFixtureMonoManager m_Scripting;
    Object* m_Previous = nullptr;
    Manager* m_Manager = nullptr;
};

TEST_F(RuntimeInitializeOnLoadManagerTest, EngineListsRunBeforeUserListsInListOrder)
{
    Fill(m_Manager->m_BeforeVorelMethodExecutionOrders, { kEngineSecond, kEngineFirst });
    Fill(m_Manager->m_BeforeMethodExecutionOrders, { kUserFirst });
    Fill(m_Manager->m_AfterVorelMethodExecutionOrders, { kEngineFirst });
    Fill(m_Manager->m_AfterMethodExecutionOrders, { kUserSecond, kUserFirst });
    // Order numbers are not consulted.
    m_Manager->m_ClassMethodInfos[kEngineSecond].m_OrderNumber = 100;

    Manager::ExecuteInitializeOnLoad(m_Manager, true);
    EXPECT_EQ(Targets::s_Record, "EngineSecond EngineFirst UserFirst ");
    Targets::s_Record.clear();
    Manager::ExecuteInitializeOnLoad(m_Manager, false);
    EXPECT_EQ(Targets::s_Record, "EngineFirst UserSecond UserFirst ");
}

TEST_F(RuntimeInitializeOnLoadManagerTest, OnlyTheFirstSceneLoadRunsTheBeforeLists)
{
    Fill(m_Manager->m_BeforeVorelMethodExecutionOrders, { kEngineFirst });
    Fill(m_Manager->m_BeforeMethodExecutionOrders, { kUserFirst });
    Fill(m_Manager->m_AfterMethodExecutionOrders, { kUserSecond });
    for (int32_t mode : { 0, 1 })
    {
        Manager::OnSceneObjectsLoaded(nullptr, mode);
        EXPECT_EQ(Targets::s_Record, "") << "mode " << mode;
    }
    Manager::OnSceneObjectsLoaded(nullptr, 2);
    EXPECT_EQ(Targets::s_Record, "EngineFirst UserFirst ");
}

TEST_F(RuntimeInitializeOnLoadManagerTest, MissingManagerOrEmptyListsRunNothing)
{
    Manager::ExecuteInitializeOnLoad(m_Manager, true);
    Manager::ExecuteInitializeOnLoad(m_Manager, false);
    EXPECT_EQ(Targets::s_Record, "");

    Fill(m_Manager->m_BeforeVorelMethodExecutionOrders, { kEngineFirst });
    SetManagerInContext(kRuntimeInitializeOnLoadManagerSlot, nullptr);
    EXPECT_EQ(GetRuntimeInitializeOnLoadManager(), nullptr);
    Manager::OnSceneObjectsLoaded(nullptr, 2);
    Manager::ExecuteInitializeOnLoad(GetRuntimeInitializeOnLoadManager(), false);
    EXPECT_EQ(Targets::s_Record, "");
}

TEST_F(RuntimeInitializeOnLoadManagerTest, UnresolvedMethodsAreSkippedSilentlyAndThrowingOnesAreLogged)
{
    Fill(m_Manager->m_BeforeMethodExecutionOrders, { kMissingClass, kUserFirst, kMissingMethod, kThrows, kUserSecond });
    ConsoleCapture console;
    Manager::ExecuteInitializeOnLoad(m_Manager, true);
    EXPECT_EQ(Targets::s_Record, "UserFirst UserSecond ");
    EXPECT_EQ(GetManagedModuleFixtureCalls().exceptionTextCalls, 1);
    EXPECT_FALSE(console.Contains("StrippedClass")) << console.Text();
    EXPECT_FALSE(console.Contains("StrippedMethod")) << console.Text();
}

TEST_F(RuntimeInitializeOnLoadManagerTest, IndexesOutsideTheirListsAreSkippedWithAnError)
{
    const struct
    {
        int32_t methodIndex;
        const char* list;
    } cases[] = {
        { 42, "m_ClassMethodInfos" },
        { -1, "m_ClassMethodInfos" },
        { kBadClassIndex, "m_ClassInfos" },
        { kBadAssemblyIndex, "m_AssemblyNames" },
    };
    for (const auto& test : cases)
    {
        Targets::s_Record.clear();
        Fill(m_Manager->m_AfterVorelMethodExecutionOrders, { test.methodIndex, kEngineFirst });
        ConsoleCapture console;
        Manager::ExecuteInitializeOnLoad(m_Manager, false);
        EXPECT_EQ(Targets::s_Record, "EngineFirst ") << test.methodIndex;
        EXPECT_TRUE(console.Contains(test.list)) << test.methodIndex << ": " << console.Text();
    }
    Targets::s_Record.clear();
    m_Manager->m_ClassInfos[0].m_NamespaceIndex = 3;
    ConsoleCapture console;
    Manager::ExecuteInitializeOnLoad(m_Manager, false);
    EXPECT_EQ(Targets::s_Record, "");
    EXPECT_TRUE(console.Contains("m_NamespaceNames")) << console.Text();
}

TEST_F(RuntimeInitializeOnLoadManagerTest, ListsRoundTripThroughEverySerializer)
{
    m_Manager->m_ClassInfos[1].m_NumOfMethods = 3;
    m_Manager->m_ClassInfos[1].m_MethodIndex = 5;
    m_Manager->m_ClassInfos[1].m_IsVorelClass = true;
    m_Manager->m_ClassMethodInfos[2].m_OrderNumber = -7;
    Fill(m_Manager->m_BeforeVorelMethodExecutionOrders, { 1, 0 });
    Fill(m_Manager->m_AfterVorelMethodExecutionOrders, { 4 });
    Fill(m_Manager->m_BeforeMethodExecutionOrders, { 2, 3, 8 });
    Fill(m_Manager->m_AfterMethodExecutionOrders, { 6 });
    CheckObjectThroughEverySerializer(*m_Manager, MakeManager, Describe);

    TypeTree tree;
    BuildTypeTree(*m_Manager, tree);
    std::string fields;
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        fields += std::string(field.Name()) + ":" + field.Type() + " ";
    EXPECT_EQ(fields, "m_AssemblyNames:vector m_NamespaceNames:vector m_ClassInfos:vector m_ClassMethodInfos:vector "
                      "m_BeforeVorelMethodExecutionOrders:vector m_AfterVorelMethodExecutionOrders:vector "
                      "m_BeforeMethodExecutionOrders:vector m_AfterMethodExecutionOrders:vector ");
}
}
