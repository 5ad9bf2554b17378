/*
 * Records GUI elements as a tree of groups during the layout event, sizes that tree, and hands the
 * stored rectangles back during later events. A begin call picks the cache for an id and copies
 * its group pointers into s_Current, which the group and rectangle calls then work on. Opening a
 * group makes it the receiver of new entries, and closing it returns to the parent through the
 * group stack. Later events have to repeat the calls of the layout event in the same order,
 * because entries are matched by position.
 */
#include "managed/engine-api/imgui/GUILayoutUtility.h"

#include "Platform/ManagedRuntime/ClassLibrary/Activator.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/ObjectStack.h"
#include "managed/engine-api/imgui/GUIContent.h"
#include "managed/engine-api/imgui/Event.h"
#include "managed/engine-api/imgui/GUILayout.h"
#include "managed/engine-api/imgui/GUILayoutGroup.h"
#include "managed/engine-api/imgui/GUIStyle.h"
#include "managed/engine-api/imgui/GUIUtility.h"
#include "managed/engine-api/imgui/IMGUIModule.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/engine-api/services/display-and-input/Screen.h"

namespace
{
using VorelEngine::Rect;

// Both pointers start null and go to OrvaneInternalCall together with the full managed signature;
// its result is then called with the window id and a rectangle.
void (*s_GetWindowRect)(int32_t, Rect*) = nullptr;
void (*s_MoveWindow)(int32_t, Rect*) = nullptr;

VorelEngine::EventType CurrentType() { return VorelEngine::Event::get_current()->get_type(); }

// Checked downcast: null passes through unchanged, and an object of another class raises an
// invalid-cast exception.
VorelEngine::GUILayoutGroup* AsGroup(OrvaneObject* object)
{
    if (object != nullptr && !OrvaneIsInstance(object, OrvaneClassOf<VorelEngine::GUILayoutGroup>()))
        OrvaneRaiseInvalidCast(object->klass, OrvaneClassOf<VorelEngine::GUILayoutGroup>());
    return static_cast<VorelEngine::GUILayoutGroup*>(object);
}

// The cache's groups and stack become the current ones.
void TakeCache(VorelEngine::GUILayoutUtility::LayoutCache* cache)
{
    // Only pointers are copied. The stack object stays shared, so a push through s_Current also
    // shows in the cache, while a later change of s_Current's m_TopLevel leaves the cache's root
    // in place.
    VorelEngine::GUILayoutUtility::LayoutCache* current = VorelEngine::GUILayoutUtility::s_Current;
    current->m_TopLevel = cache->m_TopLevel;
    current->m_GroupStack = cache->m_GroupStack;
    current->m_Windows = cache->m_Windows;
}

// A layout event starts the cache over with a new top-level group.
void RestartCache(VorelEngine::GUILayoutUtility::LayoutCache* cache, VorelEngine::GUILayoutGroup* topLevel)
{
    using VorelEngine::GUILayoutUtility;
    // The cache and s_Current are separate objects, so each new group is written to both. The
    // stack needs no second write because SelectCache has already made them share it.
    cache->m_TopLevel = topLevel;
    GUILayoutUtility::s_Current->m_TopLevel = topLevel;
    // Clearing first drops groups left open by an earlier pass, so the new root is at the bottom
    // of the stack.
    cache->m_GroupStack->Clear();
    cache->m_GroupStack->Push(topLevel);
    VorelEngine::GUILayoutGroup* windows = VorelEngine::GUILayoutGroup::New();
    cache->m_Windows = windows;
    GUILayoutUtility::s_Current->m_Windows = windows;
}

// The cast comes before the division, so fractions survive: 640 pixels at 2 pixels per point give
// 320 points.
float ScreenWidthInPoints()
{
    return static_cast<float>(VorelEngine::Screen::get_width()) / VorelEngine::GUIUtility::get_pixelsPerPoint();
}
float ScreenHeightInPoints()
{
    return static_cast<float>(VorelEngine::Screen::get_height()) / VorelEngine::GUIUtility::get_pixelsPerPoint();
}
}

