// Writes the fuzz targets' seed inputs with the project's own writers, one folder per target:
//   vorel-fuzz-seeds <seed folder> <content folder>
// The targets start from these well-formed inputs, so mutations reach deep into each reader.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Modules/JSONSerialize/JsonSerializationTestClasses.h"
#include "Modules/JSONSerialize/JsonUtility.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Platform/iOS/Foundation/UserDefaults.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/File/Compression/Decompressor.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/SerializedData/SerializedFile.h"
#include "Runtime/SerializedData/Streams/SwapEndianBytes.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Files/ArchiveWriter.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"
#include "Tools/DataBuilder/Images/JpegWriter.h"
#include "Tools/DataBuilder/MetadataWriter.h"
#include "Tools/DataBuilder/Navigation/NavMeshTileWriter.h"
#include "Tools/DataBuilder/Shaders/BuiltinShaderWriter.h"
#include "Tools/DataBuilder/Shaders/ShaderWriter.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

std::string s_SeedFolder;
bool s_Failed = false;

void WriteSeed(const std::string& target, const std::string& name, const Bytes& bytes)
{
    const std::filesystem::path folder = std::filesystem::path(s_SeedFolder) / target;
    std::filesystem::create_directories(folder);
    std::ofstream file(folder / name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file)
        s_Failed = true;
}

Bytes BytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

const TypeRecord* TypeNamed(const char* name)
{
    return FindTypeByName(name, 0);
}

Object* ProduceObject(const char* className, InstanceID id = 0)
{
    const TypeRecord* type = TypeNamed(className);
    return type != nullptr ? Object::Produce(type, type, id, kMemBaseObject, kCreateObjectDefault) : nullptr;
}

// A scene of game objects with transforms, one the child of another, produced under the ids of
// the path so that their references are stored within the file.
struct Scene
{
    std::vector<Object*> objects;

    explicit Scene(const std::string& path)
    {
        PersistentManager& persistent = GetPersistentManager();
        auto bound = [&](const char* className) {
            const int64_t localID = int64_t(objects.size() + 1);
            Object* object = ProduceObject(className, persistent.GetInstanceIDFromPathAndLocalID(path.c_str(), localID));
            objects.push_back(object);
            return object;
        };
        GameObject* root = static_cast<GameObject*>(bound("GameObject"));
        Transform* rootTransform = static_cast<Transform*>(bound("Transform"));
        GameObject* child = static_cast<GameObject*>(bound("GameObject"));
        Transform* childTransform = static_cast<Transform*>(bound("RectTransform"));
        root->SetName("Root");
        child->SetName("Child");
        root->AddComponentInternal(rootTransform);
        child->AddComponentInternal(childTransform);
        childTransform->SetParent(rootTransform, false);
        childTransform->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
        bound("PreloadData");
    }

    Bytes Build(const std::string& path, bool typeTrees) const
    {
        SerializedFileWriter writer(typeTrees);
        for (size_t index = 0; index < objects.size(); ++index)
            writer.AddObject(int64_t(index + 1), *objects[index]);
        return writer.Build(path.c_str());
    }
};

Bytes ManagersFile(bool typeTrees)
{
    SerializedFileWriter writer(typeTrees);
    int64_t localID = 1;
    for (const char* className : { "PlayerSettings", "InputManager", "TimeManager", "BuildSettings", "QualitySettings", "TagManager" })
    {
        if (Object* manager = ProduceObject(className))
            writer.AddObject(localID++, *manager);
    }
    return writer.Build();
}

