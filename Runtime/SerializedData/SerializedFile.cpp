/*
 * Opens a serialized file and loads objects out of it. Open creates the reader, ReadHeader checks
 * the sizes and pulls the metadata into memory, ReadMetadata fills the type, object, script and
 * external tables, and ResolveRemappedTypes redirects objects whose class has been replaced. The
 * tables refer to each other by index, so the range checks made while reading are what later
 * look-ups lean on. ReadObject finds an object's entry, settles whether the stored layout matches
 * the current class, and picks the direct or the converting reader accordingly.
 */
#include "Runtime/SerializedData/SerializedFile.h"

#include <cstring>

#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/SerializedData/Caches/FileCacherRead.h"
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"
#include "Runtime/SerializedData/Streams/ConvertingBinaryRead.h"
#include "Runtime/SerializedData/Streams/SwapEndianBytes.h"
#include "Runtime/SerializedData/TypeIDRemapTable.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/SerializedData/TypeTrees/TypeTreeBuild.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
enum : uint32_t
{
    kHeaderSize = 20,
    kExternalBlockSize = 1024,
};

enum : int32_t
{
    kScriptComponentTypeID = 114,
    kBuiltinScriptTypeID = 218,
    kBuiltinScriptPathID = 12000,
    kBuiltinResourceHideFlags = 63,
};

const char* const kDefaultResourcesPath = "library/vorel default resources";

const TypeRecord* FindTypeOrPlaceholder(PersistentTypeID id)
{
    // Id -1 stands for an unknown type and becomes null; TypeIDOf turns null back into -1, so the
    // two agree.
    return id == -1 ? nullptr : FindTypeByPersistentIDOrPlaceholder(id);
}

PersistentTypeID TypeIDOf(const SerializedType& type)
{
    return type.type != nullptr ? type.type->persistentTypeID : -1;
}

uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    // Assembles the value byte by byte, so the result does not depend on the byte order of the
    // device. The header's numbers are stored this way whatever its byte-order flag says.
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

bool IsZeroHash(const Hash128& hash)
{
    return hash.hashData.u64[0] == 0 && hash.hashData.u64[1] == 0;
}

// Equal layouts: every node pair agrees in depth, size, version, names and align-after flag.
bool EqualTypeTrees(const TypeTree& a, const TypeTree& b)
{
    const dynamic_array<TypeTreeNode>& nodesA = a.Nodes();
    const dynamic_array<TypeTreeNode>& nodesB = b.Nodes();
    if (nodesA.size() != nodesB.size())
        return false;
    for (size_t i = 0; i < nodesA.size(); ++i)
    {
        const TypeTreeNode& x = nodesA[i];
        const TypeTreeNode& y = nodesB[i];
        if (x.m_Level != y.m_Level || x.m_ByteSize != y.m_ByteSize || x.m_Version != y.m_Version)
            return false;
        // Of the meta flags only alignment is compared, because it moves the bytes that follow; a
        // difference in another flag does not force a conversion.
        if ((x.m_MetaFlag & kTransferMetaFlagAlignBytes) != (y.m_MetaFlag & kTransferMetaFlagAlignBytes))
            return false;
        // Each name is resolved through its own tree, so the comparison is between texts and not
        // between the raw name values of two different trees.
        if (!EqualTypeTreeNames(a.GetString(x.m_Name), b.GetString(y.m_Name)) || !EqualTypeTreeNames(a.GetString(x.m_Type), b.GetString(y.m_Type)))
            return false;
    }
    return true;
}

}

void GenerateObjectTypeTree(Object& object, TypeTree& tree, TransferFlags flags)
{
    // Starts from an empty tree, so whatever the caller's tree held before is dropped.
    tree = TypeTree(kMemTypeTree);
    TypeTreeBuild build(tree, flags);
    const TypeRecord* type = object.GetTypeRecord();
    build.SetByteOffsetRanges(&object, type != nullptr ? type->size : 0, nullptr, 0);
    object.VirtualRedirectTransfer(build);
}

// A bounded cursor over the metadata. A read past the end marks the cursor failed and yields
// zeros, so callers check once after a group of reads.
namespace
{
struct MetadataReader
{
    const uint8_t* start;
    const uint8_t* current;
    const uint8_t* end;
    bool swap;
    bool failed;

    size_t Remaining() const { return static_cast<size_t>(end - current); }

    template<class T>
    T Read()
    {
        T value {};
        if (Remaining() < sizeof(T))
        {
            failed = true;
            // Jumping to the end makes the reads that follow fail as well, so one check after a
            // group cannot miss an early failure.
            current = end;
            return value;
        }
        memcpy(&value, current, sizeof(T));
        current += sizeof(T);
        if (swap)
            SwapEndianBytes(value);
        return value;
    }

    void Skip(size_t size)
    {
        if (Remaining() < size)
        {
            failed = true;
            current = end;
            return;
        }
        current += size;
    }

    // Alignment counts from the start of the metadata.
    void Align4() { Skip((4 - static_cast<size_t>(current - start) % 4) % 4); }