namespace VorelEngine
{
GUILayoutUtility::CacheMap* GUILayoutUtility::s_LayoutCaches = nullptr;
GUILayoutUtility::CacheMap* GUILayoutUtility::s_WindowCaches = nullptr;
// Null until cctor has run, which is why the entry points that read it call EnsureStatics first.
GUILayoutUtility::LayoutCache* GUILayoutUtility::s_Current = nullptr;
Rect GUILayoutUtility::s_PlaceholderRect { 0.0f, 0.0f, 1.0f, 1.0f };
GUIStyle* GUILayoutUtility::s_SpaceStyle = nullptr;

GUILayoutUtility::LayoutCache* GUILayoutUtility::LayoutCache::New()
{
    LayoutCache* cache = OrvaneNew<LayoutCache>();
    cache->ctor();
    return cache;
}

// Leaves the same shape as RestartCache: an empty root that is also the only item on the stack, so
// entries can be added before any layout event.
void GUILayoutUtility::LayoutCache::ctor()
{
    m_TopLevel = GUILayoutGroup::New();
    m_GroupStack = VorelEngineInternal::ObjectStack::New();
    m_Windows = GUILayoutGroup::New();
    m_GroupStack->Push(m_TopLevel);
}

// s_Current gets a cache of its own that is in neither map. Selecting a cache overwrites its
// pointers but does not replace the object.
void GUILayoutUtility::cctor()
{
    s_LayoutCaches = CacheMap::New();
    s_WindowCaches = CacheMap::New();
    s_Current = LayoutCache::New();
    s_PlaceholderRect = Rect { 0.0f, 0.0f, 1.0f, 1.0f };
}

void GUILayoutUtility::EnsureStatics() { OrvaneEnsureClassInitialized(OrvaneClassOf<GUILayoutUtility>()); }

Rect GUILayoutUtility::Internal_GetWindowRect(int32_t windowID)
{
    Rect rect { 0.0f, 0.0f, 0.0f, 0.0f };
    Internal_GetWindowRect_Injected(windowID, &rect);
    return rect;
}

void GUILayoutUtility::Internal_GetWindowRect_Injected(int32_t windowID, Rect* rect)
{
    OrvaneInternalCall(s_GetWindowRect, "VorelEngine.GUILayoutUtility::Internal_GetWindowRect_Injected(System.Int32,VorelEngine.Rect&)")(windowID, rect);
}

// The rectangle arrives by value, so the native side gets the address of this call's copy and
// cannot change the caller's.
void GUILayoutUtility::Internal_MoveWindow(int32_t windowID, Rect rect) { Internal_MoveWindow_Injected(windowID, &rect); }

void GUILayoutUtility::Internal_MoveWindow_Injected(int32_t windowID, Rect* rect)
{
    OrvaneInternalCall(s_MoveWindow, "VorelEngine.GUILayoutUtility::Internal_MoveWindow_Injected(System.Int32,VorelEngine.Rect&)")(windowID, rect);
}

// Finds or creates the cache for an id and makes it current. Callers get the cache back because a
// layout event must restart it as well as s_Current.
GUILayoutUtility::LayoutCache* GUILayoutUtility::SelectCache(int32_t id, bool isWindow)
{
    EnsureStatics();
    // Separate maps keep ids apart: window 5 and behaviour 5 each have their own cache.
    CacheMap* caches = isWindow ? s_WindowCaches : s_LayoutCaches;
    LayoutCache* cache = nullptr;
    if (!caches->TryGetValue(id, &cache))
    {
        cache = LayoutCache::New();
        caches->set_Item(id, cache);
    }
    TakeCache(cache);
    return cache;
}

// A layout event throws the old tree away and records a new one; any other event goes back to the
// root of the recorded tree.
void GUILayoutUtility::Begin(int32_t instanceID)
{
    LayoutCache* cache = SelectCache(instanceID, false);
    if (CurrentType() == EventType_Layout)
        RestartCache(cache, GUILayoutGroup::New());
    else
        TakeCache(cache);
}

// Works like Begin, but the new root carries the window's style, id and options. Outside the
// layout event these arguments are ignored, since the recorded root already has them.
void GUILayoutUtility::BeginWindow(int32_t windowID, GUIStyle* style, OrvaneArrayOf<GUILayoutOption*>* options)
{
    LayoutCache* cache = SelectCache(windowID, true);
    if (CurrentType() != EventType_Layout)
    {
        TakeCache(cache);
        return;
    }
    GUILayoutGroup* topLevel = GUILayoutGroup::New();
    topLevel->set_style(style);
    // Layout tests this id: a root whose id is not -1 is sized by LayoutOneGroup and not against
    // the screen.
    topLevel->m_WindowID = windowID;
    if (options != nullptr)
        topLevel->ApplyOptions(options);
    RestartCache(cache, topLevel);
}

// Opens a group inside the current one, by creating it while recording or by fetching the recorded
// one otherwise. Each call needs an EndLayoutGroup to make the parent current again.
GUILayoutGroup* GUILayoutUtility::BeginLayoutGroup(GUIStyle* style, OrvaneArrayOf<GUILayoutOption*>* options, System::Type* layoutType)
{
    EnsureStatics();
    GUILayoutGroup* group = nullptr;
    const EventType type = CurrentType();
    // A used event also gets a fresh group, so it does not depend on what was recorded at this
    // position.
    if (type == EventType_Layout || type == EventType_Used)
    {
        group = CreateGroupOfType(layoutType);
        group->set_style(style);
        if (options != nullptr)
            group->ApplyOptions(options);
        s_Current->m_TopLevel->Add(group);
    }
    else
    {
        // GetNext advances through the parent's entries, so an additional or missing element
        // earlier in the event shifts which entry turns up here.
        GUILayoutEntry* next = s_Current->m_TopLevel->GetNext();
        if (next == nullptr || !OrvaneIsInstance(next, OrvaneClassOf<GUILayoutGroup>()))
        {
            // The event type is boxed so that its virtual ToString can supply the text for the
            // message.
            const std::string message = "A layout group was opened where the layout event recorded none, during an event of type "
                + OrvaneStringToUTF8(OrvaneCallVirtual<OrvaneString*>(OrvaneBox(OrvaneClassOf<EventType>(), &type), OrvaneObject::kSlotToString));
            System::RaiseNew<System::ArgumentException>(message.c_str());
        }
        group = static_cast<GUILayoutGroup*>(next);
        // Starts the group's own entries from the first again, as they are read once per event.
        group->ResetCursor();
    }
    // The group goes on the stack and becomes the receiver, so entries that follow are nested in
    // it until it is closed.
    s_Current->m_GroupStack->Push(group);
    s_Current->m_TopLevel = group;
    return group;
}

void GUILayoutUtility::EndLayoutGroup()
{
    EnsureStatics();
    VorelEngineInternal::ObjectStack* stack = s_Current->m_GroupStack;
    if (stack->get_Count() <= 0)
    {
        Debug::LogError(OrvaneNewString("A layout group was closed that was never opened: each End needs its Begin in the same OnGUI call."));
        return;
    }
    stack->Pop();
    // The item now on top is the parent. If the pop emptied the stack, a fresh group keeps
    // m_TopLevel non-null for the calls that follow.
    s_Current->m_TopLevel = stack->get_Count() > 0 ? AsGroup(stack->Peek()) : GUILayoutGroup::New();
}

Rect GUILayoutUtility::GetRect(GUIContent* content, GUIStyle* style, OrvaneArrayOf<GUILayoutOption*>* options)
{
    return DoGetRect(content, style, options);
}

// Adds an entry and returns a placeholder during layout, and returns the calculated rectangle in
// later events. Callers must not position anything by the placeholder.
Rect GUILayoutUtility::DoGetRect(GUIContent* content, GUIStyle* style, OrvaneArrayOf<GUILayoutOption*>* options)
{
    GUIUtility::RequireOnGUI();
    EnsureStatics();
    const EventType type = CurrentType();
    if (type == EventType_Layout)
    {
        if (style == nullptr)
            OrvaneRaiseNullReference();
        // Such a style has no height until its width is settled, so the entry keeps the content
        // for measuring later.
        if (style->get_heightDependsOnWidth())
            s_Current->m_TopLevel->Add(GUIWrappedTextEntry::New(style, content, options));
        else
        {
            // An axis without a maximum option stays 0. With a single maximum width of 100 the
            // constraints are (100, 0); if an option is repeated, the last one wins.
            Vector2 constraints { 0.0f, 0.0f };
            if (options != nullptr)
            {
                for (int32_t index = 0; index < options->Length(); ++index)
                {
                    GUILayoutOption* option = (*options)[index];
                    if (option->m_Kind == GUILayoutOption::Kind_MaxWidth)
                        constraints.x = LayoutOptionFloat(option);
                    else if (option->m_Kind == GUILayoutOption::Kind_MaxHeight)
                        constraints.y = LayoutOptionFloat(option);
                }
            }
            const Vector2 size = style->CalcSizeWithConstraints(content, constraints);
            // Each measured length is passed twice, so a content size of 80 by 20 gives equal
            // lower and upper bounds of 80 and 20.
            s_Current->m_TopLevel->Add(GUILayoutEntry::New(size.x, size.x, size.y, size.y, style, options));
        }
        return s_PlaceholderRect;
    }
    // Returns before GetNext, so a used event does not advance the group's cursor.
    if (type == EventType_Used)
        return s_PlaceholderRect;
    return s_Current->m_TopLevel->GetNext()->rect;
}

// Widths are settled before heights in each branch, because wrapped text needs its final width to
// know its height.
void GUILayoutUtility::Layout()
{
    EnsureStatics();
    GUILayoutGroup* topLevel = s_Current->m_TopLevel;
    if (topLevel->m_WindowID == -1)
    {
        topLevel->CalcWidth();
        // The root takes the smaller of the screen and its own maximum: 320 points of screen and a
        // maximum of 200 give 200.
        topLevel->SetHorizontal(0.0f, Mathf::Min(ScreenWidthInPoints(), topLevel->maxWidth));
        topLevel->CalcHeight();
        topLevel->SetVertical(0.0f, Mathf::Min(ScreenHeightInPoints(), topLevel->maxHeight));
    }
    else
        LayoutOneGroup(topLevel);
    LayoutWindowGroups(s_Current->m_Windows);
}

// Unlike Layout, this gives the root the full screen size whatever its maximum is, and does not
// look at its window id.
void GUILayoutUtility::LayoutToScreen()
{
    EnsureStatics();
    GUILayoutGroup* topLevel = s_Current->m_TopLevel;
    if (topLevel == nullptr)
    {
        Debug::LogError(OrvaneNewString("There is no layout group to lay out on the screen."));
        return;
    }
    topLevel->CalcWidth();
    topLevel->SetHorizontal(0.0f, ScreenWidthInPoints());
    topLevel->CalcHeight();
    topLevel->SetVertical(0.0f, ScreenHeightInPoints());
    LayoutWindowGroups(s_Current->m_Windows);
}

// Sizes each recorded window group as a tree of its own, outside the root's layout. An entry that
// is not a group raises an invalid cast.
void GUILayoutUtility::LayoutWindowGroups(GUILayoutGroup* windows)
{
    const int32_t count = windows->m_Entries->get_Count();
    for (int32_t index = 0; index < count; ++index)
        LayoutOneGroup(AsGroup(windows->m_Entries->get_Item(index)));
    // Rewinds the cursor so that the next read starts at the first window.
    windows->ResetCursor();
}

void GUILayoutUtility::LayoutOneGroup(GUILayoutGroup* group)
{
    if (!group->m_IsWindow)
    {
        // The limits are read before CalcWidth, and the maximum it leaves is then held to them.
        // With limits 100 to 300, a new maximum of 450 gives 300 and one of 80 gives 100.
        const float minWidth = group->minWidth;
        const float maxWidth = group->maxWidth;
        group->CalcWidth();
        group->SetHorizontal(group->rect.m_XMin, Mathf::Clamp(group->maxWidth, minWidth, maxWidth));
        const float minHeight = group->minHeight;
        const float maxHeight = group->maxHeight;
        group->CalcHeight();
        group->SetVertical(group->rect.m_YMin, Mathf::Clamp(group->maxHeight, minHeight, maxHeight));
        return;
    }
    group->CalcWidth();
    // A window's position and size are held on the native side, so they are fetched here and not
    // taken from the group's rectangle.
    const Rect window = Internal_GetWindowRect(group->m_WindowID);
    // Here the limits are those after CalcWidth: a window 500 wide with limits 100 to 400 becomes
    // 400.
    group->SetHorizontal(window.m_XMin, Mathf::Clamp(window.m_Width, group->minWidth, group->maxWidth));
    group->CalcHeight();
    group->SetVertical(window.m_YMin, Mathf::Clamp(window.m_Height, group->minHeight, group->maxHeight));
    // Comes last, since the group's rectangle is complete only after both axes are set.
    Internal_MoveWindow(group->m_WindowID, group->rect);
}

// The type is checked before an instance is made, so a wrong class gives an ArgumentException and
// its constructor does not run.
GUILayoutGroup* GUILayoutUtility::CreateGroupOfType(System::Type* type)
{
    if (!System::TypeOf<GUILayoutGroup*>()->IsAssignableFrom(type))
        System::RaiseNew<System::ArgumentException>("A layout group must be made from GUILayoutGroup or a class derived from it.");
    return AsGroup(System::Activator::CreateInstance(type));
}

GUIStyle* GUILayoutUtility::get_spaceStyle()
{
    if (s_SpaceStyle == nullptr)
        s_SpaceStyle = GUIStyle::New();
    // Set on each call because the style is one shared object, so a change made by a caller lasts
    // only until the next call.
    s_SpaceStyle->set_stretchWidth(false);
    return s_SpaceStyle;
}
}