// A game object with a looping particle system that prewarms and plays on awake, one stored value
// damaged as `damage` says.
Bytes EmitterFile(const std::string& path, void (*damage)(ParticleSystem&))
{
    PersistentManager& persistent = GetPersistentManager();
    GameObject* owner = static_cast<GameObject*>(ProduceObject("GameObject", persistent.GetInstanceIDFromPathAndLocalID(path.c_str(), 1)));
    Transform* transform = static_cast<Transform*>(ProduceObject("Transform", persistent.GetInstanceIDFromPathAndLocalID(path.c_str(), 2)));
    ParticleSystem* system = static_cast<ParticleSystem*>(ProduceObject("ParticleSystem", persistent.GetInstanceIDFromPathAndLocalID(path.c_str(), 3)));
    owner->AddComponentInternal(transform);
    owner->AddComponentInternal(system);
    ParticleSystemMainSettings& settings = system->GetMainSettings();
    settings.looping = settings.prewarm = settings.playOnAwake = true;
    damage(*system);
    SerializedFileWriter writer(true);
    writer.AddObject(1, *owner);
    writer.AddObject(2, *transform);
    writer.AddObject(3, *system);
    return writer.Build(path.c_str());
}

void WriteParticleSystemSeeds()
{
    struct Damage { const char* name; void (*damage)(ParticleSystem&); };
    const Damage damages[] = {
        { "default", [](ParticleSystem&) {} },
        { "colour-mode-past-random-colour", [](ParticleSystem& system) { system.GetModules().initial.startColor.minMaxState = 9; } },
        { "infinite-rate", [](ParticleSystem& system) { system.GetModules().emission.rateOverTime.scalar = INFINITY; } },
        { "rate-past-uint64", [](ParticleSystem& system) { system.GetModules().emission.rateOverTime.scalar = 1.0e30f; } },
        { "bursts-past-int32",
            [](ParticleSystem& system) {
                EmissionModule& emission = system.GetModules().emission;
                emission.m_BurstCount = 2;
                emission.bursts[0].countCurve.scalar = 3.0e9f;
                emission.bursts[1].countCurve.scalar = 5.0f;
            } },
    };
    for (const Damage& damage : damages)
    {
        const std::string name = std::string("emitter-") + damage.name;
        WriteSeed("SerializedFile", name, EmitterFile(s_SeedFolder + "/" + name + ".assets", damage.damage));
    }
}

void WriteSerializedFileSeeds(const Bytes& scene, const Bytes& sceneWithoutTrees)
{
    WriteSeed("SerializedFile", "scene", scene);
    WriteSeed("SerializedFile", "scene-without-type-trees", sceneWithoutTrees);
    WriteSeed("SerializedFile", "managers", ManagersFile(true));
    WriteParticleSystemSeeds();
}

void WriteArchiveSeeds(const Bytes& scene)
{
    std::vector<ArchiveWriterMember> members;
    members.push_back({ "level0", scene, SerializedFileFlags("level0") });
    members.push_back({ "folder/readme.txt", BytesOf("vorel archive member\nsecond line\n"), 0 });
    struct Variant
    {
        const char* name;
        uint32_t blockKind;
        bool streamed;
        uint32_t infoKind;
        bool infoAtEnd;
    };
    const Variant variants[] = {
        { "plain", kCompressionNone, false, kCompressionNone, false },
        { "lz4", kCompressionLz4, false, kCompressionNone, false },
        { "lz4-info-at-end", kCompressionLz4HC, false, kCompressionLz4, true },
        { "lzma", kCompressionLzma, false, kCompressionLzma, false },
        { "lzma-streamed", kCompressionLzma, true, kCompressionNone, false },
    };
    for (const Variant& variant : variants)
    {
        ArchiveWriter writer;
        for (const ArchiveWriterMember& member : members)
            writer.AddFile(member.path, member.bytes.data(), member.bytes.size(), member.flags);
        ArchiveWriterSettings settings;
        settings.blockSize = 1024;
        settings.blockCompression = variant.blockKind;
        settings.streamed = variant.streamed;
        settings.blocksInfoCompression = variant.infoKind;
        settings.blocksInfoAtEnd = variant.infoAtEnd;
        Bytes archive;
        if (!writer.Write(settings, archive))
            s_Failed = true;
        WriteSeed("Archive", variant.name, archive);
    }
    Bytes archive;
    s_Failed |= !WriteOldStreamArchive(false, 3, members, archive);
    WriteSeed("Archive", "old-raw", archive);
    s_Failed |= !WriteOldStreamArchive(true, 4, members, archive);
    WriteSeed("Archive", "old-web", archive);
    s_Failed |= !WriteOldFormArchive(members, 1024, kCompressionLz4, archive);
    WriteSeed("Archive", "old-form", archive);
}