    // A NUL-terminated text, read up to its NUL or to the end; the NUL is consumed.
    core::string ReadText()
    {
        // Empty metadata may have no storage at all.
        if (current == end)
            return core::string();
        const uint8_t* nul = static_cast<const uint8_t*>(memchr(current, 0, Remaining()));
        // A text without a NUL runs to the end and does not mark the cursor failed; a caller that
        // needs more data notices at its next read.
        const uint8_t* textEnd = nul != nullptr ? nul : end;
        core::string text(reinterpret_cast<const char*>(current), static_cast<size_t>(textEnd - current));
        current = nul != nullptr ? nul + 1 : end;
        return text;
    }

    // Four 32-bit words, each in the file's byte order.
    void ReadWords(uint32_t* words)
    {
        for (int i = 0; i < 4; ++i)
            words[i] = Read<uint32_t>();
    }

    // A count is sound when count entries of at least entrySize bytes fit in the rest.
    bool CountFits(int32_t count, size_t entrySize) const
    {
        // Multiplied in 64 bits so a huge count cannot wrap. Checking before the tables are sized
        // keeps a damaged count from asking for far more memory than the metadata could fill.
        return !failed && count >= 0 && static_cast<uint64_t>(count) * entrySize <= Remaining();
    }
};
}

struct SerializedFile::ExternalBlock
{
    FileIdentifier entries[kExternalBlockSize];
};

// The count starts at 1 for the creator, who gives the object up through Release and not by
// deleting it.
SerializedFile::SerializedFile(MemLabelId label)
    : m_Types(label)
    , m_MemoryLabel(label)
    , m_BaseOffset(0)
    , m_ReadableSize(0)
    , m_Objects(label)
    , m_SwapEndianness(0)
    , m_OpenFlags(0)
    , m_HasTypeTrees(1)
    , m_TargetPlatform(-2)
    , m_ScriptTypes(label)
    , m_ExternalBlocks(label)
    , m_ExternalCount(0)
    , m_Reader(nullptr)
    , m_RefCount(1)
{
}

SerializedFile::~SerializedFile()
{
    // The file owns its reader, the resource images handed to Open, the external blocks and one
    // type tree per type entry. Because entries delete their trees separately, two entries must
    // never share one.
    DeleteObjectWithLabel(m_Reader, m_MemoryLabel);
    for (ResourceImage* image : m_ResourceImages.images)
        DeleteObjectWithLabel(image, kMemResource);
    for (ExternalBlock* block : m_ExternalBlocks)
        DeleteObjectWithLabel(block, m_MemoryLabel);
    for (SerializedType& type : m_Types)
        DeleteObjectWithLabel(type.typeTree, kMemTypeTree);
}

void SerializedFile::Release()
{
    // fetch_sub answers the count before the decrement, so 1 means this call dropped the last
    // reference.
    if (m_RefCount.fetch_sub(1) != 1)
        return;
    // Copied out first, because the member is gone once the destructor has run and the label is
    // still needed to free the memory.
    const MemLabelId label = m_MemoryLabel;
    this->~SerializedFile();
    DeleteWithLabel(this, label);
}

const char* SerializedFile::GetPath() const
{
    return m_Reader != nullptr ? m_Reader->GetName() : "";
}

// Call it once per object: m_Reader is assigned without releasing an earlier one. The images
// belong to this object from the first line on, also when opening fails. A negative size means the
// whole length of the file; the readable size counts from the start of the physical file, not from
// baseOffset.
int32_t SerializedFile::Open(const char* path, const ResourceImageGroup& images, uint64_t cacheBlockSize, TransferFlags flags, uint32_t baseOffset, int64_t size)
{
    m_ResourceImages = images;
    m_Reader = NewObjectWithLabel<FileCacherRead>(m_MemoryLabel, m_MemoryLabel, path, cacheBlockSize);
    const uint64_t length = m_Reader->GetLength();
    // Positions and sizes in the object table are 32-bit, so a longer file could not be addressed.
    const uint64_t limit = 0xFFFFFFFFull;
    if (length > limit)
    {
        LogFormatted(kLogModeError, 0, __LINE__,
            "Serialized file size of %s (%llu bytes) exceeds maximum. File name: %s.  Serialized files over %s (%llu bytes) cannot be loaded by the player.  Some likely ways to reduce this are utilizing asset bundles, re-balancing asset locations, or limiting their serialized size e.g. limiting the maximum texture sizes.",
            FormatBytes(static_cast<int64_t>(length)).c_str(), static_cast<unsigned long long>(length), path,
            FormatBytes(static_cast<int64_t>(limit)).c_str(), static_cast<unsigned long long>(limit));
        return kSerializedFileTooLarge;
    }
    m_BaseOffset = baseOffset;
    m_ReadableSize = static_cast<uint32_t>(size < 0 ? length : static_cast<uint64_t>(size));
    m_OpenFlags = flags | kTransferSerializedFileOpen;
    // Only a starting value; ReadHeader replaces it with the byte-order flag stored in the file.
    m_SwapEndianness = (flags & kTransferSwapEndianness) != 0 ? 1 : 0;
    return ReadHeader();
}

int32_t SerializedFile::RefuseOpen(const core::string& failure)
{
    m_OpenFailure = failure;
    return kSerializedFileInvalid;
}

