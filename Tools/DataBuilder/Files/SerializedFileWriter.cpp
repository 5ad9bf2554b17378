/*
 * Lays out a serialized file in memory and stores it on disk. Build sorts the added objects,
 * groups them by type and script index, streams their bytes into one data block, then writes the
 * metadata that points into that block and joins header, metadata and data. The objects are
 * streamed before the externals are listed, because a reference met while streaming can add an
 * external. The header is big-endian, unlike the metadata behind it. The writer holds plain
 * pointers to its objects, so they have to be alive whenever Build runs.
 */
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/SerializedData/Caches/BlockMemoryCacheWriter.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/SerializedData/Streams/BinaryStreamWrite.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Tools/DataBuilder/Files/BigEndianWriter.h"

namespace
{
enum : uint32_t
{
    // Four 32-bit fields and four zero bytes, 4 * 4 + 4 = 20; it must match what Build writes into
    // the header, as the data offset is computed from it.
    kHeaderSize = 20,
    kDataAlignment = 16,
    // Applies to offsets within the data block. As 16 is a multiple of 8, an object aligned there
    // is aligned in the file too.
    kObjectAlignment = 8,
};

// Appends values in little-endian order; alignment counts from the first byte appended.
class LittleEndianWriter
{
public:
    // Bytes already in the vector are left out of the alignment count.
    explicit LittleEndianWriter(std::vector<uint8_t>& bytes) : m_Bytes(bytes), m_Start(bytes.size()) {}

    template<class T>
    void Value(T value)
    {
        // The value is copied in the host's byte order, so the result is little-endian on a
        // little-endian host.
        uint8_t bytes[sizeof(T)];
        memcpy(bytes, &value, sizeof(T));
        for (size_t i = 0; i < sizeof(T); ++i)
            m_Bytes.push_back(bytes[i]);
    }
    void Bytes(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    }
    // The extra byte is the terminating zero, which marks the end of the text as no length is
    // stored.
    void Text(const std::string& text) { Bytes(text.c_str(), text.size() + 1); }
    void Words(const uint32_t* words)
    {
        for (int i = 0; i < 4; ++i)
            Value(words[i]);
    }
    void Align(size_t alignment)
    {
        // Pads with zeros and adds nothing when already aligned: 13 bytes aligned to 4 become 16.
        while ((m_Bytes.size() - m_Start) % alignment != 0)
            m_Bytes.push_back(0);
    }

private:
    std::vector<uint8_t>& m_Bytes;
    size_t m_Start;
};

// Identifies one entry of the type table. Objects of one class with different script indices get
// separate entries; the class is compared by the address of its record.
struct TypeKey
{
    const TypeRecord* type;
    int16_t scriptTypeIndex;
    bool operator==(const TypeKey& other) const { return type == other.type && scriptTypeIndex == other.scriptTypeIndex; }
};

}

std::vector<uint8_t> SerializedObjectBytes(Object& object)
{
    return SerializedBytes(kTransferReadWriteFromSerializedFile, [&object](BinaryStreamWrite& write) { object.VirtualRedirectTransfer(write); });
}

std::vector<uint8_t> SerializedBytes(uint32_t flags, const std::function<void(BinaryStreamWrite&)>& transfer)
{
    // The stream writes into a cache of fixed-size blocks, which are then joined into one vector.
    BlockMemoryCacheWriter memory(kMemSerialization);
    BinaryStreamWrite write(memory, flags, kSerializedFileTargetPlatform);
    transfer(write);
    // The position after transfer is the count of bytes written; the last block may be only partly
    // used, so block counts would not do.
    const uint64_t size = write.GetPosition();
    write.Finish();
    std::vector<uint8_t> bytes(size);
    for (uint64_t position = 0; position < size; position += BlockMemoryCacheWriter::kBlockSize)
    {
        // Every block but the last is copied whole: two and a half blocks of data give two full
        // chunks and a half one. With size 0 the loop does not run and the result is empty.
        const uint64_t chunk = std::min<uint64_t>(BlockMemoryCacheWriter::kBlockSize, size - position);
        memcpy(bytes.data() + position, memory.GetCacheBlocks()[position / BlockMemoryCacheWriter::kBlockSize], chunk);
    }
    return bytes;
}