// The node-by-node form the older file versions store, written from a tree in memory.
class NodeFormWriter
{
public:
    NodeFormWriter(int32_t version, bool bigEndian) : m_Version(version), m_BigEndian(bigEndian) {}

    void Node(const TypeTreeIterator& node)
    {
        const TypeTreeNode& stored = node.GetNode();
        Text(node.Type());
        Text(node.Name());
        Value(stored.m_ByteSize);
        if (m_Version == 2)
            Value<int32_t>(0);
        if (m_Version != 3)
            Value(stored.m_Index);
        Value<int32_t>(stored.m_TypeFlags);
        Value<int32_t>(stored.m_Version);
        if (m_Version != 3)
            Value(stored.m_MetaFlag);
        uint32_t children = 0;
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            ++children;
        Value(children);
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            Node(child);
    }

    Bytes bytes;

private:
    void Text(const char* text) { bytes.insert(bytes.end(), text, text + strlen(text) + 1); }
    template<class T>
    void Value(T value)
    {
        if (m_BigEndian)
            SwapEndianBytes(value);
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
    }

    int32_t m_Version;
    bool m_BigEndian;
};

// The type-tree target's first byte: the index of the version, bit 3 for big-endian data.
uint8_t VersionChoice(int32_t version, bool bigEndian)
{
    for (uint8_t index = 0; index < 8; ++index)
    {
        if (kFuzzTypeTreeVersions[index] == version)
            return uint8_t(index | (bigEndian ? 8 : 0));
    }
    return 0;
}

void WriteTypeTreeAndConvertingSeeds()
{
    for (size_t index = 0; index < kFuzzConvertingClassCount; ++index)
    {
        Object* object = ProduceObject(kFuzzConvertingClasses[index]);
        if (object == nullptr)
            continue;
        const Bytes tree = SerializedTypeTreeBytes(*object);
        const Bytes data = SerializedObjectBytes(*object);
        const std::string name = kFuzzConvertingClasses[index];

        Bytes converting(1, uint8_t(index));
        const uint32_t treeSize = uint32_t(tree.size());
        converting.insert(converting.end(), reinterpret_cast<const uint8_t*>(&treeSize), reinterpret_cast<const uint8_t*>(&treeSize) + 4);
        converting.insert(converting.end(), tree.begin(), tree.end());
        converting.insert(converting.end(), data.begin(), data.end());
        WriteSeed("ConvertingRead", name, converting);

        Bytes blob(1, VersionChoice(kCurrentSerializeVersion, false));
        blob.insert(blob.end(), tree.begin(), tree.end());
        WriteSeed("TypeTree", name + "-blob", blob);
        TypeTree built(kMemTypeTree);
        GenerateObjectTypeTree(*object, built, 0);
        for (int32_t version : { 9, 3, 2 })
        {
            const bool bigEndian = version == 3;
            NodeFormWriter writer(version, bigEndian);
            writer.Node(built.Root());
            Bytes nodes(1, VersionChoice(version, bigEndian));
#pragma GCC diagnostic push
// GCC 12 misreads the bounds of std::vector's inlined insert.
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
            nodes.insert(nodes.end(), writer.bytes.begin(), writer.bytes.end());
#pragma GCC diagnostic pop
            WriteSeed("TypeTree", name + "-nodes-" + std::to_string(version), nodes);
        }
        Object::DestroySingleObject(object);
    }
}

void WriteJsonSeeds()
{
    const char* const kFilled = "{\"i\":-7,\"b\":true,\"f\":0.25,\"s\":\"text\",\"ints\":[1,2,3],\"bytes\":[255,0],"
        "\"strings\":[\"a\",\"\"],\"points\":[{\"x\":1,\"y\":2,\"z\":3}],\"list\":[4,5],\"items\":[{}],"
        "\"structs\":[{\"x\":1,\"y\":2.5}],\"l\":-9007199254740993,\"ul\":18446744073709551615,\"ch\":65}";
    int seed = 0;
    for (const char* text : { "{}", kFilled })
    {
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr object = JsonUtility::FromJsonInternal(core::string(text), nullptr, SerializationTestClass<JsonTests::Rows>(), &exception);
        if (object == nullptr)
        {
            s_Failed = true;
            continue;
        }
        for (bool pretty : { false, true })
        {
            const core::string json = JsonUtility::ToJsonInternal(object, pretty);
            WriteSeed("Json", "rows-" + std::to_string(seed++), Bytes(json.c_str(), json.c_str() + json.size()));
        }
    }
}