int32_t SerializedFile::ReadHeader()
{
    // Cleared first, so a text found afterwards belongs to this attempt. The result for a newer
    // version carries no text, only its code.
    m_OpenFailure = "";
    if (m_ReadableSize < kHeaderSize)
        return RefuseOpen(FormatString("truncated: file has %u bytes, its header needs %u", m_ReadableSize, static_cast<uint32_t>(kHeaderSize)));
    uint8_t header[kHeaderSize];
    ReadCachedRange(*m_Reader, header, m_BaseOffset, kHeaderSize);
    const uint32_t metadataSize = ReadBigEndian32(header);
    const uint32_t fileSize = ReadBigEndian32(header + 4);
    const uint32_t version = ReadBigEndian32(header + 8);
    if (metadataSize == 0xFFFFFFFFu || version == 1)
        return RefuseOpen(FormatString("its header is no serialized file's (version %u)", version));
    if (version > static_cast<uint32_t>(kCurrentSerializeVersion))
        return kSerializedFileNewerVersion;

    // Widened before adding, since a base offset and a file size near the 32-bit limit would wrap
    // and slip past the check.
    const uint64_t fileEnd = static_cast<uint64_t>(m_BaseOffset) + fileSize;
    if (fileEnd > m_ReadableSize)
    {
        const uint32_t present = m_ReadableSize > m_BaseOffset ? m_ReadableSize - m_BaseOffset : 0;
        return RefuseOpen(FormatString("truncated: header says %u bytes, file has %u", fileSize, present));
    }
    uint64_t metadataStart = 0;
    uint32_t metadataLength = 0;
    uint32_t dataOffset = 0;
    uint32_t objectEndLimit = 0;
    uint8_t endianness = 0;
    if (version < 9)
    {
        if (metadataSize == 0 || fileSize < metadataSize)
            return RefuseOpen(FormatString("its header's sizes disagree: %u bytes of metadata in a file of %u", metadataSize, fileSize));
        // Before version 9 the metadata sits at the end and its first byte is the byte-order flag.
        // In a file of 1000 bytes with 200 of metadata, the flag is at 800, the tables take the
        // 199 bytes from 801, and objects must end by 800.
        ReadCachedRange(*m_Reader, &endianness, fileEnd - metadataSize, 1);
        metadataStart = fileEnd - metadataSize + 1;
        metadataLength = metadataSize - 1;
        objectEndLimit = fileSize - metadataSize;
    }
    else
    {
        // From version 9 on the metadata follows the header, and object positions count from this
        // offset instead of from the start of the file.
        dataOffset = ReadBigEndian32(header + 12);
        if (fileSize == 0 || fileSize == 0xFFFFFFFFu || dataOffset > fileSize)
            return RefuseOpen(FormatString("its header's sizes disagree: data at %u in a file of %u bytes", dataOffset, fileSize));
        // The metadata lies inside the file, before the object data.
        if (kHeaderSize + static_cast<uint64_t>(metadataSize) > fileSize)
            return RefuseOpen(FormatString("its header's sizes disagree: %u bytes of metadata in a file of %u", metadataSize, fileSize));
        endianness = header[16];
        metadataStart = static_cast<uint64_t>(m_BaseOffset) + kHeaderSize;
        metadataLength = metadataSize;
        objectEndLimit = fileSize;
    }
    if (endianness > 1)
        return RefuseOpen(FormatString("its byte-order flag is %u", static_cast<uint32_t>(endianness)));
    m_SwapEndianness = endianness;

    dynamic_array<uint8_t> metadata(kMemSerialization);
    metadata.resize_uninitialized(metadataLength);
    // The size is compared after the resize because the length comes from the file and the
    // allocation may not have been met.
    if (metadata.size() != metadataLength)
        return RefuseOpen(FormatString("its %u bytes of metadata cannot be held", metadataLength));
    if (metadataLength > 0)
        ReadCachedRange(*m_Reader, metadata.data(), metadataStart, metadataLength);
    if (!ReadMetadata(static_cast<int32_t>(version), dataOffset, metadata.data(), metadataLength, objectEndLimit, endianness == 1))
        return RefuseOpen("its type and object tables cannot be read");
    // Has to follow ReadMetadata, as it looks up scripts and externals through indices that were
    // range-checked there.
    ResolveRemappedTypes();
    return kSerializedFileOpened;
}