namespace
{
// While it lives, the persistent manager writes references relative to the file of path.
class WriteFileScope
{
public:
    // The declared list is kept by reference and must outlive this scope. With a null path or no
    // manager, m_File stays null and no write is begun.
    WriteFileScope(const char* path, const std::vector<FileIdentifier>& declared, bool externalsByFileName) : m_Declared(declared)
    {
        const std::string written = path != nullptr ? path : "";
        const size_t slash = written.rfind('/');
        // "Data/level0" gives the folder "Data/". A path without a slash leaves the folder empty,
        // which turns the shortening in Externals off.
        if (externalsByFileName && slash != std::string::npos)
            m_Folder = written.substr(0, slash + 1);
        PersistentManager* manager = GetPersistentManagerPtr();
        if (path != nullptr && manager != nullptr)
            m_File = manager->BeginWriteFile(path, declared.data(), declared.size());
    }
    ~WriteFileScope()
    {
        // Ends only a write that BeginWriteFile really started.
        if (m_File != nullptr)
            GetPersistentManager().EndWriteFile();
    }
    // A copy would end the same write twice.
    WriteFileScope(const WriteFileScope&) = delete;
    WriteFileScope& operator=(const WriteFileScope&) = delete;

    // The declared externals, then those the references added; with a folder, a file of that
    // folder by its file name alone.
    std::vector<FileIdentifier> Externals() const
    {
        if (m_File == nullptr)
            return m_Declared;
        std::vector<FileIdentifier> externals;
        for (size_t i = 0; i < m_File->GetExternalCount(); ++i)
        {
            FileIdentifier external = m_File->GetExternal(i);
            const std::string pathName = external.pathName.c_str();
            // Only files directly in the folder are shortened: with "Data/", "Data/a.assets"
            // becomes "a.assets" while "Data/sub/a.assets" keeps its full path.
            if (!m_Folder.empty() && pathName.size() > m_Folder.size() && pathName.compare(0, m_Folder.size(), m_Folder) == 0
                && pathName.find('/', m_Folder.size()) == std::string::npos)
                external.pathName = pathName.substr(m_Folder.size()).c_str();
            externals.push_back(external);
        }
        return externals;
    }

private:
    std::string m_Folder;   // the written file's folder, with its slash, when externals go by file name
    const std::vector<FileIdentifier>& m_Declared;
    SerializedFile* m_File = nullptr;
};

// The blob form: node count, string buffer size, the nodes as they are, the strings.
void WriteTypeTreeBlob(LittleEndianWriter& out, const TypeTree& tree)
{
    const dynamic_array<TypeTreeNode>& nodes = tree.Nodes();
    const dynamic_array<char>& strings = tree.StringBuffer();
    out.Value(static_cast<uint32_t>(nodes.size()));
    out.Value(static_cast<uint32_t>(strings.size()));
    // The nodes go out as raw memory, so the layout of TypeTreeNode is part of the file format.
    out.Bytes(nodes.data(), nodes.size() * sizeof(TypeTreeNode));
    out.Bytes(strings.data(), strings.size());
}
}

std::vector<uint8_t> SerializedTypeTreeBytes(Object& object)
{
    TypeTree tree(kMemTypeTree);
    GenerateObjectTypeTree(object, tree, 0);
    std::vector<uint8_t> bytes;
    LittleEndianWriter out(bytes);
    WriteTypeTreeBlob(out, tree);
    return bytes;
}