void WriteBootConfigSeeds(const std::string& contentFolder)
{
    std::ifstream content(contentFolder + "/boot.config", std::ios::binary);
    const std::string sample((std::istreambuf_iterator<char>(content)), std::istreambuf_iterator<char>());
    WriteSeed("BootConfig", "content", BytesOf(sample));
    WriteSeed("BootConfig", "keys", BytesOf("wait-for-native-debugger=1\n  Screen-Width = 640 \r\nbatchmode\nmany=1\nmany=2\n=empty key\n"));
}

void WriteMetadataSeeds()
{
    MetadataWriter writer;
    for (const char* literal : { "", "Hello", "caf\xC3\xA9 \xE2\x9C\x93", "a longer literal that spans more than a few bytes of the payload" })
        writer.AddStringLiteral(literal);
    WriteSeed("Metadata", "literals", writer.Build());
}

void WritePreferencesSeeds()
{
    const std::filesystem::path folder = std::filesystem::path(s_SeedFolder) / "Preferences";
    std::filesystem::create_directories(folder);
    UserDefaults defaults((folder / "values").string());
    defaults.SetInteger(kFuzzPreferenceKeys[0], 42);
    defaults.SetInteger(kFuzzPreferenceKeys[1], -5000000000ll);
    defaults.SetDouble(kFuzzPreferenceKeys[2], 0.75);
    defaults.SetDouble(kFuzzPreferenceKeys[3], 1e300);
    defaults.SetString(kFuzzPreferenceKeys[4], std::string("line\nwith bytes \0 inside", 25));
    defaults.SetString(kFuzzPreferenceKeys[5], "");
    s_Failed |= !defaults.Synchronize();
}
}

// Tiles at the cell beside the target's neighbour: a grid with a BV tree and detail meshes, the
// same in the other byte order, and a quad whose border edge carries detail vertices.
void WriteNavMeshTileSeeds()
{
    NavMeshTileSource grid = MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f);
    grid.buildBVTree = true;
    WriteSeed("NavMeshTile", "grid", WriteNavMeshTile(grid));
    grid.bigEndian = true;
    WriteSeed("NavMeshTile", "grid-big-endian", WriteNavMeshTile(grid));

    NavMeshTileSource border = MakeQuadGridTile(0, 0, 1, 2.0f, 0.0f);
    for (int k = 1; k < 6; ++k)
        border.detailVertices.push_back(Vector3f(2.0f, 0.05f * float(k % 2), 2.0f - 0.33f * float(k)));
    NavMeshTileDetail detail;
    detail.vertCount = uint16_t(border.detailVertices.size());
    detail.triCount = 2;
    border.detailMeshes.push_back(detail);
    border.detailTriangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    WriteSeed("NavMeshTile", "border-detail", WriteNavMeshTile(border));

    // The grid's far corner: the neighbour cells lie past the int range.
    NavMeshTileSource corner = MakeQuadGridTile(0, 0, 1, 1.0f, 0.0f);
    corner.x = -2147483647 - 1;
    corner.y = 2147483647;
    WriteSeed("NavMeshTile", "far-corner", WriteNavMeshTile(corner));
}

