#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/SerializedData/SerializedFile.h"

class BinaryStreamWrite;
class Object;

// An object's two stored forms as the writer stores them: its bytes (BinaryStreamWrite), and the
// blob form of its type tree (TypeTreeBuild).
std::vector<uint8_t> SerializedObjectBytes(Object& object);
// The bytes a BinaryStreamWrite with these flags produces when transfer runs on it.
std::vector<uint8_t> SerializedBytes(uint32_t flags, const std::function<void(BinaryStreamWrite&)>& transfer);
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
    // As AddObject, with the object's bytes written by transfer instead of the object's own
    // transfer; for objects whose stored form holds more than they keep in memory (a shader's
    // compiled programs). The object still gives the class and the type tree.
    void AddObject(int64_t pathID, Object& object, std::function<void(BinaryStreamWrite&)> transfer);
    // Returns the index to give AddObject.
    int16_t AddScriptType(const ScriptTypeReference& script);
    void AddExternal(const FileIdentifier& external);
    // The engine version text stored in the file; the running engine's by default.
    void SetEngineVersion(const std::string& version) { m_EngineVersion = version; }
    void SetTargetPlatform(int32_t platform) { m_TargetPlatform = platform; }
    // References to files of the written file's own folder name them by file name alone, as a
    // player opens the files of its Data folder; off by default.
    void SetExternalsByFileName(bool byFileName) { m_ExternalsByFileName = byFileName; }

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
        std::function<void(BinaryStreamWrite&)> transfer;  // empty: the object's own transfer
    };

    bool m_WriteTypeTrees;
    int32_t m_TargetPlatform;
    std::string m_EngineVersion;
    std::vector<PendingObject> m_Objects;
    std::vector<ScriptTypeReference> m_ScriptTypes;
    std::vector<FileIdentifier> m_Externals;
    bool m_ExternalsByFileName = false;
};
