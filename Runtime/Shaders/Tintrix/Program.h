#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/GfxDevice/Programs/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

// The cached look-up is inline, hash included: it runs for every stage of every pass drawn.
#ifndef XXH_INLINE_ALL
#define XXH_INLINE_ALL
#endif
#include <xxhash.h>

namespace Tintrix
{
// Outcomes of a variant look-up.
enum VariantStatus : int32_t
{
    kVariantFound = 0,
    kVariantRefused = 2,   // the device refused the variant's program: choose again
};

// One compiled variant of a stage: its code, reflected parameters and keyword set, and the GPU
// program made from them on first use. Owned by its Program; destroyed through
// GfxDevice::DestroySubProgram.
class SubProgram
{
public:
    // programProperties: the pass's sorted property-id list that parameter names are added to;
    // may be null.
    SubProgram(const core::string& shaderName, int32_t programType, const dynamic_array<uint8_t>& code,
        GpuProgramParameters::NameSet* programProperties, const ShaderKeywordSet& keywords);
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Creates the GPU program when there is none. A failed creation keeps the code, so a later
    // use tries again.
    void EnsureGpuProgram();
    // Hands the GPU program to the device and forgets it.
    void ReleaseGpuProgram();
    // Forgets the GPU program and hands it to the caller, which destroys it (a device destroying
    // the sub-program destroys it itself, on its own thread).
    GpuProgram* TakeGpuProgram()
    {
        GpuProgram* program = m_GpuProgram;
        m_GpuProgram = nullptr;
        return program;
    }

    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    // Supported: a GPU program exists and reports itself supported.
    bool HasSupportedGpuProgram() const { return m_GpuProgram != nullptr && m_GpuProgram->IsSupported(); }
    GpuProgramParameters& GetParameters() { return *m_Parameters; }
    const GpuProgramParameters& GetParameters() const { return *m_Parameters; }
    GpuProgramParameters::NameSet* GetProgramProperties() const { return m_ProgramProperties; }
    const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }
    int32_t GetProgramType() const { return m_ProgramType; }
    const dynamic_array<uint8_t>& GetCode() const { return m_Code; }
    const core::string& GetName() const { return m_Name; }
    // The pass the program belongs to, named in the device's messages about it; not owned, may be null.
    void SetPassName(const core::string* passName) { m_PassName = passName; }

    int32_t GetChannelMask() const { return m_ChannelMask; }
    void SetChannelMask(int32_t mask) { m_ChannelMask = mask; }
    // Per vertex source channel 0-13: -1 or the attribute slot it feeds.
    const int32_t* GetAttributeMap() const { return m_AttributeMap; }
    void SetAttribute(int32_t source, int32_t slot);

private:
    GpuProgramParameters* m_Parameters;  // owned, kMemShader; replaced by what creation reflects
    int32_t m_ChannelMask = -1;          // vertex channels read; -1 until known
    GpuProgram* m_GpuProgram = nullptr;  // null until created
    int32_t m_AttributeMap[kGpuProgramAttributeCount];
    ShaderKeywordSet m_Keywords;
    int32_t m_ProgramType;
    dynamic_array<uint8_t> m_Code;       // freed once a GPU program exists
    core::string m_Name;                 // freed once a GPU program exists
    const core::string* m_PassName = nullptr;  // the pass's name, which outlives its programs; may be null
    GpuProgramParameters::NameSet* m_ProgramProperties;  // the pass's, not owned; may be null
};

// A map from requested keyword sets to the chosen variant (null answers are kept too). The
// answers sit densely in insertion order; an open-addressed index of 8-byte buckets (a
// power-of-two count, at least 32, doubled when more than half full) finds them by hash, so a
// look-up reads one small bucket and one entry.
class VariantCache
{
public:
    VariantCache();
    ~VariantCache();
    VariantCache(const VariantCache&) = delete;
    VariantCache& operator=(const VariantCache&) = delete;

    // True with the cached answer (possibly null) when the set has one.
    bool Find(const ShaderKeywordSet& keywords, uint32_t hash, SubProgram*& outValue) const
    {
        const Bucket* bucket = FindBucket(keywords, hash);
        if (bucket->entryPlusOne == 0)
            return false;
        outValue = m_Entries[bucket->entryPlusOne - 1].value;
        return true;
    }
    // Adds or replaces the answer for the set.
    void Insert(const ShaderKeywordSet& keywords, uint32_t hash, SubProgram* value);
    // Forgets every answer; back to 32 empty buckets.
    void Reset();
    uint32_t GetSize() const { return static_cast<uint32_t>(m_Entries.size()); }
    uint32_t GetBucketCount() const { return m_BucketCount; }

    static uint32_t Hash(const ShaderKeywordSet& keywords) { return XXH32(keywords.words, sizeof(keywords.words), kHashSeed); }
    enum : uint32_t { kHashSeed = 0x8F37154Bu };

private:
    struct Bucket
    {
        uint32_t hash;
        uint32_t entryPlusOne;   // 0 when empty
    };
    struct Entry
    {
        ShaderKeywordSet key;
        SubProgram* value;
    };

