#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/SpinLock.h"

struct ProfilerMarker;

enum { kProfilerCategoryCount = 27 };

// One row of the category table. The colour is kept twice: red in the most significant byte,
// and with the bytes reversed (alpha most significant).
struct ProfilerCategoryInfo
{
    uint16_t index;
    const char* name;
    uint32_t colorRGBA;
    uint32_t colorABGR;
};

// The row of index; null past the table.
const ProfilerCategoryInfo* GetProfilerCategoryInfo(uint32_t index);

typedef void (*ProfilerCategoryCallback)(const ProfilerCategoryInfo& category, void* userData);
typedef void (*ProfilerMarkerCallback)(const ProfilerMarker& marker, void* userData);
typedef void (*ProfilerFrameCallback)(void* userData);

// A listener on one marker's events, linked into that marker's callback list.
struct ProfilerEventListener
{
    ProfilerEventListener* next;
    void (*function)(const ProfilerMarker& marker, void* userData);
    void* userData;
};

// What a profiler would create to give markers ids and tell listeners about categories, markers,
// marker events and frames. Nothing in the engine creates one; its operations are for a profiler
// that does.
class ProfilerRegistry
{
public:
    ProfilerRegistry();
    ~ProfilerRegistry();

    ProfilerRegistry(const ProfilerRegistry&) = delete;
    ProfilerRegistry& operator=(const ProfilerRegistry&) = delete;

    // With reuse, a registered marker of the same name and category lends its id. Otherwise the
    // marker gets the next id (from 1), joins the marker array and every marker callback hears of it.
    void RegisterMarker(ProfilerMarker* marker, bool reuse);

    // Adding calls the function at once for every category (or every registered marker).
    void AddCategoryCallback(ProfilerCategoryCallback function, void* userData);
    void RemoveCategoryCallback(ProfilerCategoryCallback function, void* userData);
    void AddMarkerCallback(ProfilerMarkerCallback function, void* userData);
    void RemoveMarkerCallback(ProfilerMarkerCallback function, void* userData);

    // Pushes the listener at the head of listHead, or unlinks it.
    void AddListener(ProfilerEventListener* listener, ProfilerEventListener** listHead);
    void RemoveListener(ProfilerEventListener* listener, ProfilerEventListener** listHead);

    void AddFrameCallback(ProfilerFrameCallback function, void* userData);
    void RemoveFrameCallback(ProfilerFrameCallback function, void* userData);
    uint32_t GetFrameCallbackCount();

    uint32_t GetMarkerCount();
    // The marker that drew id; null when none.
    ProfilerMarker* GetMarker(int32_t id);

private:
    enum { kMarkerPageSize = 1024 };

    template<class Function>
    struct CallbackPair
    {
        Function function;
        void* userData;
    };

    template<class Function>
    static bool RemovePair(dynamic_array<CallbackPair<Function>>& pairs, Function function, void* userData);

    int32_t m_NextMarkerId;
    OpenHashMap<const char*, ProfilerMarker*> m_MarkersByName;
    dynamic_array<ProfilerMarker**> m_MarkerPages;  // kMarkerPageSize entries each; owned
    uint32_t m_MarkerCount;

    ReadWriteLock m_CategoryLock;  // guards m_CategoryCallbacks
    dynamic_array<CallbackPair<ProfilerCategoryCallback>> m_CategoryCallbacks;
    ReadWriteLock m_MarkerLock;  // guards the markers and m_MarkerCallbacks
    dynamic_array<CallbackPair<ProfilerMarkerCallback>> m_MarkerCallbacks;
    SpinLock m_EventLock;  // guards every marker's listener list
    Mutex m_FrameLock;     // guards m_FrameCallbacks
    dynamic_array<CallbackPair<ProfilerFrameCallback>> m_FrameCallbacks;
};

// The registry, or null: always null unless a profiler creates one.
ProfilerRegistry* GetProfilerRegistry();
