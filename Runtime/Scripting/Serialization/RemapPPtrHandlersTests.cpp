/*
 * Runs managed objects through the reference-remapping handlers and checks both the ids the
 * functor receives and what the fields hold afterwards. The fixture wraps an object as a field
 * value, transfers it with a new remapper per call and keeps one functor for the whole test, so
 * recorded ids add up over several passes. Wrappers made here without a native object count as
 * destroyed and yield id 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/IIMGUI.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/Serialization/ManagedFieldAccess.h"
#include "Runtime/Scripting/Serialization/ManagedSerializationTestClasses.h"
#include "Runtime/Scripting/Serialization/ScriptingTransferHandlerTable.h"
#include "Runtime/Scripting/Serialization/SerializationCommandBuilder.h"
#include "Runtime/SerializedData/Remapping/RemapPPtr.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"

using namespace SerializationTests;

namespace
{
// Records every id it sees and answers it moved by offset.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    InstanceID GenerateInstanceID(InstanceID id, int32_t) override
    {
        ids.push_back(id);
        // With the default offset of 0 the answer equals the id, so a write-back pass then changes
        // no id.
        return id + offset;
    }

    std::vector<InstanceID> ids;
    InstanceID offset = 0;
};

class RemapPPtrHandlersTest : public ::testing::Test
{
protected:
    template<class T>
    void Remap(T* object, TransferFlags flags, bool writeBack)
    {
        RemapPPtr remapper(flags, writeBack, m_Functor);
        ManagedFieldsValue value = MakeManagedFieldsValue(object);
        value.Transfer(remapper);
    }

    ScopedFixtureMonoManager m_Manager;
    RecordingFunctor m_Functor;
};

TEST_F(RemapPPtrHandlersTest, ClassWithoutReferencesHasAnEmptyList)
{
    // The command list is built directly from the registered table, without an object or a
    // remapper. The int, float, string and vector fields must leave no command behind.
    ScriptingClassPtr klass = SerializationTestClass<NumbersAndStrings>();
    SerializationBuildState state { klass, &GetCoreScriptingClasses(), 0, kTransferKindKeyRemapPPtr, GetTransferKindHandlers(kTransferKindKeyRemapPPtr), nullptr };
    ASSERT_NE(state.table, nullptr);
    SerializationCommandList list;
    BuildSerializationCommands(state, list, false, nullptr);
    EXPECT_TRUE(list.commands.empty());
}

TEST_F(RemapPPtrHandlersTest, ReferenceToDestroyedObjectBecomesNullWithoutWriteBack)
{
    Reference* object = OrvaneNew<Reference>();
    object->target = OrvaneNew<Texture2D>();
    Remap(object, 0, false);
    // The destroyed target is passed on as id 0 rather than skipped. The slot is then reset to the
    // object of id 0, which is null, even though nothing is written back.
    EXPECT_EQ(m_Functor.ids, std::vector<InstanceID> { 0 });
    EXPECT_EQ(object->target, nullptr);
}

TEST_F(RemapPPtrHandlersTest, NullArrayBecomesEmptyOnlyWithWriteBack)
{
    ReferenceArray* object = OrvaneNew<ReferenceArray>();
    // Without write-back the handler visits a temporary empty array and drops it; with write-back
    // that array is stored in the field.
    Remap(object, 0, false);
    EXPECT_EQ(object->targets, nullptr);
    Remap(object, 0, true);
    ASSERT_NE(object->targets, nullptr);
    EXPECT_EQ(object->targets->Length(), 0);
}

TEST_F(RemapPPtrHandlersTest, ArrayIdsPassInIndexOrder)
{
    ReferenceArray* object = OrvaneNew<ReferenceArray>();
    object->targets = OrvaneNewArrayOf<Texture2D*>(3);
    object->targets->Elements()[0] = OrvaneNew<Texture2D>();
    object->targets->Elements()[2] = OrvaneNew<Texture2D>();
    Remap(object, 0, true);
    // Element 1 is null and still passes an id, so three elements give three ids.
    EXPECT_EQ(m_Functor.ids, (std::vector<InstanceID> { 0, 0, 0 }));
    for (int32_t index = 0; index < 3; ++index)
        EXPECT_EQ(object->targets->Elements()[index], nullptr);
}

TEST_F(RemapPPtrHandlersTest, StylePassesItsNineIdsInOrder)
{
    if (GetIIMGUI() == nullptr)
        GTEST_SKIP() << "the immediate-mode GUI module is not registered";
    // The wrapper points at a record the test owns.
    GUIStyle record;
    GUIStyle* style = &record;
    StyleField* object = OrvaneNew<StyleField>();
    object->style = reinterpret_cast<VorelEngine::GUIStyle*>(CreateScriptingObject(GetIIMGUI()->GetGUIStyleClass()));
    ASSERT_NE(object->style, nullptr);
    object->style->m_Ptr = style;
    // Backgrounds get 1 to 8 and the font 9, so the recorded sequence shows the order of the
    // visit.
    for (int32_t state = 0; state < kGUIStyleStateCount; ++state)
        style->m_States[state].background = state + 1;
    style->m_Font = 9;

    // The offset separates answers from stored ids: the functor returns 109 for the font, but
    // without write-back the record keeps 9.
    m_Functor.offset = 100;
    Remap(object, 0, false);
    EXPECT_EQ(m_Functor.ids, (std::vector<InstanceID> { 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_EQ(style->m_Font, 9);

    Remap(object, 0, true);
    EXPECT_EQ(style->m_States[0].background, 101);
    EXPECT_EQ(style->m_Font, 109);
    // The record is the test's: the wrapper must not free it when it is collected.
    object->style->m_Ptr = nullptr;

    // A null style slot gets a new style object even in a pass that writes nothing back.
    StyleField* empty = OrvaneNew<StyleField>();
    Remap(empty, 0, false);
    EXPECT_NE(empty->style, nullptr);
}

TEST_F(RemapPPtrHandlersTest, CloningPassCallsOnlyOnAfterDeserialize)
{
    // 0x4080 contains bit 7 (0x80), which suppresses OnBeforeSerialize; the other two flag values
    // lack it. OnAfterDeserialize depends on write-back alone. Each expected 2 is one call for the
    // outer object and one for the nested object.
    const struct
    {
        TransferFlags flags;
        bool writeBack;
        int32_t before;
        int32_t after;
    } cases[] = {
        { 0x4080, true, 0, 2 },
        { 0x2002000, false, 2, 0 },
        { 0, false, 2, 0 },
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.flags);
        CallbackOwner* object = OrvaneNew<CallbackOwner>();
        // The counters are static and would otherwise carry over from the previous case.
        Counted::s_Before = 0;
        Counted::s_After = 0;
        Remap(object, test.flags, test.writeBack);
        EXPECT_EQ(Counted::s_Before, test.before);
        EXPECT_EQ(Counted::s_After, test.after);
        // The test leaves inner unset, so the pass itself has to create the nested object, with or
        // without write-back.
        EXPECT_NE(object->inner, nullptr);
    }
}
}
