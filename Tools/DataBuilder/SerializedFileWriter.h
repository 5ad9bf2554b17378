#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/SerializedData/SerializedFile.h"

class Object;

// An object's two stored forms as the writer stores them: its bytes (BinaryStreamWrite), and the
// blob form of its type tree (TypeTreeBuild).
std::vector<uint8_t> SerializedObjectBytes(Object& object);
std::vector<uint8_t> SerializedTypeTreeBytes(Object& object);

// Writes a serialized file of the current format version from objects in memory: each object's
// bytes come from its BinaryStreamWrite transfer and, when type trees are written, its layout
// from its TypeTreeBuild transfer. Objects are stored sorted by path id. Little-endian.
// References travel as (file, path id) pairs when the file is built for a path: an object the
// persistent manager binds to a file is written relative to that path, and files not yet
// referred to join the externals. Objects of no file are written as no reference.
class SerializedFileWriter
{
public:
    explicit SerializedFileWriter(bool writeTypeTrees = true);

    // The object must live until the file is written. A path id already added is replaced.
    void AddObject(int64_t pathID, Object& object, int16_t scriptTypeIndex = -1);
    // Returns the index to give AddObject.
    int16_t AddScriptType(const ScriptTypeReference& script);
    void AddExternal(const FileIdentifier& external);
    // The engine version text stored in the file; the running engine's by default.
    void SetEngineVersion(const std::string& version) { m_EngineVersion = version; }
    void SetTargetPlatform(int32_t platform) { m_TargetPlatform = platform; }

    // The whole file: header, metadata, object data. path (may be null) names the file the
    // references are written relative to, as the persistent manager names it.
    std::vector<uint8_t> Build(const char* path = nullptr) const;
    bool WriteToFile(const char* path) const;

private:
    struct PendingObject
    {
        int64_t pathID;
        Object* object;
        int16_t scriptTypeIndex;
    };

    bool m_WriteTypeTrees;
    int32_t m_TargetPlatform;
    std::string m_EngineVersion;
    std::vector<PendingObject> m_Objects;
    std::vector<ScriptTypeReference> m_ScriptTypes;
    std::vector<FileIdentifier> m_Externals;
};