namespace
{
size_t SoftwareDecodeFormatIndex(int32_t format)
{
    for (size_t index = 0; index < kFuzzSoftwareDecodeFormatCount; ++index)
    {
        if (kFuzzSoftwareDecodeFormats[index] == format)
            return index;
    }
    return 0;
}

// Levels of block formats after the target's four choice bytes; the block bytes are a fixed
// pseudo-random run. The 2-bit PVRTC 4 x 4 level is smaller than the 16 x 8 texels it stores.
void WriteTextureLevelsSeeds()
{
    struct Level
    {
        const char* name;
        int32_t format, width, height, mipCount;
    };
    const Level levels[] = {
        { "pvrtc-2bit-4x4", 30, 4, 4, 1 },
        { "pvrtc-4bit-chain", 33, 16, 16, 5 },
        { "etc2-partial-blocks", 45, 6, 6, 2 },
        { "eac-rg", 43, 8, 4, 1 },
        { "astc-6x6", 50, 12, 12, 1 },
    };
    uint32_t state = 1;
    for (const Level& level : levels)
    {
        Bytes bytes = { uint8_t(SoftwareDecodeFormatIndex(level.format)), uint8_t(level.width - 1), uint8_t(level.height - 1), uint8_t(level.mipCount) };
        const uint64_t stored = CalculateMipChainSize(level.width, level.height, TextureFormat(level.format), level.mipCount);
        for (uint64_t i = 0; i < stored; ++i)
        {
            state = state * 1664525u + 1013904223u;
            bytes.push_back(uint8_t(state >> 24));
        }
        WriteSeed("TextureLevels", level.name, bytes);
    }
}

// Stored fields written one by one, for objects no writer makes.
struct StoredFields
{
    Bytes bytes;

    void Int(int32_t value) { bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&value), reinterpret_cast<const uint8_t*>(&value) + 4); }
    void Bool(bool value) { bytes.push_back(value ? 1 : 0); }
    void Align() { bytes.resize((bytes.size() + 3) & ~size_t(3)); }
    void String(const char* text)
    {
        Int(int32_t(strlen(text)));
        bytes.insert(bytes.end(), text, text + strlen(text));
        Align();
    }
    // The texture base: empty name, fallback format, downscale flag.
    void TextureBase()
    {
        Int(0);
        Int(0);
        Bool(false);
        Align();
    }
    void Settings()
    {
        for (int32_t value : { 1, 1, 0, 0, 0, 0 })
            Int(value);
    }
    // Empty image data and stream.
    void NoData()
    {
        Int(0);
        Int(0);
        Int(0);
        Int(0);
    }
};

// The texture target's input: the class choice, then the object's fields.
Bytes TextureInput(uint8_t classChoice, const StoredFields& fields)
{
    Bytes bytes(1, classChoice);
#pragma GCC diagnostic push
// GCC 12 misreads the bounds of std::vector's inlined insert.
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
    bytes.insert(bytes.end(), fields.bytes.begin(), fields.bytes.end());
#pragma GCC diagnostic pop
    return bytes;
}

// A non-readable 2D texture stored without its bytes, as a streamed one is.
Bytes Texture2DWithoutBytes(int32_t width, int32_t height, int32_t format)
{
    StoredFields fields;
    fields.TextureBase();
    for (int32_t value : { width, height, 0, format, 1 })
        fields.Int(value);
    fields.Bool(false);
    fields.Bool(false);
    fields.Align();
    fields.Int(0);
    fields.Int(1);
    fields.Int(2);
    fields.Settings();
    fields.Int(0);
    fields.Int(0);
    fields.NoData();
    return TextureInput(0, fields);
}

// A non-readable cube array stored without bytes, its pixels named by its stream data.
Bytes StreamedCubemapArray(int32_t cubemapCount)
{
    StoredFields fields;
    fields.TextureBase();
    for (int32_t value : { 4, cubemapCount, int32_t(kTexFormatRGBA32), 1, 0 })
        fields.Int(value);
    fields.Settings();
    fields.Int(0);
    fields.Bool(false);
    fields.Align();
    fields.Int(0);
    fields.Int(0);
    fields.Int(384);
    fields.String("cubes.resS");
    return TextureInput(kFuzzCubemapArrayChoice, fields);
}