SerializedFileWriter::SerializedFileWriter(bool writeTypeTrees)
    : m_WriteTypeTrees(writeTypeTrees)
    , m_TargetPlatform(kSerializedFileTargetPlatform)
    , m_EngineVersion(EngineVersionString())
{
}

void SerializedFileWriter::AddObject(int64_t pathID, Object& object, int16_t scriptTypeIndex)
{
    // Keeps path ids unique in the list, which the sort in Build and the overload below rely on. A
    // replaced entry also loses its former script index and custom transfer.
    for (PendingObject& pending : m_Objects)
    {
        if (pending.pathID == pathID)
        {
            pending = PendingObject { pathID, &object, scriptTypeIndex, {} };
            return;
        }
    }
    m_Objects.push_back(PendingObject { pathID, &object, scriptTypeIndex, {} });
}

void SerializedFileWriter::AddObject(int64_t pathID, Object& object, std::function<void(BinaryStreamWrite&)> transfer)
{
    // Adds or replaces the entry with the default script index -1, then attaches transfer to it.
    AddObject(pathID, object);
    for (PendingObject& pending : m_Objects)
    {
        // Path ids are unique, so transfer is moved from just once even though the loop runs on.
        if (pending.pathID == pathID)
            pending.transfer = std::move(transfer);
    }
}

int16_t SerializedFileWriter::AddScriptType(const ScriptTypeReference& script)
{
    m_ScriptTypes.push_back(script);
    // The index is the position in the list; entries are only appended, so it stays valid.
    return static_cast<int16_t>(m_ScriptTypes.size() - 1);
}

void SerializedFileWriter::AddExternal(const FileIdentifier& external)
{
    m_Externals.push_back(external);
}

