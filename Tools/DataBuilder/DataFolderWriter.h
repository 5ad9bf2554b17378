#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ArchiveWriterSettings;
class BinaryStreamWrite;
class Object;

// One object of a file and the local id it is stored under.
struct DataFolderObject
{
    int64_t localID;
    Object* object;  // must live until the file is written
    // Writes the object's bytes in place of its own transfer (a shader's compiled programs);
    // empty for most objects.
    std::function<void(BinaryStreamWrite&)> transfer = {};
    // For a script component or script asset: the local id, in the same file, of the script it
    // is bound to, so the reader binds the script before it reads the managed fields; 0 for none.
    int64_t scriptLocalID = 0;
};

// Writes a player's Data folder with the serialized-file writer: "globalgamemanagers" with each
// global manager at local id slot + 1, the scenes "level<i>" with their "sharedassets<i>.assets",
// and "vorel default resources". The folder can be packed into "data.vorel3d", which the player
// reads exactly as it reads the loose files. References between the folder's files name them by
// file name, as the player opens them.
class DataFolderWriter
{
public:
    explicit DataFolderWriter(const std::string& folder) : m_Folder(folder) {}

    static const char* const kGlobalGameManagersName;
    static const char* const kDefaultResourcesName;
    static std::string LevelName(int32_t buildIndex);
    static std::string SharedAssetsName(int32_t buildIndex);

    std::string PathOf(const std::string& name) const;

    // A manager added twice for a slot is replaced. Build settings are stamped with the oldest data
    // version the engine reads; a version set after adding them is written instead.
    void AddGlobalManager(int32_t slot, Object& manager);
    bool WriteGlobalGameManagers() const;
    bool WriteLevel(int32_t buildIndex, const std::vector<DataFolderObject>& objects) const;
    // The scene's PreloadData belongs at local id 1.
    bool WriteSharedAssets(int32_t buildIndex, const std::vector<DataFolderObject>& objects) const;
    bool WriteDefaultResources(const std::vector<DataFolderObject>& objects) const;
    bool WriteFile(const std::string& name, const std::vector<DataFolderObject>& objects) const;

    // The archive's path; empty on failure.
    std::string PackArchive(const ArchiveWriterSettings& settings) const;

private:
    std::string m_Folder;
    std::vector<DataFolderObject> m_GlobalManagers;
};
