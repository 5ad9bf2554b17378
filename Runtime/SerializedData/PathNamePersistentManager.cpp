/*
 * Gives each distinct path a file index, counting up from 0, and turns an index back into its
 * path. Lookups use a lower-cased key, while the list keeps the first spelling. Entries are not
 * removed, so an index keeps its meaning for the manager's lifetime. PersistentManager calls both
 * methods while already holding the main mutex, so that mutex must allow the same thread to lock
 * it again.
 */
#include "Runtime/SerializedData/PathNamePersistentManager.h"

#include <map>
#include <vector>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Paths/FileUtilities.h"

struct PathNamePersistentManager::Paths
{
    // Lower-cased path to file index.
    std::map<core::string, int32_t, PathLess, stl_allocator<std::pair<const core::string, int32_t>, kMemSerialization>> indexByPath;
    // Paths by index, as first given.
    std::vector<core::string, stl_allocator<core::string, kMemSerialization>> paths;
};

namespace
{
core::string ToLowerASCII(const char* text)
{
    core::string lower(text);
    char* characters = lower.MutableData();
    for (size_t i = 0; characters != nullptr && i < lower.size(); ++i)
    {
        // Bytes outside A to Z, including those of multi-byte characters, stay as they are.
        if (characters[i] >= 'A' && characters[i] <= 'Z')
            characters[i] = static_cast<char>(characters[i] - 'A' + 'a');
    }
    return lower;
}
}

PathNamePersistentManager::PathNamePersistentManager(MemLabelId label)
    : PersistentManager(label)
    , m_Paths(NewObjectWithLabel<Paths>(kMemSerialization))
{
}

PathNamePersistentManager::~PathNamePersistentManager()
{
    DeleteObjectWithLabel(m_Paths, kMemSerialization);
}

int32_t PathNamePersistentManager::PathToFileIndex(const char* path, bool create)
{
    if (path == nullptr)
        return -1;
    Lock(kPersistentLockMain);
    const core::string key = ToLowerASCII(path);
    auto found = m_Paths->indexByPath.find(key);
    int32_t index = found != m_Paths->indexByPath.end() ? found->second : -1;
    if (index == -1 && create)
    {
        // If "Data/A" is the first path, it gets index 0; "data/A" later finds the same key and
        // also gives 0. An unknown path without create gives -1.
        index = static_cast<int32_t>(m_Paths->paths.size());
        m_Paths->paths.push_back(core::string(path));
        m_Paths->indexByPath.emplace(key, index);
    }
    Unlock(kPersistentLockMain);
    return index;
}

core::string PathNamePersistentManager::FileIndexToPath(int32_t fileIndex)
{
    Lock(kPersistentLockMain);
    core::string path;
    // An index out of range yields an empty path, which OpenFile takes as no file.
    if (fileIndex >= 0 && static_cast<size_t>(fileIndex) < m_Paths->paths.size())
        path = m_Paths->paths[fileIndex];
    Unlock(kPersistentLockMain);
    return path;
}
