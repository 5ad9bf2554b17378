/*
 * Hands out profiler categories from a fixed table and numbers markers as they register.
 * Categories, markers, event listeners and frame callbacks have a lock each. Adding a category or
 * marker callback also replays what is already known, so a late subscriber misses nothing; frame
 * callbacks are only stored. GetProfilerRegistry returns null, so marker constructors that ask it
 * for a registry skip registration.
 */
#include "Runtime/Profiler/ProfilerRegistry.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Profiler/ProfilerMarker.h"

namespace
{
// Red ends up in the top byte: the Render row gives 0x7B9E05FF here and 0xFF059E7B from Abgr.
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return (r << 24) | (g << 16) | (b << 8) | a;
}

constexpr uint32_t Abgr(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return (a << 24) | (b << 16) | (g << 8) | r;
}

// Derives both packed colours from one set of components, so they cannot drift apart.
#define VOREL_CATEGORY(index, name, r, g, b, a) { index, name, Rgba(r, g, b, a), Abgr(r, g, b, a) }

// Rows must stay in index order, because lookup goes by position and does not read the stored
// index.
const ProfilerCategoryInfo kCategories[kProfilerCategoryCount] = {
    VOREL_CATEGORY(0, "Render", 0x7B, 0x9E, 0x05, 0xFF),
    VOREL_CATEGORY(1, "Scripts", 0x34, 0x88, 0xA7, 0xFF),
    VOREL_CATEGORY(2, "Managed Jobs", 0x34, 0x88, 0xA7, 0xFF),
    VOREL_CATEGORY(3, "Compiled Jobs", 0x34, 0x88, 0xA7, 0xFF),
    VOREL_CATEGORY(4, "GUI", 0x7A, 0x7B, 0x1E, 0xFF),
    VOREL_CATEGORY(5, "Physics", 0xCC, 0x70, 0x00, 0xFF),
    VOREL_CATEGORY(6, "Animation", 0x5A, 0xB2, 0xBC, 0xFF),
    VOREL_CATEGORY(7, "AI", 0x7A, 0x7B, 0x1E, 0xFF),
    VOREL_CATEGORY(8, "Audio", 0x7A, 0x7B, 0x1E, 0xFF),
    VOREL_CATEGORY(9, "Video", 0x7A, 0x7B, 0x1E, 0xFF),
    VOREL_CATEGORY(10, "Particles", 0x7A, 0x7B, 0x1E, 0xFF),
    VOREL_CATEGORY(11, "Gi", 0x88, 0x28, 0x07, 0xFF),
    VOREL_CATEGORY(12, "Network", 0x7A, 0x7B, 0x1E, 0xFF),
    VOREL_CATEGORY(13, "Loading", 0x7A, 0x7B, 0x1E, 0xFF),
    VOREL_CATEGORY(14, "Other", 0x7A, 0x7B, 0x1E, 0xFF),
    VOREL_CATEGORY(15, "GC", 0x72, 0x68, 0x0C, 0xFF),
    VOREL_CATEGORY(16, "VSync", 0xC5, 0xA2, 0x06, 0xFF),
    VOREL_CATEGORY(17, "Overhead", 0x7A, 0x7B, 0x1E, 0xFF),
    VOREL_CATEGORY(18, "PlayerLoop", 0x7A, 0x7B, 0x1E, 0xFF),
    VOREL_CATEGORY(19, "Director", 0x7A, 0x7B, 0x1E, 0xFF),
    VOREL_CATEGORY(20, "VR", 0x7A, 0x7B, 0x1E, 0xFF),
    VOREL_CATEGORY(21, "NativeMem", 0xB2, 0x19, 0x4C, 0xFF),
    VOREL_CATEGORY(22, "Internal", 0x64, 0x64, 0x64, 0xBF),
    VOREL_CATEGORY(23, "FileIO", 0x7A, 0x7B, 0x1E, 0xFF),
    VOREL_CATEGORY(24, "UI Layout", 0x61, 0x49, 0x85, 0xFF),
    VOREL_CATEGORY(25, "UI Render", 0x61, 0x49, 0x85, 0xFF),
    VOREL_CATEGORY(26, "Build Interface", 0x4E, 0xC9, 0xB0, 0xFF),
};