// One type entry; false only when a type tree fails to read (or the metadata ends early).
static bool ReadSerializedType(SerializedType& entry, int32_t version, bool typeTreesPresent, MetadataReader& reader, PersistentTypeID& storedID)
{
    PersistentTypeID id = reader.Read<int32_t>();
    // The id is handed back as stored, before negative ids are folded into -1 below. Older object
    // entries name their type by this raw value.
    storedID = id;
    if (version < 16)
    {
        entry.isStrippedType = 0;
        entry.scriptTypeIndex = -1;
        if (id < 0)
            id = -1;
    }
    else
    {
        entry.isStrippedType = reader.Read<uint8_t>();
    }
    entry.type = FindTypeOrPlaceholder(id);
    if (version >= 17)
        entry.scriptTypeIndex = reader.Read<int16_t>();
    if (version >= 13)
    {
        // The script hash is present only for these kinds of entry. The condition must match what
        // was written, or the type hash and the fields after it are read from the wrong place.
        if (id == -1 || id == kScriptComponentTypeID || entry.scriptTypeIndex >= 0)
            reader.ReadWords(entry.scriptID.hashData.u32);
        else if (id == kAlwaysConvertPersistentTypeID)
            entry.conversionState = kTypeConversionNeeded;
        reader.ReadWords(entry.oldTypeHash.hashData.u32);
    }
    if (reader.failed)
        return false;
    if (!typeTreesPresent)
        return true;
    TypeTree* tree = NewObjectWithLabel<TypeTree>(kMemTypeTree, kMemTypeTree);
    // The tree reader advances the cursor itself, so the next entry starts where this tree ended.
    if (!ReadTypeTree(*tree, &reader.current, reader.end, version, reader.swap))
    {
        DeleteObjectWithLabel(tree, kMemTypeTree);
        return false;
    }
    // Attached only after a complete read; from here on the entry owns the tree, and the file's
    // destructor deletes it.
    entry.typeTree = tree;
    return true;
}

// Finds "m_Script" among the root's fixed-size leading fields of a stored object and reads its
// (file id, path id). False when a variable-size field comes first or the field lies outside
// the object.
static bool ExtractScriptReference(const TypeTree* tree, uint64_t objectPosition, uint32_t objectSize, CacheReaderBase& reader, bool swap, ScriptTypeReference& result)
{
    if (tree == nullptr)
        return false;
    uint64_t offset = 0;
    for (TypeTreeIterator child = tree->Root().Children(); !child.IsNull(); child = child.Next())
    {
        const TypeTreeNode& node = child.GetNode();
        // A size of -1 marks a field of variable length. Nothing behind it has a fixed position,
        // so the search cannot go on.
        if (node.m_ByteSize == -1)
            return false;
        if (strcmp(child.Name(), "m_Script") == 0)
        {
            // The reference takes two 32-bit words, 8 bytes in all, and both must lie inside the
            // object.
            if (offset + 8 > objectSize)
                return false;
            int32_t words[2];
            ReadCachedRange(reader, words, objectPosition + offset, sizeof(words));
            if (swap)
            {
                SwapEndianBytes(words[0]);
                SwapEndianBytes(words[1]);
            }
            result.localFileIndex = words[0];
            result.localPathID = words[1];
            return true;
        }
        offset += static_cast<uint32_t>(node.m_ByteSize);
        if (node.m_MetaFlag & kTransferMetaFlagAlignBytes)
            offset = (offset + 3) & ~uint64_t(3);
    }
    return false;
}