    void Allocate(uint32_t bucketCount);
    void Grow();
    // The set's bucket, or the empty bucket where it would go. Quadratic probing over an index
    // that is never more than half full always ends.
    Bucket* FindBucket(const ShaderKeywordSet& keywords, uint32_t hash) const
    {
        const uint32_t mask = m_BucketCount - 1;
        uint32_t index = hash & mask;
        for (uint32_t probe = 1;; ++probe)
        {
            Bucket& bucket = m_Buckets[index];
            if (bucket.entryPlusOne == 0 || (bucket.hash == hash && m_Entries[bucket.entryPlusOne - 1].key == keywords))
                return &bucket;
            index = (index + probe) & mask;
        }
    }
    Bucket* FindEmptyBucket(uint32_t hash) const;

    Bucket* m_Buckets = nullptr;   // kMemSTL
    uint32_t m_BucketCount = 0;
    dynamic_array<Entry> m_Entries;
};

// The compiled variants of one stage of a pass, the cache of choices made for requested keyword
// sets and the keyword sets whose programs the device refused. Reference-counted: pass states
// hold it. Look-ups and GPU program creation are not locked (the pass-applying thread does
// them); the refused list has its own reader/writer lock.
class Program : public ThreadSharedObject<Program>
{
public:
    Program(MemLabelId label, int32_t reservedVariantCount, int32_t stage);
    ~Program() override;

    // Takes ownership. A variant whose GPU program the device refused is not kept: its keyword
    // set goes to the refused list and it is destroyed.
    void AddSubProgram(SubProgram* subProgram);
    bool HasSubPrograms() const { return m_HasReceivedSubPrograms && !m_SubPrograms.empty(); }
    void UpdateShadowVariantFlag();

    // The variant for the requested set, from the cache or by scoring (then cached). status is
    // kVariantRefused, with the variant returned uncached, when the device refused its program;
    // outRefused, when given, then receives the variant's own keyword set.
    SubProgram* FindVariant(const ShaderKeywordSet& keywords, ShaderKeywordSet* outRefused, int32_t& status)
    {
        status = kVariantFound;
        if (m_SubPrograms.empty() && m_GpuProgramID == -1)
            return nullptr;
        const uint32_t hash = VariantCache::Hash(keywords);
        SubProgram* cached = nullptr;
        if (m_VariantCache.Find(keywords, hash, cached))
            return cached;
        return FindAndCacheVariant(keywords, hash, outRefused, status);
    }
    // Best-scoring variant not refused before; null without one.
    SubProgram* FindBestVariant(const ShaderKeywordSet& keywords) const;
    void EnsureGpuProgram(SubProgram* subProgram, const ShaderKeywordSet& keywords, ShaderKeywordSet* outRefused, int32_t& status);
    void MarkVariantUnsupported(const ShaderKeywordSet& keywords);

    bool HasVariantIn(const dynamic_array<ShaderKeywordSet>& list) const;
    void RemoveVariantsIn(const dynamic_array<ShaderKeywordSet>& list);

    int32_t GetSubProgramCount() const { return static_cast<int32_t>(m_SubPrograms.size()); }
    SubProgram* GetSubProgram(int32_t index) const { return m_SubPrograms[index]; }
    const dynamic_array<ShaderKeywordSet>& GetVariantKeywords() const { return m_VariantKeywords; }
    const VariantCache& GetVariantCache() const { return m_VariantCache; }
    // Appends the refused keyword sets under the refused list's read lock.
    void AppendUnsupportedVariantsTo(dynamic_array<ShaderKeywordSet>& destination) const;
    int32_t GetUnsupportedVariantCount() const;

    int32_t GetGpuProgramID() const { return m_GpuProgramID; }
    void SetGpuProgramID(int32_t id) { m_GpuProgramID = id; }
    int32_t GetStage() const { return m_Stage; }
    bool HasShadowVariants() const { return m_HasShadowVariants; }

private:
    // FindVariant's work when the set has no cached answer.
    SubProgram* FindAndCacheVariant(const ShaderKeywordSet& keywords, uint32_t hash, ShaderKeywordSet* outRefused, int32_t& status);
    bool IsUnsupported(const ShaderKeywordSet& keywords) const;

    dynamic_array<SubProgram*> m_SubPrograms;          // owned
    dynamic_array<ShaderKeywordSet> m_VariantKeywords; // parallel to m_SubPrograms
    VariantCache m_VariantCache;
    dynamic_array<ShaderKeywordSet> m_UnsupportedVariants;
    mutable ReadWriteSpinLock m_UnsupportedLock;
    int32_t m_GpuProgramID = -1;
    int32_t m_Stage;
    bool m_HasReceivedSubPrograms = false;
    bool m_HasShadowVariants = false;   // some variant has a shadow keyword (5-7)
};

// The score of a variant for a request: keywords shared, less 16 for each the request lacks.
int32_t ScoreVariant(const ShaderKeywordSet& variant, const ShaderKeywordSet& request);
}
