/*
 * Checks which group changes reach the subtree, how alphas combine up the hierarchy, and that the
 * stored fields survive serialization. Recorders write the messages their objects receive into a
 * shared journal as "name:message " entries. Attaching components and recorders can itself add
 * entries, so the tests clear the journal just before the step they measure.
 */
#include "Runtime/UI/CanvasGroup.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Runtime/Testing/Managed/InternalCallTestSupport.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"
#include "Runtime/UI/CanvasBindings.h"
#include "Runtime/UI/UITestScene.h"

namespace
{
using UI::CanvasGroup;
using Wrapper = ScriptingTests::CachedPtrWrapper;

class CanvasGroupTest : public UITestScene
{
protected:
    // The bindings must be registered before a test body resolves "VorelEngine.CanvasGroup" calls
    // by name.
    CanvasGroupTest() { RegisterCanvasBindings(); }
};

TEST_F(CanvasGroupTest, SetAlphaClampsAndTellsTheSubtreeOnlyOnAChange)
{
    GameObject& root = Element("Root");
    GameObject& child = Element("Child", &root);
    CanvasGroup& group = Add<CanvasGroup>(root);
    Recorder(root, "root");
    Recorder(child, "child");
    Journal().clear();

    auto setAlpha = ResolveInternalCallAs<void (*)(Wrapper*, float)>("VorelEngine.CanvasGroup::set_alpha");
    auto getAlpha = ResolveInternalCallAs<float (*)(Wrapper*)>("VorelEngine.CanvasGroup::get_alpha");
    // A new group stores 1. The request of 1.5 differs from that, so it is clamped back to 1 and
    // still broadcast once.
    setAlpha(ScriptingTests::WrapNativeObject(&group), 1.5f);
    EXPECT_EQ(1.0f, getAlpha(ScriptingTests::WrapNativeObject(&group)));
    EXPECT_EQ("root:OnCanvasGroupChanged child:OnCanvasGroupChanged ", Journal()) << "the subtree hears once";
    Journal().clear();
    setAlpha(ScriptingTests::WrapNativeObject(&group), 1.0f);
    EXPECT_EQ("", Journal()) << "the stored value again sends nothing";
    setAlpha(ScriptingTests::WrapNativeObject(&group), -0.5f);
    EXPECT_EQ(0.0f, group.GetAlpha());

    // These wrappers carry a null native pointer, and both accessors have to raise instead of
    // reading through it.
    EXPECT_EQ("NullReferenceException", RaisedException([&] { getAlpha(ScriptingTests::WrapNativeObject(nullptr)); }));
    EXPECT_EQ("NullReferenceException", RaisedException([&] { setAlpha(ScriptingTests::WrapNativeObject(nullptr), 0.5f); }));
}

TEST_F(CanvasGroupTest, EnablingAndDisablingTellTheSubtreeAndADisabledGroupCountsForNothing)
{
    GameObject& root = Element("Root");
    GameObject& child = Element("Child", &root);
    CanvasGroup& group = Add<CanvasGroup>(root);
    group.SetAlpha(0.5f);
    Recorder(child, "child");
    Journal().clear();

    group.SetEnabled(false);
    EXPECT_EQ("child:OnCanvasGroupChanged ", Journal());
    // The only group on the path is disabled, so the product stays at 1 although its stored alpha
    // is 0.5.
    EXPECT_EQ(1.0f, UI::GroupAlphaProduct(*child.QueryTransform(), nullptr, 1.0f));
    Journal().clear();
    group.SetAlpha(0.2f);
    EXPECT_EQ("", Journal()) << "a disabled group's alpha changes send nothing";
    group.SetEnabled(true);
    EXPECT_EQ("child:OnCanvasGroupChanged ", Journal());
    // The alpha set while the group was disabled was stored silently and takes effect now.
    EXPECT_FLOAT_EQ(0.2f, UI::GroupAlphaProduct(*child.QueryTransform(), nullptr, 1.0f));
}

TEST_F(CanvasGroupTest, AGroupThatIgnoresItsParentsEndsTheProductAndDropsTheInheritedAlpha)
{
    GameObject& canvas = Element("Canvas");
    GameObject& parent = Element("Parent", &canvas);
    GameObject& child = Element("Child", &parent);
    GameObject& leaf = Element("Leaf", &child);
    Add<CanvasGroup>(parent).SetAlpha(0.5f);
    CanvasGroup& childGroup = Add<CanvasGroup>(child);
    childGroup.SetAlpha(0.5f);
    const Transform* stop = canvas.QueryTransform();

    // Leaf has no group, so the walk multiplies 0.5 from Child and 0.5 from Parent, stops before
    // Canvas, then applies the inherited 0.8: 0.2 in all.
    EXPECT_FLOAT_EQ(0.25f * 0.8f, UI::GroupAlphaProduct(*leaf.QueryTransform(), stop, 0.8f));
    childGroup.SetIgnoreParentGroups(true);
    // Child now ends the walk, leaving its own 0.5 without Parent's 0.5 or the inherited 0.8.
    EXPECT_FLOAT_EQ(0.5f, UI::GroupAlphaProduct(*leaf.QueryTransform(), stop, 0.8f));
    // Starting at Parent, the walk never meets Child's group below it, so the inherited alpha
    // still counts: 0.4.
    EXPECT_FLOAT_EQ(0.5f * 0.8f, UI::GroupAlphaProduct(*parent.QueryTransform(), stop, 0.8f));
}

TEST_F(CanvasGroupTest, ReparentingUnderAGroupTellsTheMovedSubtree)
{
    GameObject& root = Element("Root");
    GameObject& other = Element("Other");
    Add<CanvasGroup>(other);
    GameObject& moved = Element("Moved", &root);
    Recorder(moved, "moved");
    Journal().clear();
    moved.QueryTransform()->SetParent(other.QueryTransform(), false);
    // Searches the journal instead of comparing all of it, because the move may record other
    // messages as well.
    EXPECT_NE(std::string::npos, Journal().find("moved:OnCanvasGroupChanged"));
}

std::string Describe(CanvasGroup& group)
{
    return std::to_string(group.GetAlpha()) + " " + std::to_string(group.GetInteractable()) + std::to_string(group.GetBlocksRaycasts()) +
        std::to_string(group.GetIgnoreParentGroups()) + std::to_string(group.GetEnabled());
}

CanvasGroup* MakeGroup()
{
    return static_cast<CanvasGroup*>(Object::Produce(&CanvasGroup::s_TypeRecord, &CanvasGroup::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

TEST_F(CanvasGroupTest, StoredFieldsRoundTripThroughEverySerializer)
{
    CanvasGroup* group = MakeGroup();
    // Twelve characters cover "1.000000", the space and the first three flags; the enabled flag
    // after them is cut off.
    EXPECT_EQ("1.000000 110", Describe(*group).substr(0, 12));
    // Values are moved off their defaults, since a field lost on the way would otherwise read back
    // as its default and pass unnoticed.
    group->SetAlpha(0.75f);
    group->SetInteractable(false);
    group->SetIgnoreParentGroups(true);
    CheckObjectThroughEverySerializer(*group, MakeGroup, [](CanvasGroup& value) { return Describe(value); });

    TypeTree tree;
    BuildTypeTree(*group, tree);
    EXPECT_TRUE(!FindTypeTreeNode(tree, "m_IgnoreParentGroups").IsNull());
    Object::DestroySingleObject(group);
}
}