// Parses the tables in the order they are stored, where the version decides which fields exist. A
// missed or extra field shifts everything behind it, so each version test has to match the format
// exactly. On false the tables may be partly filled, and the caller refuses the file.
bool SerializedFile::ReadMetadata(int32_t version, uint32_t dataOffset, const uint8_t* metadata, uint32_t length, uint32_t objectEndLimit, bool swap)
{
    MetadataReader reader { metadata, metadata, metadata + length, swap, false };
    core::string engineVersion;
    if (version >= 7)
        engineVersion = reader.ReadText();
    if (version >= 8)
    {
        m_TargetPlatform = reader.Read<int32_t>();
        if (reader.failed)
            return false;
        if (m_TargetPlatform != kSerializedFileTargetPlatform)
        {
            LogFormatted(kLogModeError, 0, __LINE__, "The file can not be loaded because it was created for another build target that is not compatible with this platform.\nPlease make sure to build AssetBundles using the build target platform that it is used by.\nFile's Build target is: %d\n", m_TargetPlatform);
            return false;
        }
    }
    // Files before version 13 have no such flag and are taken to contain type trees.
    m_HasTypeTrees = version >= 13 ? reader.Read<uint8_t>() : 1;

    const int32_t typeCount = reader.Read<int32_t>();
    if (reader.failed)
        return false;
    // Older objects whose type is not found fall back to entry 0 below, so for these versions the
    // table must not be empty.
    if (version < 16 && typeCount <= 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Unable to load type information from this file.");
        return false;
    }
    if (!reader.CountFits(typeCount, sizeof(int32_t)))
        return false;
    m_Types.resize_initialized(static_cast<size_t>(typeCount));
    dynamic_array<uint8_t> seen(kMemSerialization);
    // Marks the entries whose stripped flag and script index are settled. From version 17 on the
    // type entry carries them itself, so they count as settled from the start.
    seen.resize_initialized(static_cast<size_t>(typeCount), version >= 17 ? 1 : 0);
    OpenHashMap<PersistentTypeID, uint32_t> indexOfStoredID(kMemSerialization);
    for (int32_t i = 0; i < typeCount; ++i)
    {
        PersistentTypeID storedID = 0;
        if (!ReadSerializedType(m_Types[i], version, m_HasTypeTrees != 0, reader, storedID))
            return false;
        if (version < 16)
            *indexOfStoredID.FindOrAdd(storedID) = static_cast<uint32_t>(i);
    }

    if (version >= 7 && version <= 13)
        reader.Skip(4);
    const int32_t objectCount = reader.Read<int32_t>();
    // The fields present in each of these versions: the path id of 8 or 4 bytes, then 12 bytes for
    // start, size and type. That gives 20 or 16 bytes; alignment and the optional fields can only
    // add to it.
    const size_t minimumObjectSize = (version >= 14 ? 8 : 4) + 12;
    if (!reader.CountFits(objectCount, minimumObjectSize))
        return false;
    m_Objects.reserve(static_cast<size_t>(objectCount));
    for (int32_t i = 0; i < objectCount; ++i)
    {
        int64_t pathID;
        if (version >= 14)
        {
            reader.Align4();
            pathID = reader.Read<int64_t>();
        }
        else
        {
            pathID = reader.Read<int32_t>();
        }
        const uint32_t byteStart = reader.Read<uint32_t>();
        const uint32_t byteSize = reader.Read<uint32_t>();
        const uint32_t typeField = reader.Read<uint32_t>();
        int16_t classID = 0;
        if (version < 16)
        {
            classID = reader.Read<int16_t>();
            if (version < 11)
                reader.Skip(2);
        }
        int16_t scriptTypeIndex = -1;
        if (version >= 11 && version <= 16)
            scriptTypeIndex = reader.Read<int16_t>();
        uint8_t stripped = 0;
        if (version == 15 || version == 16)
            stripped = reader.Read<uint8_t>();
        if (reader.failed)
            return false;

        uint32_t typeIndex = typeField;
        if (version < 16)
        {
            OpenHashMap<PersistentTypeID, uint32_t>::iterator found = indexOfStoredID.find(static_cast<PersistentTypeID>(typeField));
            // An id that is not in the map uses entry 0. The class id stored with the object is
            // compared next and corrects the entry where the two disagree.
            typeIndex = found == indexOfStoredID.end() ? 0 : found->value;
            SerializedType& entry = m_Types[typeIndex];
            if (entry.type == nullptr)
            {
                entry.type = FindTypeOrPlaceholder(classID);
                // The class came from the object and not from the type entry, so the layout
                // comparison is switched off for it.
                entry.compareAllowed = 0;
            }
            else if (entry.type->persistentTypeID != classID)
            {
                // This call may grow m_Types and leave the entry reference above dangling, so the
                // code afterwards goes through the index again.
                typeIndex = FindOrAddType(FindTypeOrPlaceholder(classID), stripped, scriptTypeIndex, static_cast<int32_t>(typeIndex));
                m_Types[typeIndex].compareAllowed = 0;
            }
        }
        // From version 16 on the index comes straight from the file; this check is what lets later
        // code index m_Types without one.
        if (typeIndex >= m_Types.size())
            return false;
        const uint64_t objectStart = static_cast<uint64_t>(byteStart) + dataOffset;
        // Start and size are added in 64 bits. Passing the check also means the start fits the
        // 32-bit field it is stored in below.
        if (objectStart + byteSize > objectEndLimit)
            return false;

        if (version <= 16)
        {
            // Before version 11 the file has no script table, so the reference is read out of the
            // object's own data and the table is built here, with one entry for each distinct
            // (file, path) pair.
            if (version < 11 && TypeIDOf(m_Types[typeIndex]) == kScriptComponentTypeID)
            {
                ScriptTypeReference script {};
                if (!ExtractScriptReference(m_Types[typeIndex].typeTree, m_BaseOffset + objectStart, byteSize, *m_Reader, swap, script))
                {
                    LogFormatted(kLogModeError, 0, __LINE__, "Script extraction failure");
                    return false;
                }
                scriptTypeIndex = -1;
                for (size_t k = 0; k < m_ScriptTypes.size() && scriptTypeIndex < 0; ++k)
                {
                    if (m_ScriptTypes[k].localFileIndex == script.localFileIndex && m_ScriptTypes[k].localPathID == script.localPathID)
                        scriptTypeIndex = static_cast<int16_t>(k);
                }
                if (scriptTypeIndex < 0)
                {
                    scriptTypeIndex = static_cast<int16_t>(m_ScriptTypes.size());
                    m_ScriptTypes.push_back(script);
                }
            }
            // Entries that FindOrAddType appended since the last object already have their flag
            // and script index, so the added slots are filled with 1.
            seen.resize_initialized(m_Types.size(), 1);
            // Up to version 16 the stripped flag and script index come with each object. The first
            // object of a type writes them into the entry, and later ones are compared with it.
            if (seen[typeIndex] == 0)
            {
                m_Types[typeIndex].isStrippedType = stripped;
                m_Types[typeIndex].scriptTypeIndex = scriptTypeIndex;
                seen[typeIndex] = 1;
            }
            if (m_Types[typeIndex].isStrippedType != stripped)
            {
                LogFormatted(kLogModeError, 0, __LINE__, "Invalid serialized file. File: \"%s\"", GetPath());
                return false;
            }
            // One type entry holds one script, so an object of the same class with another script
            // is moved to an entry of its own.
            if (m_Types[typeIndex].scriptTypeIndex != scriptTypeIndex)
                typeIndex = FindOrAddType(m_Types[typeIndex].type, stripped, scriptTypeIndex, static_cast<int32_t>(typeIndex));
        }
        m_Objects.push_back(ObjectTableEntry { pathID, static_cast<uint32_t>(objectStart), byteSize, typeIndex });
    }

    // Without type trees the objects can be read only with the current layout, so the file must
    // come from the same engine version. An empty file has nothing to misread, and a builtin
    // resource file is exempt.
    if (!m_Objects.empty() && m_HasTypeTrees == 0 && (m_OpenFlags & kTransferBuiltinResourceFile) == 0)
    {
        const char* newline = strchr(engineVersion.c_str(), '\n');
        // A version text with a line break is judged only by what follows the break, which must be
        // exactly "2"; one without a break must equal the engine's version text.
        const bool matches = newline != nullptr ? strcmp(newline + 1, "2") == 0 : strcmp(engineVersion.c_str(), EngineVersionString()) == 0;
        if (!matches)
        {
            core::string message = FormatString("Invalid serialized file version. File: \"%s\". Expected version: ", GetPath());
            message += EngineVersionString();
            message += FormatString(". Actual version: %s.", engineVersion.c_str());
            LogString(message, 0, "", 0, kLogModeError, 0);
            return false;
        }
    }

    if (version >= 11)
    {
        const int32_t scriptCount = reader.Read<int32_t>();
        // The smallest entry is a 4-byte file index plus a path id of 8 or 4 bytes.
        if (!reader.CountFits(scriptCount, version >= 14 ? 12 : 8))
            return false;
        for (int32_t i = 0; i < scriptCount; ++i)
        {
            ScriptTypeReference script;
            script.localFileIndex = reader.Read<int32_t>();
            if (version >= 14)
            {
                reader.Align4();
                script.localPathID = reader.Read<int64_t>();
            }
            else
            {
                script.localPathID = reader.Read<int32_t>();
            }
            m_ScriptTypes.push_back(script);
        }
    }

    const int32_t externalCount = reader.Read<int32_t>();
    // A path needs at least its NUL, the GUID and type take 16 + 4 = 20 bytes, and the extra text
    // from version 6 on needs another NUL. That makes 22 bytes per entry there, 21 in version 5
    // and 1 before.
    if (!reader.CountFits(externalCount, 1 + (version >= 5 ? 20 : 0) + (version >= 6 ? 1 : 0)))
        return false;
    for (int32_t i = 0; i < externalCount; ++i)
    {
        FileIdentifier external;
        if (version >= 6)
            reader.ReadText();
        if (version >= 5)
        {
            reader.ReadWords(external.guid.data);
            external.type = reader.Read<int32_t>();
        }
        external.pathName = reader.ReadText();
        if (reader.failed)
            return false;
        AddExternalReference(external);
    }
    if (version >= 5)
        reader.ReadText();
    // The metadata must be used up to the last byte. Leftover bytes mean that some table was read
    // with the wrong shape even though no read ran out.
    if (reader.failed || reader.current != reader.end)
        return false;
    return ReferencesInRange();
}