// The texture target's first byte picks the class; the rest is the object as a file stores it.
void WriteTextureSeeds()
{
    Texture2D* plane = static_cast<Texture2D*>(ProduceObject("Texture2D"));
    Texture3D* volume = static_cast<Texture3D*>(ProduceObject("Texture3D"));
    if (plane == nullptr || volume == nullptr || !plane->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask)
        || !volume->InitTexture(4, 4, 2, kTexFormatRGBA32, true))
    {
        s_Failed = true;
        return;
    }
    const std::pair<const char*, Object*> objects[] = { { "texture2d", plane }, { "texture3d", volume } };
    for (uint8_t index = 0; index < 2; ++index)
    {
        StoredFields fields;
        fields.bytes = SerializedObjectBytes(*objects[index].second);
        WriteSeed("Texture", objects[index].first, TextureInput(index, fields));
        Object::DestroySingleObject(objects[index].second);
    }
    // No bytes but a block of 2^20 x 2^20 texels to allocate; a width whose rounding to whole
    // blocks passes the int range.
    WriteSeed("Texture", "texture2d-huge-without-bytes", Texture2DWithoutBytes(1 << 20, 1 << 20, kTexFormatRGBA32));
    WriteSeed("Texture", "texture2d-width-near-int-range", Texture2DWithoutBytes(0x7FFFFFFF, 4, kTexFormatDXT1));
    // A 1 x 1 x 1 volume claiming the largest mip count.
    StoredFields volumeFields;
    volumeFields.TextureBase();
    for (int32_t value : { 1, 1, 1, int32_t(kTexFormatRGBA32), 0x7FFFFFFF, 0 })
        volumeFields.Int(value);
    volumeFields.Settings();
    volumeFields.Bool(false);
    volumeFields.Align();
    volumeFields.NoData();
    WriteSeed("Texture", "texture3d-endless-mips", TextureInput(1, volumeFields));
    // Streamed cube arrays of 4 x 4 faces: one cube, and a count whose six faces pass the int range.
    WriteSeed("Texture", "cubemaparray-streamed", StreamedCubemapArray(1));
    WriteSeed("Texture", "cubemaparray-count-past-int-range", StreamedCubemapArray(357913942));
}

// A 16 x 16 image of red and green gradients.
Bytes EncodeJpeg(bool progressive)
{
    Bytes rgb;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            rgb.insert(rgb.end(), { uint8_t(x * 16), uint8_t(y * 16), 128 });
    return WriteJpeg(rgb.data(), 16, 16, 75, progressive);
}

// Whole images, and one cut after its scan header with a larger declared size: the headers
// alone promise 1024 x 768 pixels.
void WriteJpegSeeds()
{
    const Bytes baseline = EncodeJpeg(false);
    WriteSeed("Jpeg", "baseline", baseline);
    WriteSeed("Jpeg", "progressive", EncodeJpeg(true));
    Bytes headers = JpegHeadersOnly(baseline);
    SetJpegFrameSize(headers, 1024, 768);
    WriteSeed("Jpeg", "missing-scan-data", headers);
}
}