#undef VOREL_CATEGORY
}

// The index is unsigned, so a negative value converted to it becomes large and yields null.
const ProfilerCategoryInfo* GetProfilerCategoryInfo(uint32_t index)
{
    return index < kProfilerCategoryCount ? &kCategories[index] : nullptr;
}

ProfilerRegistry* GetProfilerRegistry()
{
    return nullptr;
}

// Ids start at 1 while positions start at 0; GetMarker relies on a stored marker's id being its
// position plus one.
ProfilerRegistry::ProfilerRegistry()
    : m_NextMarkerId(1)
    , m_MarkersByName(kMemProfiler)
    , m_MarkerPages(kMemProfiler)
    , m_MarkerCount(0)
    , m_CategoryCallbacks(kMemProfiler)
    , m_MarkerCallbacks(kMemProfiler)
    , m_FrameCallbacks(kMemProfiler)
{
}

ProfilerRegistry::~ProfilerRegistry()
{
    // Frees the pages of pointers only; the markers belong to the code that declared them.
    for (ProfilerMarker** page : m_MarkerPages)
        FreeWithLabel(page, kMemProfiler);
}

void ProfilerRegistry::RegisterMarker(ProfilerMarker* marker, bool reuse)
{
    if (marker == nullptr || marker->name == nullptr)
        return;
    ReadWriteLock::AutoWriteLock lock(m_MarkerLock);
    auto found = m_MarkersByName.find(marker->name);
    // With reuse, a marker matching the name and category of the mapped one shares its id and is
    // neither stored nor announced. GetMarker therefore returns the earlier marker for that id.
    if (reuse && found != m_MarkersByName.end() && found->value->category == marker->category)
    {
        marker->id = found->value->id;
        return;
    }
    marker->id = m_NextMarkerId++;
    // Slot 0 means that there is no page yet or the last one is full. With kMarkerPageSize markers
    // stored, the next gets slot 0 of a second page, and existing entries stay where they are.
    const uint32_t slot = m_MarkerCount % kMarkerPageSize;
    if (slot == 0)
    {
        void* page = AllocateWithLabel(sizeof(ProfilerMarker*) * kMarkerPageSize, alignof(ProfilerMarker*), kMemProfiler, 0, __FILE__, __LINE__);
        m_MarkerPages.push_back(static_cast<ProfilerMarker**>(page));
    }
    m_MarkerPages.back()[slot] = marker;
    ++m_MarkerCount;
    // The map keeps the first marker of a name. A later one with another category gets its own id
    // but does not replace it.
    if (found == m_MarkersByName.end())
        m_MarkersByName.insert(marker->name, marker);
    // Runs under the write lock, after the marker has its id and slot.
    for (const auto& pair : m_MarkerCallbacks)
        pair.function(*marker, pair.userData);
}

void ProfilerRegistry::AddCategoryCallback(ProfilerCategoryCallback function, void* userData)
{
    if (function == nullptr)
        return;
    ReadWriteLock::AutoWriteLock lock(m_CategoryLock);
    m_CategoryCallbacks.push_back({ function, userData });
    for (const ProfilerCategoryInfo& category : kCategories)
        function(category, userData);
}

void ProfilerRegistry::RemoveCategoryCallback(ProfilerCategoryCallback function, void* userData)
{
    ReadWriteLock::AutoWriteLock lock(m_CategoryLock);
    RemovePair(m_CategoryCallbacks, function, userData);
}

