/*
 * Holds the block of built-in names and a hash index that finds the block's copy of a given text.
 * The index is built and destroyed by two callbacks handed to the static-init registry, and its
 * entries point into the block instead of owning text. FindInternedString hashes the text, picks
 * one bucket and compares only there.
 */
#include "Runtime/SerializedData/TypeTrees/CommonString.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"

// Each name ends with its own written NUL, and the one the compiler appends to the literal forms
// the final empty string. An offset is the sum of the lengths and NULs before it: "AABB" takes 5
// bytes, so "AnimationClip" starts at 5.
const char CommonStringBuffer[kCommonStringBufferSize] =
    "AABB\0" "AnimationClip\0" "AnimationCurve\0" "AnimationState\0" "Array\0" "Base\0" "BitField\0"
    "bitset\0" "bool\0" "char\0" "ColorRGBA\0" "Component\0" "data\0" "deque\0" "double\0" "dynamic_array\0"
    "FastPropertyName\0" "first\0" "float\0" "Font\0" "GameObject\0" "Generic Mono\0" "GradientNEW\0"
    "GUID\0" "GUIStyle\0" "int\0" "list\0" "long long\0" "map\0" "Matrix4x4f\0" "MdFour\0" "MonoBehaviour\0"
    "MonoScript\0" "m_ByteSize\0" "m_Curve\0" "m_EditorClassIdentifier\0" "m_EditorHideFlags\0" "m_Enabled\0"
    "m_ExtensionPtr\0" "m_GameObject\0" "m_Index\0" "m_IsArray\0" "m_IsStatic\0" "m_MetaFlag\0" "m_Name\0"
    "m_ObjectHideFlags\0" "m_PrefabInternal\0" "m_PrefabParentObject\0" "m_Script\0" "m_StaticEditorFlags\0"
    "m_Type\0" "m_Version\0" "Object\0" "pair\0" "PPtr<Component>\0" "PPtr<GameObject>\0" "PPtr<Material>\0"
    "PPtr<MonoBehaviour>\0" "PPtr<MonoScript>\0" "PPtr<Object>\0" "PPtr<Prefab>\0" "PPtr<Sprite>\0"
    "PPtr<TextAsset>\0" "PPtr<Texture>\0" "PPtr<Texture2D>\0" "PPtr<Transform>\0" "Prefab\0" "Quaternionf\0"
    "Rectf\0" "RectInt\0" "RectOffset\0" "second\0" "set\0" "short\0" "size\0" "SInt16\0" "SInt32\0"
    "SInt64\0" "SInt8\0" "staticvector\0" "string\0" "TextAsset\0" "TextMesh\0" "Texture\0" "Texture2D\0"
    "Transform\0" "TypelessData\0" "UInt16\0" "UInt32\0" "UInt64\0" "UInt8\0" "unsigned int\0"
    "unsigned long long\0" "unsigned short\0" "vector\0" "Vector2f\0" "Vector3f\0" "Vector4f\0"
    "m_ScriptingClassIdentifier\0" "Gradient\0" "Type*\0" "int2_storage\0" "int3_storage\0" "BoundsInt\0"
    "m_CorrespondingSourceObject\0";

static_assert(sizeof(CommonStringBuffer) == kCommonStringBufferSize, "the block is 105 names and a final empty string");

namespace
{
const uint32_t kCommonStringBucketCount = 21;

struct CommonStringEntry
{
    // The full hash is kept because entries of one bucket agree only in its remainder by 21.
    uint32_t hash;
    const char* text;
};

struct CommonStringBucket
{
    CommonStringBucket() : entries(kMemString) {}
    dynamic_array<CommonStringEntry> entries;
};

// Hash-bucketed lookup from any text to the block's copy of it. Immutable once built.
struct CommonStringIndex
{
    CommonStringBucket buckets[kCommonStringBucketCount];
};

// Null before the build and after the destroy callback, which FindInternedString treats as nothing
// found.
CommonStringIndex* s_CommonStringIndex = nullptr;

// 32-bit FNV-1a over the bytes of the text, without its NUL.
uint32_t HashCommonString(const char* text)
{
    uint32_t hash = 0x811c9dc5u;
    // Bytes are read as unsigned so that values above 127 hash alike whether or not plain char is
    // signed.
    for (const unsigned char* byte = reinterpret_cast<const unsigned char*>(text); *byte != 0; ++byte)
    {
        hash ^= *byte;
        hash *= 16777619u;
    }
    return hash;
}

// Calls visit(text) for each name of the block, in order, not the trailing empty string.
template<class Visitor>
void ForEachCommonString(Visitor visit)
{
    // Stopping at the offset of the empty string keeps it out of the index, which is why an
    // outside empty text is not found.
    const char* end = CommonStringBuffer + kCommonStringEmptyOffset;
    for (const char* text = CommonStringBuffer; text < end; text += strlen(text) + 1)
        visit(text);
}

void BuildCommonStringIndex(void*)
{
    // A repeated call keeps the existing index.
    if (s_CommonStringIndex != nullptr)
        return;
    CommonStringIndex* index = NewObjectWithLabel<CommonStringIndex>(kMemString);
    if (index == nullptr)
        return;

    // Count first so that every bucket is sized exactly to what it holds.
    uint32_t counts[kCommonStringBucketCount] = {};
    ForEachCommonString([&](const char* text) { counts[HashCommonString(text) % kCommonStringBucketCount]++; });
    for (uint32_t bucket = 0; bucket < kCommonStringBucketCount; ++bucket)
        index->buckets[bucket].entries.reserve(counts[bucket]);

    ForEachCommonString([&](const char* text) {
        uint32_t hash = HashCommonString(text);
        index->buckets[hash % kCommonStringBucketCount].entries.push_back(CommonStringEntry{ hash, text });
    });
    // Set only once the buckets are filled, so a failed allocation above leaves it null.
    s_CommonStringIndex = index;
}

void DestroyCommonStringIndex(void*)
{
    DeleteObjectWithLabel(s_CommonStringIndex, kMemString);
    // Clearing the pointer lets a later build start afresh and keeps look-ups off the freed index.
    s_CommonStringIndex = nullptr;
}

StaticInitRegistration s_CommonStringIndexRegistration(BuildCommonStringIndex, DestroyCommonStringIndex, -1);
}

const char* FindInternedString(const char* text)
{
    // Pointers inside the block return before any hashing, even one into the middle of a name, so
    // this works without an index.
    if (text == nullptr || IsCommonString(text))
        return text;
    if (s_CommonStringIndex == nullptr)
        return nullptr;

    uint32_t hash = HashCommonString(text);
    const CommonStringBucket& bucket = s_CommonStringIndex->buckets[hash % kCommonStringBucketCount];
    for (const CommonStringEntry& entry : bucket.entries)
    {
        // The cheap hash test skips most string compares, and strcmp then settles collisions
        // between different texts.
        if (entry.hash == hash && strcmp(entry.text, text) == 0)
            return entry.text;
    }
    return nullptr;
}