// Every script index below the script type count and every script's file index at most the
// external count, so later look-ups need no checks.
bool SerializedFile::ReferencesInRange() const
{
    for (const SerializedType& type : m_Types)
    {
        // An index of -1 means no script; anything lower is refused.
        if (type.scriptTypeIndex < -1 || (type.scriptTypeIndex >= 0 && static_cast<size_t>(type.scriptTypeIndex) >= m_ScriptTypes.size()))
            return false;
    }
    for (const ScriptTypeReference& script : m_ScriptTypes)
    {
        // File index n stands for external n - 1, and 0 for none of them, so an index equal to the
        // count is still valid.
        if (script.localFileIndex < 0 || static_cast<size_t>(script.localFileIndex) > m_ExternalCount)
            return false;
    }
    return true;
}

uint32_t SerializedFile::FindOrAddType(const TypeRecord* type, uint8_t stripped, int16_t scriptTypeIndex, int32_t fromIndex)
{
    const PersistentTypeID id = type != nullptr ? type->persistentTypeID : -1;
    // Existing entries are searched only when the source entry has the wanted class or no source
    // is given. A change of class therefore adds an entry on each call.
    const bool fromMatches = fromIndex < 0 || TypeIDOf(m_Types[fromIndex]) == id;
    for (size_t i = 0; i < m_Types.size() && fromMatches; ++i)
    {
        const SerializedType& candidate = m_Types[i];
        if (TypeIDOf(candidate) == id && candidate.isStrippedType == stripped && candidate.scriptTypeIndex == scriptTypeIndex)
            return static_cast<uint32_t>(i);
    }
    SerializedType added;
    added.type = type;
    added.isStrippedType = stripped;
    added.scriptTypeIndex = scriptTypeIndex;
    if (fromIndex >= 0 && !IsZeroHash(m_Types[fromIndex].oldTypeHash))
    {
        const SerializedType& from = m_Types[fromIndex];
        added.oldTypeHash = from.oldTypeHash;
        // The tree is cloned and not shared, because each entry's tree is deleted separately.
        if (from.typeTree != nullptr)
            added.typeTree = NewObjectWithLabel<TypeTree>(kMemTypeTree, *from.typeTree);
    }
    // The reference to the source entry must not be used past this point, as appending may move
    // the array.
    m_Types.push_back(added);
    return static_cast<uint32_t>(m_Types.size() - 1);
}