void ProfilerRegistry::AddMarkerCallback(ProfilerMarkerCallback function, void* userData)
{
    if (function == nullptr)
        return;
    // One write lock covers both storing and replaying, so no marker can register in between. The
    // callback hears of a stored marker either from this loop or later from RegisterMarker, not
    // from both.
    ReadWriteLock::AutoWriteLock lock(m_MarkerLock);
    m_MarkerCallbacks.push_back({ function, userData });
    for (uint32_t index = 0; index < m_MarkerCount; ++index)
        function(*m_MarkerPages[index / kMarkerPageSize][index % kMarkerPageSize], userData);
}

void ProfilerRegistry::RemoveMarkerCallback(ProfilerMarkerCallback function, void* userData)
{
    ReadWriteLock::AutoWriteLock lock(m_MarkerLock);
    RemovePair(m_MarkerCallbacks, function, userData);
}

// Pushes at the head of a list the caller owns. The link is inside the listener, so it can be on
// one list at a time; m_EventLock is shared by all such lists.
void ProfilerRegistry::AddListener(ProfilerEventListener* listener, ProfilerEventListener** listHead)
{
    if (listener == nullptr || listHead == nullptr)
        return;
    SpinLock::ScopedLock lock(m_EventLock);
    listener->next = *listHead;
    *listHead = listener;
}

void ProfilerRegistry::RemoveListener(ProfilerEventListener* listener, ProfilerEventListener** listHead)
{
    if (listener == nullptr || listHead == nullptr)
        return;
    SpinLock::ScopedLock lock(m_EventLock);
    // Walks the links rather than the listeners, so removing the head needs no special case: the
    // first link is the caller's head pointer itself. A listener that is not found leaves the list
    // unchanged.
    for (ProfilerEventListener** link = listHead; *link != nullptr; link = &(*link)->next)
    {
        if (*link != listener)
            continue;
        *link = listener->next;
        // Cleared only after its successor has been linked in, or the rest of the list would be
        // lost.
        listener->next = nullptr;
        return;
    }
}

void ProfilerRegistry::AddFrameCallback(ProfilerFrameCallback function, void* userData)
{
    if (function == nullptr)
        return;
    ScopedMutexLock lock(m_FrameLock);
    m_FrameCallbacks.push_back({ function, userData });
}

void ProfilerRegistry::RemoveFrameCallback(ProfilerFrameCallback function, void* userData)
{
    ScopedMutexLock lock(m_FrameLock);
    RemovePair(m_FrameCallbacks, function, userData);
}

uint32_t ProfilerRegistry::GetFrameCallbackCount()
{
    ScopedMutexLock lock(m_FrameLock);
    return static_cast<uint32_t>(m_FrameCallbacks.size());
}

uint32_t ProfilerRegistry::GetMarkerCount()
{
    ReadWriteLock::AutoReadLock lock(m_MarkerLock);
    return m_MarkerCount;
}

ProfilerMarker* ProfilerRegistry::GetMarker(int32_t id)
{
    // Ids are handed out in array order from 1.
    ReadWriteLock::AutoReadLock lock(m_MarkerLock);
    // The test for values below 1 comes before the cast, so the -1 of an unregistered marker gives
    // null. Id 1 maps to page 0, slot 0, and id kMarkerPageSize + 1 to page 1, slot 0.
    if (id < 1 || static_cast<uint32_t>(id) > m_MarkerCount)
        return nullptr;
    const uint32_t index = static_cast<uint32_t>(id - 1);
    return m_MarkerPages[index / kMarkerPageSize][index % kMarkerPageSize];
}

// Both function and user data must match, so one function may be registered with several contexts.
// Only the first match is erased, and returning at once avoids using the iterator after the erase.
template<class Function>
bool ProfilerRegistry::RemovePair(dynamic_array<CallbackPair<Function>>& pairs, Function function, void* userData)
{
    for (auto it = pairs.begin(); it != pairs.end(); ++it)
    {
        if (it->function == function && it->userData == userData)
        {
            pairs.erase(it);
            return true;
        }
    }
    return false;
}