ORVANE_CLASS(VorelEngine::GUILayoutUtility::LayoutCache, "", "LayoutCache", kIMGUIModule, System::Object)
{
    ORVANE_NESTED_IN(VorelEngine::GUILayoutUtility);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_FIELD(m_TopLevel, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_GroupStack, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Windows, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &VorelEngine::GUILayoutUtility::LayoutCache::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

// Describes the dictionary from ids to layout caches, which serves both cache maps.
ORVANE_CLASS(VorelEngine::GUILayoutUtility::CacheMap, "System.Collections.Generic", "Dictionary`2", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(System::Collections::Generic::Dictionary<OrvaneGenericParameter<0>, OrvaneGenericParameter<1>>, int32_t,
        VorelEngine::GUILayoutUtility::LayoutCache*);
    System::Collections::Generic::DescribeDictionary<int32_t, VorelEngine::GUILayoutUtility::LayoutCache*>(builder);
}

ORVANE_CLASS(VorelEngine::GUILayoutUtility, "VorelEngine", "GUILayoutUtility", kIMGUIModule, System::Object)
{
    using VorelEngine::GUILayoutUtility;
    ORVANE_STATIC_FIELD(s_LayoutCaches, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_WindowCaches, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_Current, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_PlaceholderRect, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_SpaceStyle, kOrvaneFieldPrivate);
    // Registers cctor as the class's static constructor, the initialization that EnsureStatics
    // asks the runtime for.
    ORVANE_STATIC_CONSTRUCTOR(&GUILayoutUtility::cctor);
    ORVANE_METHOD("Internal_GetWindowRect", &GUILayoutUtility::Internal_GetWindowRect, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_MoveWindow", &GUILayoutUtility::Internal_MoveWindow, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SelectCache", &GUILayoutUtility::SelectCache, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Begin", &GUILayoutUtility::Begin, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("BeginWindow", &GUILayoutUtility::BeginWindow, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("BeginLayoutGroup", &GUILayoutUtility::BeginLayoutGroup, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("EndLayoutGroup", &GUILayoutUtility::EndLayoutGroup, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetRect", &GUILayoutUtility::GetRect, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("DoGetRect", &GUILayoutUtility::DoGetRect, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Layout", &GUILayoutUtility::Layout, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("LayoutToScreen", &GUILayoutUtility::LayoutToScreen, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("LayoutWindowGroups", &GUILayoutUtility::LayoutWindowGroups, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("LayoutOneGroup", &GUILayoutUtility::LayoutOneGroup, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CreateGroupOfType", &GUILayoutUtility::CreateGroupOfType, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_spaceStyle", &GUILayoutUtility::get_spaceStyle, kOrvaneStatic, kOrvaneNotVirtual);
}
