#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/SerializedData/ExternalData/ResourceImage.h"
#include "Runtime/SerializedData/TransferFlags.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"

class CacheReaderBase;
class Object;
class TypeTree;
struct TypeRecord;

// Results of SerializedFile::Open.
enum SerializedFileOpenResult : int32_t
{
    kSerializedFileOpened = 0,
    kSerializedFileInvalid = -1,
    kSerializedFileNewerVersion = 1,
    kSerializedFileTooLarge = 2,
};

enum : int32_t
{
    // The newest format version this reader understands (and the one the data builder writes).
    kCurrentSerializeVersion = 17,
    // The only build target whose files this player reads.
    kSerializedFileTargetPlatform = 9,
    // Objects of this class always take the converting reader.
    kAlwaysConvertPersistentTypeID = 2089858483,
};

// A script class named by an object's type: local file index 0 is this file, n is external n-1.
struct ScriptTypeReference
{
    int32_t localFileIndex;
    int64_t localPathID;
};

// A file this file refers to.
struct FileIdentifier
{
    core::string pathName;
    int32_t type = 0;
    GUID guid = {};
};

// One stored object. byteStart is relative to the serialized file's start (the data offset is
// already added).
struct ObjectTableEntry
{
    int64_t pathID;
    uint32_t byteStart;
    uint32_t byteSize;
    uint32_t typeIndex;  // below the type count
};

// Conversion states of a SerializedType.
enum : int32_t
{
    kTypeConversionUnknown = -1,
    kTypeConversionNone = 0,      // stored tree equals the current one: fast reader
    kTypeConversionNeeded = 1,    // converting reader
};

// A class stored in the file with its stored layout.
struct SerializedType
{
    const TypeRecord* type = nullptr;  // null when unknown
    Hash128 scriptID = {};
    Hash128 oldTypeHash = {};
    uint8_t isStrippedType = 0;
    uint8_t compareAllowed = 1;        // clear: never compared, always converted
    int16_t scriptTypeIndex = -1;      // into the script type list, -1 none
    TypeTree* typeTree = nullptr;      // owned; null when the file has no type trees
    int32_t conversionState = kTypeConversionUnknown;
};

// One open serialized file: header, type list, object table, script types and externals, read
// through a block cache. Reads one object at a time into an object the caller created. Created
// with reference count 1; Release destroys it at zero. Takes no lock: the persistent manager
// serialises access.
class SerializedFile
{
public:
    explicit SerializedFile(MemLabelId label);

    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens path (cache blocks of cacheBlockSize bytes) and reads header and metadata. The file
    // takes ownership of the images in images, whatever the result. size -1 reads to the end of
    // the file. Returns a SerializedFileOpenResult; GetOpenFailure says what made a file invalid.
    int32_t Open(const char* path, const ResourceImageGroup& images, uint64_t cacheBlockSize, TransferFlags flags, uint32_t baseOffset = 0, int64_t size = -1);

    void Retain() { m_RefCount.fetch_add(1); }
    // Destroys the file when the last reference goes.
    void Release();

    // Reads the object stored at pathID into object (nothing when absent). storedTree receives
    // the stored layout (or null), usedConvertingReader whether the converting reader ran; mode
    // 1 marks a loading-thread read. Either out pointer may be null.
    void ReadObject(int64_t pathID, int32_t mode, bool isPersistent, const TypeTree** storedTree, bool* usedConvertingReader, Object& object);

    bool HasObject(int64_t pathID) const;
    // The class of the stored object, or null when absent.
    const TypeRecord* GetObjectType(int64_t pathID) const;
    // Appends the path ids of objects whose class can be created, in table order.
    void CollectObjectIDs(dynamic_array<int64_t>& output) const;
    // The last path id of the table, or 0.
    int64_t GetHighestObjectID() const;
    // False when absent. script is {-1, 0} when the type has no script.
    bool GetProduceInfo(int64_t pathID, const TypeRecord*& type, ScriptTypeReference& script, MemLabelId& label) const;
    // The stored object's entry, or null.
    const ObjectTableEntry* FindObject(int64_t pathID) const;

    void AddExternalReference(const FileIdentifier& external);
    size_t GetExternalCount() const { return m_ExternalCount; }
    // index below GetExternalCount().
    const FileIdentifier& GetExternal(size_t index) const;

    const dynamic_array<SerializedType>& GetTypes() const { return m_Types; }
    const dynamic_array<ObjectTableEntry>& GetObjects() const { return m_Objects; }
    const dynamic_array<ScriptTypeReference>& GetScriptTypes() const { return m_ScriptTypes; }
    const ResourceImageGroup& GetResourceImageGroup() const { return m_ResourceImages; }
    // The cache reader's path; "" before Open.
    const char* GetPath() const;
    CacheReaderBase* GetCacheReader() const { return m_Reader; }
    TransferFlags GetOpenFlags() const { return m_OpenFlags; }
    bool IsSwapped() const { return m_SwapEndianness != 0; }
    bool HasTypeTrees() const { return m_HasTypeTrees != 0; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    MemLabelId GetMemoryLabel() const { return m_MemoryLabel; }
    uint32_t GetBaseOffset() const { return m_BaseOffset; }
    // What was wrong with the file when Open answered kSerializedFileInvalid (for instance
    // "truncated: header says 4096 bytes, file has 2048"); empty otherwise.
    const core::string& GetOpenFailure() const { return m_OpenFailure; }

private:
    struct ExternalBlock;

    ~SerializedFile();

    int32_t ReadHeader();
    // Records why the file is invalid; answers kSerializedFileInvalid.
    int32_t RefuseOpen(const core::string& failure);
    bool ReadMetadata(int32_t version, uint32_t dataOffset, const uint8_t* metadata, uint32_t length, uint32_t objectEndLimit, bool swap);
    bool ReferencesInRange() const;
    void ResolveRemappedTypes();
    // An entry of (class, stripped, script index), reused or appended; fromIndex -1 for none.
    uint32_t FindOrAddType(const TypeRecord* type, uint8_t stripped, int16_t scriptTypeIndex, int32_t fromIndex);
    void SettleConversionState(SerializedType& type, Object& object);
    void ReportSerializationMismatch(const SerializedType& type, Object& object, uint64_t bytesRead, uint64_t expected) const;

    dynamic_array<SerializedType> m_Types;
    MemLabelId m_MemoryLabel;
    uint32_t m_BaseOffset;
    uint32_t m_ReadableSize;
    dynamic_array<ObjectTableEntry> m_Objects;
    uint8_t m_SwapEndianness;
    TransferFlags m_OpenFlags;
    uint8_t m_HasTypeTrees;
    int32_t m_TargetPlatform;           // -2 until read
    dynamic_array<ScriptTypeReference> m_ScriptTypes;
    dynamic_array<ExternalBlock*> m_ExternalBlocks;  // 1024 entries each
    size_t m_ExternalCount;
    CacheReaderBase* m_Reader;          // owned
    ResourceImageGroup m_ResourceImages;  // owned
    std::atomic<int32_t> m_RefCount;
    core::string m_OpenFailure;         // empty unless the open found the file invalid
};

// Builds the current layout of object's class into tree (replacing what it held): the class's
// TypeTreeBuild transfer, with byte offsets recorded over the object's instance.
void GenerateObjectTypeTree(Object& object, TypeTree& tree, TransferFlags flags);