namespace
{
// The byte-order choice the object targets read first, then the object's stored data.
Bytes ObjectSeed(Object& object, bool bigEndian)
{
    const uint32_t flags = kTransferReadWriteFromSerializedFile | (bigEndian ? uint32_t(kTransferSwapEndianness) : 0u);
    Bytes seed(1, uint8_t(bigEndian ? 1 : 0));
    const Bytes stored = SerializedBytes(flags, [&object](BinaryStreamWrite& write) { object.VirtualRedirectTransfer(write); });
    seed.insert(seed.end(), stored.begin(), stored.end());
    return seed;
}

// Replaces the first occurrence of a value's bytes; the seed writer fails when there is none.
template<class T>
void ReplaceStoredValue(Bytes& bytes, T from, T to)
{
    for (size_t at = 0; at + sizeof(T) <= bytes.size(); ++at)
    {
        if (memcmp(bytes.data() + at, &from, sizeof(T)) == 0)
        {
            memcpy(bytes.data() + at, &to, sizeof(T));
            return;
        }
    }
    s_Failed = true;
}

// A unit cube's corners and centre in both byte orders, and the small inputs that once broke the
// mesh readers: a vertex count over no channels, a count past the stored vertex bytes in the
// other byte order, the cube with a NaN corner, which the hull computation cannot take, and a
// compressed index list longer than its bytes could ever say.
void WriteMeshSeeds()
{
    std::vector<TestMeshVertex> corners;
    for (int32_t i = 0; i < 9; ++i)
    {
        const float side = i < 8 ? 0.5f : 0.0f;
        corners.push_back(TestMeshVertex { { (i & 1) ? side : -side, (i & 2) ? side : -side, (i & 4) ? side : -side }, { 0, 0, 1 }, { 0, 0 } });
    }
    const std::vector<uint16_t> triangles = { 0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 0, 8, 1 };
    Mesh* cube = CreateTestMesh(corners, triangles);
    WriteSeed("Mesh", "cube", ObjectSeed(*cube, false));
    // The same geometry in the compressed form, which the reader decodes.
    cube->m_MeshCompression = 2;
    WriteSeed("Mesh", "cube-compressed", ObjectSeed(*cube, false));
    cube->m_MeshCompression = 0;
    // The byte arrays hold their values in the other byte order, as that platform's writer left them.
    VertexData& vertices = const_cast<VertexData&>(cube->GetVertexData());
    vertices.SwapEndianness();
    dynamic_array<uint8_t>& indices = const_cast<dynamic_array<uint8_t>&>(cube->GetIndexBuffer());
    for (size_t at = 0; at + 2 <= indices.size(); at += 2)
        std::swap(indices[at], indices[at + 1]);
    WriteSeed("Mesh", "cube-big-endian", ObjectSeed(*cube, true));
    vertices.vertexCount = 4000;
    WriteSeed("Mesh", "count-past-bytes-big-endian", ObjectSeed(*cube, true));
    Object::DestroySingleObject(cube);

    Mesh* channelless = CreateTestMesh({}, {});
    channelless->SetVertexData(VertexChannelsInfo {}, nullptr, 0xFFFFFFFFu);
    WriteSeed("Mesh", "count-without-channels", ObjectSeed(*channelless, false));
    Object::DestroySingleObject(channelless);

    corners[0].position[1] = NAN;
    Mesh* hull = CreateTestMesh(corners, triangles);
    WriteSeed("Mesh", "nan-corner", ObjectSeed(*hull, false));
    Object::DestroySingleObject(hull);

    // One vertex and one triangle of it: every compressed stream is zero-bit. The index list (item
    // count, no bytes, bit size 0), followed by the texture-coordinate sets (set 0, two floats),
    // then claims 2^25 items.
    Mesh* point = CreateTestMesh({ TestMeshVertex { { 0, 0, 0 }, { 0, 0, 1 }, { 0, 0 } } }, { 0, 0, 0 });
    point->m_MeshCompression = 2;
    Bytes zeroBitIndices = ObjectSeed(*point, false);
    const std::array<uint8_t, 16> oneTriangle = { 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0 };
    const std::array<uint8_t, 16> manyTriangles = { 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0 };
    ReplaceStoredValue(zeroBitIndices, oneTriangle, manyTriangles);
    WriteSeed("Mesh", "zero-bit-indices", zeroBitIndices);
    Object::DestroySingleObject(point);
}

void AppendU32(Bytes& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(uint8_t(value >> shift));
}

Bytes RiffChunk(const char* id, uint32_t size, const Bytes& body)
{
    Bytes chunk(id, id + 4);
    AppendU32(chunk, size);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

// Mono 16-bit PCM, and a chunk whose size near 4 GiB once made the chunk walk step by 0.
void WriteWavSeeds()
{
    const Bytes format = { 1, 0, 1, 0, 0x40, 0x1f, 0, 0, 0x80, 0x3e, 0, 0, 2, 0, 16, 0 };
    Bytes riff = BytesOf("RIFF");
    AppendU32(riff, 0);
    riff.insert(riff.end(), { 'W', 'A', 'V', 'E' });
    Bytes mono = riff;
    for (const Bytes& chunk : { RiffChunk("LIST", 3, { 1, 2, 3, 0 }), RiffChunk("fmt ", 16, format), RiffChunk("data", 8, Bytes(8, 7)) })
        mono.insert(mono.end(), chunk.begin(), chunk.end());
    WriteSeed("Wav", "mono16", mono);
    Bytes wrapping = riff;
    const Bytes junk = RiffChunk("junk", 0xFFFFFFF8u, {});
    wrapping.insert(wrapping.end(), junk.begin(), junk.end());
    WriteSeed("Wav", "chunk-size-near-4gib", wrapping);
}

// A bitmap font of two glyphs, and the stored values whose int conversions once overflowed: a
// size beyond the int range and an ASCII start far from every character.
void WriteFontSeeds()
{
    TextRendering::Font* font = static_cast<TextRendering::Font*>(ProduceObject("Font"));
    if (font == nullptr)
    {
        s_Failed = true;
        return;
    }
    font->SetFontSize(12347);
    font->GetCore().asciiStartOffset = 32;
    font->AddGlyph(Rectf(0, 0, 0.5f, 1), Rectf(0, -8, 6, 8), 'A', false, 0, 0, 7.0f, 1.0f);
    font->AddGlyph(Rectf(0.5f, 0, 0.5f, 1), Rectf(0, -8, 6, 8), 'a', false, 0, 0, 6.0f, 1.0f);
    const Bytes bitmap = ObjectSeed(*font, false);
    WriteSeed("Font", "bitmap", bitmap);
    Bytes huge = bitmap;
    ReplaceStoredValue(huge, 12347.0f, 3e9f);
    WriteSeed("Font", "size-beyond-int", huge);
    font->GetCore().asciiStartOffset = INT32_MIN;
    WriteSeed("Font", "ascii-start-far", ObjectSeed(*font, false));
    Object::DestroySingleObject(font);
}

// A shader of one pass with a program for the OpenGL ES 3 device, and the same pass whose stored
// blend operation no int holds.
void WriteShaderSeeds()
{
    BuiltinShaderDescription description;
    description.name = "Fuzz/OnePass";
    BuiltinShaderPass pass;
    pass.program = "void main() {}\n";
    description.passes.push_back(pass);
    for (float blendOperation : { 0.0f, 3e9f })
    {
        SerializedShader parsed;
        ShaderSource source;
        FillBuiltinShaderSource(description, parsed, source);
        parsed.m_SubShaders[0].m_Passes[0].m_State.rtBlend[0].blendOp.val = blendOperation;
        Bytes seed(1, 0);
        const Bytes stored = WriteShaderBytes(source, kTransferReadWriteFromSerializedFile);
        seed.insert(seed.end(), stored.begin(), stored.end());
        WriteSeed("Shader", blendOperation == 0.0f ? "one-pass" : "blend-operation-beyond-int", seed);
    }
}
}


int main(int argc, const char* argv[])
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: vorel-fuzz-seeds <seed folder> <content folder>\n");
        return 2;
    }
    s_SeedFolder = argv[1];
    StartEngineForFuzzing(argv[0]);
    StartManagedTestRuntime();
    {
        ScopedFixtureMonoManager manager;
        const std::string scenePath = s_SeedFolder + "/scene.assets";
        const Scene scene(scenePath);
        const Bytes sceneFile = scene.Build(scenePath, true);
        WriteSerializedFileSeeds(sceneFile, scene.Build(scenePath, false));
        WriteArchiveSeeds(sceneFile);
        WriteTypeTreeAndConvertingSeeds();
        WriteJsonSeeds();
        WriteBootConfigSeeds(argv[2]);
        WriteMetadataSeeds();
        WritePreferencesSeeds();
        WriteNavMeshTileSeeds();
        WriteTextureLevelsSeeds();
        WriteTextureSeeds();
        WriteJpegSeeds();
        WriteMeshSeeds();
        WriteWavSeeds();
        WriteFontSeeds();
        WriteShaderSeeds();
    }
    PlayerShutdownEngineWithoutData();
    if (s_Failed)
    {
        fprintf(stderr, "vorel-fuzz-seeds: writing the seeds failed\n");
        return 1;
    }
    return 0;
}
