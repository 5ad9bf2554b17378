#pragma once
// Automatic layout's bookkeeping: one layout cache per owner (behaviour or window), the open
// groups, recording entries during the layout event and handing them out in later events, and
// the layout step that sizes and places the recorded tree.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/math/Rect.h"

namespace System
{
struct Type;
}

namespace VorelEngineInternal
{
struct ObjectStack;
}

namespace VorelEngine
{
struct GUIContent;
struct GUILayoutGroup;
struct GUILayoutOption;
struct GUIStyle;

struct GUILayoutUtility : OrvaneObject
{
    struct LayoutCache : OrvaneObject
    {
        GUILayoutGroup* m_TopLevel;                       // receives new entries
        VorelEngineInternal::ObjectStack* m_GroupStack;   // the open groups
        GUILayoutGroup* m_Windows;                        // its entries are the window groups

        static LayoutCache* New();
        void ctor();
    };
    using CacheMap = System::Collections::Generic::Dictionary<int32_t, LayoutCache*>;

    static CacheMap* s_LayoutCaches;
    static CacheMap* s_WindowCaches;
    static LayoutCache* s_Current;    // shares its groups and stack with the selected cache
    static Rect s_PlaceholderRect;    // (0, 0, 1, 1), handed out while recording
    static GUIStyle* s_SpaceStyle;    // marks pure spacing entries; made on first use

    static void cctor();
    static void EnsureStatics();

    static Rect Internal_GetWindowRect(int32_t windowID);
    static void Internal_GetWindowRect_Injected(int32_t windowID, Rect* rect);
    static void Internal_MoveWindow(int32_t windowID, Rect rect);
    static void Internal_MoveWindow_Injected(int32_t windowID, Rect* rect);

    static LayoutCache* SelectCache(int32_t id, bool isWindow);
    static void Begin(int32_t instanceID);
    static void BeginWindow(int32_t windowID, GUIStyle* style, OrvaneArrayOf<GUILayoutOption*>* options);
    // A group of the type (GUILayoutGroup or a subclass); during later events the group recorded
    // at this place, else ArgumentException.
    static GUILayoutGroup* BeginLayoutGroup(GUIStyle* style, OrvaneArrayOf<GUILayoutOption*>* options, System::Type* layoutType);
    // Logs an error when no group is open.
    static void EndLayoutGroup();
    static Rect GetRect(GUIContent* content, GUIStyle* style, OrvaneArrayOf<GUILayoutOption*>* options);
    static Rect DoGetRect(GUIContent* content, GUIStyle* style, OrvaneArrayOf<GUILayoutOption*>* options);

    static void Layout();
    static void LayoutToScreen();
    static void LayoutWindowGroups(GUILayoutGroup* windows);
    static void LayoutOneGroup(GUILayoutGroup* group);
    static GUILayoutGroup* CreateGroupOfType(System::Type* type);
    static GUIStyle* get_spaceStyle();
};
}