void SerializedFile::ResolveRemappedTypes()
{
    for (ObjectTableEntry& object : m_Objects)
    {
        // Taken by value because FindOrAddType may reallocate m_Types while the entry's fields are
        // still in use.
        const SerializedType entry = m_Types[object.typeIndex];
        const PersistentTypeID id = TypeIDOf(entry);
        PersistentTypeID newID = id;
        if (id == kScriptComponentTypeID)
        {
            if (entry.scriptTypeIndex < 0)
                continue;
            const ScriptTypeReference& script = m_ScriptTypes[entry.scriptTypeIndex];
            // Only a script held in an external file can be the builtin one, and externals start
            // at index 1.
            if (script.localFileIndex < 1)
                continue;
            const FileIdentifier& external = GetExternal(static_cast<size_t>(script.localFileIndex - 1));
            const GUID builtin = { { 0, 0, 14, 0 } };
            // Either the path or the GUID is enough to recognise the default resources.
            const bool isDefaultResources = external.pathName == kDefaultResourcesPath || external.guid == builtin;
            if (isDefaultResources && script.localPathID == kBuiltinScriptPathID)
                newID = kBuiltinScriptTypeID;
        }
        else
        {
            newID = RemapPersistentTypeID(id);
        }
        // Only the object's index changes. The old entry stays in place, so the indices of other
        // objects keep their meaning. The new entry carries no script.
        if (newID != id)
            object.typeIndex = FindOrAddType(FindTypeOrPlaceholder(newID), entry.isStrippedType, -1, static_cast<int32_t>(object.typeIndex));
    }
}

const ObjectTableEntry* SerializedFile::FindObject(int64_t pathID) const
{
    // Finds the first entry whose path id is not below the wanted one. This relies on ascending
    // path ids; the table keeps the order in which the file lists its objects.
    size_t low = 0;
    size_t high = m_Objects.size();
    while (low < high)
    {
        const size_t middle = low + (high - low) / 2;
        if (m_Objects[middle].pathID < pathID)
            low = middle + 1;
        else
            high = middle;
    }
    return low < m_Objects.size() && m_Objects[low].pathID == pathID ? &m_Objects[low] : nullptr;
}

bool SerializedFile::HasObject(int64_t pathID) const
{
    return FindObject(pathID) != nullptr;
}

const TypeRecord* SerializedFile::GetObjectType(int64_t pathID) const
{
    const ObjectTableEntry* object = FindObject(pathID);
    return object != nullptr ? m_Types[object->typeIndex].type : nullptr;
}

void SerializedFile::CollectObjectIDs(dynamic_array<int64_t>& output) const
{
    for (const ObjectTableEntry& object : m_Objects)
    {
        const TypeRecord* type = m_Types[object.typeIndex].type;
        // Objects of an unknown type, or of one without a factory, cannot be produced and are left
        // out.
        if (type != nullptr && type->factory != nullptr)
            output.push_back(object.pathID);
    }
}

int64_t SerializedFile::GetHighestObjectID() const
{
    // The last entry holds the highest id under the same ascending order that FindObject needs. An
    // empty file answers 0.
    return m_Objects.empty() ? 0 : m_Objects.back().pathID;
}

bool SerializedFile::GetProduceInfo(int64_t pathID, const TypeRecord*& type, ScriptTypeReference& script, MemLabelId& label) const
{
    const ObjectTableEntry* object = FindObject(pathID);
    // The outputs are left untouched when the object does not exist.
    if (object == nullptr)
        return false;
    const SerializedType& entry = m_Types[object->typeIndex];
    type = entry.type;
    // A file index of -1 tells the caller that there is no script, since 0 and above are valid
    // indices.
    script = entry.scriptTypeIndex >= 0 ? m_ScriptTypes[entry.scriptTypeIndex] : ScriptTypeReference { -1, 0 };
    label = m_MemoryLabel;
    return true;
}

void SerializedFile::AddExternalReference(const FileIdentifier& external)
{
    // True for the first entry and whenever the last block is full. Blocks stay where they are
    // once allocated, so references from GetExternal remain valid while more externals are added.
    if (m_ExternalCount == m_ExternalBlocks.size() * kExternalBlockSize)
        m_ExternalBlocks.push_back(NewObjectWithLabel<ExternalBlock>(m_MemoryLabel));
    m_ExternalBlocks.back()->entries[m_ExternalCount % kExternalBlockSize] = external;
    ++m_ExternalCount;
}

const FileIdentifier& SerializedFile::GetExternal(size_t index) const
{
    // The index is not checked here. With 1024 entries per block, index 1030 is entry 6 of block
    // 1.
    return m_ExternalBlocks[index / kExternalBlockSize]->entries[index % kExternalBlockSize];
}

