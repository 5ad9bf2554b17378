#pragma once

#include <cstdint>

// The engine's list of displays as the shell reports them: at most 8 entries, each holding a
// display's platform screen (not owned) and its rendering size. An entry keeps its index while
// its screen stays connected; a new screen takes the first free one. Main thread only.
enum { kMaxDisplayCacheEntries = 8 };

struct DisplayCacheEntry
{
    const void* screen;     // null: the entry is empty
    int32_t renderingWidth;
    int32_t renderingHeight;
};

// The connected screens, the main one first; screens past the eighth are left out. Every entry
// is to refresh its size, and managed code hears of the new list at the next frame.
void UpdateDisplayListCache(const void* const* screens, int32_t count);
// The display's surface was made again: its entry's cached rendering size is forgotten and the
// entry counts as not activated. A screen not in the list is ignored.
void InvalidateDisplayEntry(const void* screen);
// Entries in use, empty ones between them included.
int32_t DisplayCacheCount();
// The entry at index, or null when the index is outside the entries in use or the entry is empty.
const DisplayCacheEntry* DisplayCacheEntryAt(int32_t index);

// Hands the screens of all entries to managed code ("RecreateDisplayList" of the managed Display
// class with their native pointers), then tells it the displays were updated.
void NotifyManagedDisplaysChanged();

// The size in pixels of a display's platform screen; 0 by 0 for a screen that is not in the list.
void VorelDisplayManager_DisplaySystemResolution(const void* display, int32_t* width, int32_t* height);
// The size a display renders at: its entry's rendering size once known, else its screen's pixel
// size; 0 by 0 for a screen that is not in the list.
void VorelDisplayManager_DisplayRenderingResolution(const void* display, int32_t* width, int32_t* height);
// The rendering size of the display at index, which activates it on first use; false, with
// nothing written, when no display is there.
bool DisplayRecordAt(int32_t index, int32_t* width, int32_t* height);
// Relative mouse positions are not supported: both outputs become 0 and the display is 0.
int32_t VorelDisplayManager_RelativeMouseAt(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY);

// Back to an empty cache, for tests.
void ResetDisplayListCache();
