/*
 * Keeps a table of screens whose indices hold still while displays come and go. An update empties
 * the entries of vanished screens, places new ones in the gaps and marks the list as changed. Size
 * queries look the screen up by pointer, start from its pixel size and let a cached rendering size
 * take precedence. All of this works on one static table without a lock.
 */
#include "PlatformDependent/iPhonePlayer/Display/DisplayListCache.h"

#include "Platform/iOS/UIKit/UIScreen.h"

#include "PlatformDependent/iPhonePlayer/Display/Displays.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"

namespace
{
struct DisplayListCache
{
    DisplayCacheEntry entries[kMaxDisplayCacheEntries];
    bool activated[kMaxDisplayCacheEntries];
    // One past the highest index used since the last reset; emptying an entry does not lower it.
    int32_t count;
};

DisplayListCache s_Displays = {};

bool Contains(const void* const* screens, int32_t count, const void* screen)
{
    for (int32_t index = 0; index < count; ++index)
    {
        if (screens[index] == screen)
            return true;
    }
    return false;
}

// Null as the argument finds the first empty entry below count, since an empty entry's screen is
// null.
int32_t FindEntry(const void* screen)
{
    for (int32_t index = 0; index < s_Displays.count; ++index)
    {
        if (s_Displays.entries[index].screen == screen)
            return index;
    }
    return -1;
}
}

void UpdateDisplayListCache(const void* const* screens, int32_t count)
{
    // A null list counts as an empty one, so the loop below empties every entry.
    if (screens == nullptr || count < 0)
        count = 0;
    // Removal comes before insertion so that a new screen can take a place freed by the same
    // update: going from {A, B} to {A, C} puts C at index 1.
    for (int32_t index = 0; index < s_Displays.count; ++index)
    {
        if (!Contains(screens, count, s_Displays.entries[index].screen))
            s_Displays.entries[index] = DisplayCacheEntry {};
    }
    for (int32_t index = 0; index < count; ++index)
    {
        const void* screen = screens[index];
        // Known screens keep their index and cached size. As the table is searched anew for each
        // screen, a screen listed twice is added once.
        if (screen == nullptr || FindEntry(screen) >= 0)
            continue;
        // -1 means there is no gap; the table then grows by one until it holds eight.
        const int32_t free = FindEntry(nullptr);
        if (free >= 0)
            s_Displays.entries[free] = DisplayCacheEntry { screen, 0, 0 };
        else if (s_Displays.count < kMaxDisplayCacheEntries)
            s_Displays.entries[s_Displays.count++] = DisplayCacheEntry { screen, 0, 0 };
    }
    for (bool& activated : s_Displays.activated)
        activated = false;
    MarkDisplayListChanged();
}

void InvalidateDisplayEntry(const void* screen)
{
    // Null marks an empty entry, so it must not be looked up as a screen: it would match a gap.
    const int32_t index = screen != nullptr ? FindEntry(screen) : -1;
    if (index < 0)
        return;
    s_Displays.activated[index] = false;
    s_Displays.entries[index].renderingWidth = 0;
    s_Displays.entries[index].renderingHeight = 0;
}

int32_t DisplayCacheCount()
{
    return s_Displays.count;
}

const DisplayCacheEntry* DisplayCacheEntryAt(int32_t index)
{
    if (index < 0 || index >= s_Displays.count || s_Displays.entries[index].screen == nullptr)
        return nullptr;
    return &s_Displays.entries[index];
}

void VorelDisplayManager_DisplaySystemResolution(const void* display, int32_t* width, int32_t* height)
{
    // Only screens the shell reported are asked; any other handle is not a screen.
    *width = 0;
    *height = 0;
    if (display == nullptr || FindEntry(display) < 0)
        return;
    const UIScreen* screen = static_cast<const UIScreen*>(display);
    *width = screen->PixelWidth();
    *height = screen->PixelHeight();
    VorelDisplaySize(display, width, height);
}

void VorelDisplayManager_DisplayRenderingResolution(const void* display, int32_t* width, int32_t* height)
{
    // Writes both outputs first, so they hold 0 by 0 when the screen is unknown and the function
    // returns early.
    VorelDisplayManager_DisplaySystemResolution(display, width, height);
    const int32_t index = display != nullptr ? FindEntry(display) : -1;
    if (index < 0)
        return;
    VorelDisplayRenderingSize(display, width, height);
    const DisplayCacheEntry& entry = s_Displays.entries[index];
    // Both sides must be known: a cached 1280 by 0 is passed over and the size found so far stays.
    if (entry.renderingWidth > 0 && entry.renderingHeight > 0)
    {
        *width = entry.renderingWidth;
        *height = entry.renderingHeight;
    }
}

bool DisplayRecordAt(int32_t index, int32_t* width, int32_t* height)
{
    // Null covers an index out of range as well as a gap.
    const DisplayCacheEntry* entry = DisplayCacheEntryAt(index);
    if (entry == nullptr)
        return false;
    VorelDisplayManager_DisplayRenderingResolution(entry->screen, width, height);
    return true;
}

int32_t VorelDisplayManager_RelativeMouseAt(int32_t, int32_t, int32_t* relativeX, int32_t* relativeY)
{
    *relativeX = 0;
    *relativeY = 0;
    return 0;
}

void NotifyManagedDisplaysChanged()
{
    // The managed list is rebuilt before the event fires, so that its listeners find the new
    // displays.
    PassDisplaysToManagedCode();
    InvokeDisplayFireDisplaysUpdated();
}

void ResetDisplayListCache()
{
    s_Displays = DisplayListCache {};
}