void SerializedFile::SettleConversionState(SerializedType& type, Object& object)
{
    if (type.typeTree == nullptr)
    {
        // Nothing to compare with. Settling the state still keeps the question from being asked
        // again for each object of this type.
        type.conversionState = kTypeConversionNeeded;
        return;
    }
    TypeTree current(kMemTypeTree);
    // Describes the current class by running its own Transfer on the object, with the file's flags
    // so that both trees are built for the same conditions.
    GenerateObjectTypeTree(object, current, m_OpenFlags | kTransferBuildForComparison);
    type.conversionState = EqualTypeTrees(current, *type.typeTree) ? kTypeConversionNone : kTypeConversionNeeded;
}

void SerializedFile::ReadObject(int64_t pathID, int32_t mode, bool isPersistent, const TypeTree** storedTree, bool* usedConvertingReader, Object& object)
{
    // Both outputs are set before the look-up, so a caller gets defined values even when the
    // object is not in the file.
    if (usedConvertingReader != nullptr)
        *usedConvertingReader = false;
    if (storedTree != nullptr)
        *storedTree = nullptr;
    const ObjectTableEntry* entry = FindObject(pathID);
    if (entry == nullptr)
        return;
    SerializedType& type = m_Types[entry->typeIndex];
    // The answer is stored in the type entry, so the comparison runs for the first object of a
    // type and is reused for the rest.
    if (m_HasTypeTrees != 0 && type.compareAllowed != 0 && type.conversionState == kTypeConversionUnknown)
        SettleConversionState(type, object);

    TransferFlags flags = m_OpenFlags | kTransferReadWriteFromSerializedFile;
    if (m_SwapEndianness != 0)
        flags |= kTransferSwapEndianness;
    if (mode == 1)
        flags |= kTransferThreadedLoad;
    object.SetIsPersistent(isPersistent);

    const uint64_t position = static_cast<uint64_t>(m_BaseOffset) + entry->byteStart;
    // Differing layouts need the converting reader, and so does foreign byte order. An entry that
    // may not be compared and is still undecided also comes here, since only a confirmed match
    // allows the direct read.
    if (type.typeTree != nullptr && (type.conversionState != kTypeConversionNone || m_SwapEndianness != 0))
    {
        ConvertingBinaryRead read(*m_Reader, position, entry->byteSize, *type.typeTree, flags, object.GetMemoryLabel());
        // Reset before reading, so a field that the stored data does not supply holds its reset
        // value.
        object.Reset();
        object.VirtualRedirectTransfer(read);
        const bool outOfRange = read.IsOutOfRange();
        const uint64_t consumed = read.End() - position;
        // Using fewer bytes is accepted here, because the stored layout may contain fields that
        // the current class no longer has. Reading past the object is not.
        if (consumed > entry->byteSize || outOfRange)
            ReportSerializationMismatch(type, object, consumed, entry->byteSize);
        if (usedConvertingReader != nullptr)
            *usedConvertingReader = true;
    }
    else if (type.typeTree != nullptr || m_SwapEndianness == 0)
    {
        // Reached only in native byte order: a swapped file with a tree has taken the branch
        // above, and one without a tree is read by neither branch.
        BinaryStreamRead read(*m_Reader, position, entry->byteSize, flags, object.GetMemoryLabel());
        object.VirtualRedirectTransfer(read);
        // A read that ran out of the object's range has consumed more than it holds.
        const bool outOfRange = read.IsOutOfRange();
        const uint64_t consumed = read.End() - position;
        // The direct reader follows the current layout byte for byte, so a difference in either
        // direction means that the layouts disagree.
        if (consumed != entry->byteSize || outOfRange)
            ReportSerializationMismatch(type, object, consumed, entry->byteSize);
    }

    if (storedTree != nullptr)
        *storedTree = type.typeTree;
    if (m_OpenFlags & kTransferBuiltinResourceFile)
        object.SetHideFlags(kBuiltinResourceHideFlags);
}

void SerializedFile::ReportSerializationMismatch(const SerializedType& type, Object& object, uint64_t bytesRead, uint64_t expected) const
{
    const int read = static_cast<int>(bytesRead);
    const int wanted = static_cast<int>(expected);
    const InstanceID id = object.GetInstanceID();
    // The tests run from least to most known about the type, and the null test must stay first
    // because the later ones read through the pointer.
    if (type.type == nullptr)
    {
        LogFormatted(kLogModeError, id, __LINE__, "Mismatched serialization in an unknown class. (Read %d bytes but expected %d bytes)", read, wanted);
        return;
    }
    if (type.type->persistentTypeID == kScriptComponentTypeID)
    {
        LogFormatted(kLogModeError, id, __LINE__, "A script behaviour (%s) has a different serialization layout when loading. (Read %d bytes but expected %d bytes)\nDid you #ifdef VOREL_EDITOR a section of your serialized properties in any of your scripts?",
            "script unknown or not yet loaded", read, wanted);
        return;
    }
    if (type.type->factory != nullptr)
    {
        LogFormatted(kLogModeError, id, __LINE__, "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)", type.type->className, read, wanted);
        return;
    }
    // What remains is a type that has an id but no factory, so the id is reported instead of a
    // class name.
    LogFormatted(kLogModeError, id, __LINE__, "Mismatched serialization in the unknown class with type id '%d'. (Read %d bytes but expected %d bytes)", type.type->persistentTypeID, read, wanted);
}