std::vector<uint8_t> SerializedFileWriter::Build(const char* path) const
{
    // Must be set up before any object is streamed and last until its externals are read, since
    // references are resolved against it.
    const WriteFileScope writeFile(path, m_Externals, m_ExternalsByFileName);
    // A copy is sorted, so Build can stay const and be called again. With unique path ids the
    // sorted order does not depend on the order of adding.
    std::vector<PendingObject> objects = m_Objects;
    std::sort(objects.begin(), objects.end(), [](const PendingObject& a, const PendingObject& b) { return a.pathID < b.pathID; });

    std::vector<TypeKey> types;
    std::vector<uint32_t> typeIndices;
    std::vector<Object*> typeSamples;
    for (const PendingObject& pending : objects)
    {
        const TypeKey key { pending.object->GetTypeRecord(), pending.scriptTypeIndex };
        std::vector<TypeKey>::iterator found = std::find(types.begin(), types.end(), key);
        // Taken before push_back, which may invalidate found. For a new key the distance equals
        // types.size(), the index it is about to get: after two types, a third gets 2.
        typeIndices.push_back(static_cast<uint32_t>(found - types.begin()));
        if (found == types.end())
        {
            types.push_back(key);
            // The first object of each type entry later supplies the type tree for all objects
            // sharing that entry.
            typeSamples.push_back(pending.object);
        }
    }

    std::vector<uint8_t> data;
    std::vector<uint32_t> starts;
    std::vector<uint32_t> sizes;
    for (const PendingObject& pending : objects)
    {
        // Readers align relative to the file, and the data starts aligned.
        data.resize((data.size() + kObjectAlignment - 1) / kObjectAlignment * kObjectAlignment, 0);
        const std::vector<uint8_t> bytes = pending.transfer
            ? SerializedBytes(kTransferReadWriteFromSerializedFile, pending.transfer)
            : SerializedObjectBytes(*pending.object);
        // Starts count from the data offset, not from the file's start, and sizes leave out the
        // padding: objects of 13 and 5 bytes get starts 0 and 16.
        starts.push_back(static_cast<uint32_t>(data.size()));
        sizes.push_back(static_cast<uint32_t>(bytes.size()));
        data.insert(data.end(), bytes.begin(), bytes.end());
    }

    std::vector<uint8_t> metadata;
    LittleEndianWriter out(metadata);
    // The metadata is read in sequence, so the order and width of each value from here on are the
    // format itself.
    out.Text(m_EngineVersion);
    out.Value(m_TargetPlatform);
    out.Value(static_cast<uint8_t>(m_WriteTypeTrees ? 1 : 0));
    out.Value(static_cast<int32_t>(types.size()));
    const uint32_t noHash[4] = {};
    for (size_t i = 0; i < types.size(); ++i)
    {
        const PersistentTypeID id = types[i].type->persistentTypeID;
        out.Value(id);
        out.Value(static_cast<uint8_t>(0));
        out.Value(types[i].scriptTypeIndex);
        // These types carry two four-word hashes and the others one. A reader applies the same
        // condition, so a change here would shift everything read after it.
        if (id < 0 || id == 114 || types[i].scriptTypeIndex >= 0)
            out.Words(noHash);
        out.Words(noHash);
        if (!m_WriteTypeTrees)
            continue;
        const std::vector<uint8_t> tree = SerializedTypeTreeBytes(*typeSamples[i]);
        out.Bytes(tree.data(), tree.size());
    }
    out.Value(static_cast<int32_t>(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i)
    {
        // Alignment counts from the start of the metadata. An entry takes 8 + 4 + 4 + 4 = 20
        // bytes, so only the first one can need padding.
        out.Align(4);
        out.Value(objects[i].pathID);
        out.Value(starts[i]);
        out.Value(sizes[i]);
        out.Value(typeIndices[i]);
    }
    out.Value(static_cast<int32_t>(m_ScriptTypes.size()));
    for (const ScriptTypeReference& script : m_ScriptTypes)
    {
        out.Value(script.localFileIndex);
        out.Align(4);
        out.Value(script.localPathID);
    }
    // Read only now, when all objects have been streamed and the list has its last entries.
    const std::vector<FileIdentifier> externals = writeFile.Externals();
    out.Value(static_cast<int32_t>(externals.size()));
    for (const FileIdentifier& external : externals)
    {
        out.Text("");
        out.Words(external.guid.data);
        out.Value(external.type);
        out.Text(external.pathName.c_str());
    }
    out.Text("");

    const uint64_t unaligned = kHeaderSize + metadata.size();
    // Rounds up to the next multiple of 16: 100 bytes of metadata end at 120, so the data starts
    // at 128.
    const uint32_t dataOffset = static_cast<uint32_t>((unaligned + kDataAlignment - 1) / kDataAlignment * kDataAlignment);
    std::vector<uint8_t> file;
    file.reserve(dataOffset + data.size());
    BigEndianWriter header(file);
    header.U32(static_cast<uint32_t>(metadata.size()));
    header.U32(static_cast<uint32_t>(dataOffset + data.size()));
    header.U32(kCurrentSerializeVersion);
    header.U32(dataOffset);
    header.Zeros(4);
    file.insert(file.end(), metadata.begin(), metadata.end());
    // Fills the gap up to the data offset with zeros, so that offset holds for the data appended
    // next.
    file.resize(dataOffset, 0);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

namespace
{
bool StoreBytes(const char* path, const std::vector<uint8_t>& bytes)
{
    FILE* file = fopen(path, "wb");
    if (file == nullptr)
        return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so the file is closed even after a short write. Its result counts as
    // well, because buffered bytes may fail to reach the disk only then.
    return fclose(file) == 0 && written;
}
}

bool SerializedFileWriter::WriteToFile(const char* path) const
{
    // Held until the bytes are stored, so no reader opens what the path held before.
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager != nullptr)
        manager->Lock(kPersistentLockMain);
    // Build finishes before StoreBytes opens the path, so the old file stays untouched until all
    // the new bytes exist.
    const bool stored = StoreBytes(path, Build(path));
    if (manager != nullptr)
        manager->Unlock(kPersistentLockMain);
    return stored;
}
