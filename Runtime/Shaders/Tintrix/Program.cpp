/*
 * Picks the compiled variant of a shader stage that best fits a requested keyword set and turns it
 * into a GPU program on first use. A look-up that misses the cache scores the stored variants, has
 * the winner create its program and stores the answer unless the device refused it. Refused
 * keyword sets collect in a list behind its own lock, and later searches skip variants whose sets
 * are on it. Variants and their keyword sets sit in two arrays that must change together, index
 * for index. The cache holds bare variant pointers, so it must be emptied when variants are
 * removed.
 */
#include "Runtime/Shaders/Tintrix/Program.h"

#include <bit>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderKeyword.h"

namespace
{
// Must be a power of two, because probing masks hashes with the bucket count less one. 32 buckets
// hold 16 answers before the index grows.
const uint32_t kMinVariantBuckets = 32;

// Without a device nothing can be refused, as on the null device.
bool AcceptsEveryVariant()
{
    return !IsGfxDevice() || GetGfxDevice().GetRenderer() == kGfxRendererNull;
}

void DestroyGpuProgramOnDevice(GpuProgram* program)
{
    // A sub-program releases its GPU program on destruction whether or not one was ever created,
    // so null is an ordinary input.
    if (program == nullptr)
        return;
    if (IsGfxDevice())
        GetGfxDevice().DestroyGpuProgram(program);
    else
        delete program;
}

void DestroySubProgramOnDevice(Tintrix::SubProgram* subProgram)
{
    if (IsGfxDevice())
        GetGfxDevice().DestroySubProgram(subProgram);
    else
        DeleteObjectWithLabel(subProgram, kMemShader);
}

bool Contains(const dynamic_array<ShaderKeywordSet>& list, const ShaderKeywordSet& keywords)
{
    for (const ShaderKeywordSet& entry : list)
    {
        if (entry == keywords)
            return true;
    }
    return false;
}

void InsertParameterNames(const GpuProgramParameters& parameters, GpuProgramParameters::NameSet* names)
{
    if (names == nullptr)
        return;
    for (const ValueParameter& value : parameters.values)
        InsertPropertyName(names, value.nameId);
    for (const TextureParameter& texture : parameters.textures)
        InsertPropertyName(names, texture.nameId);
    for (const UAVParameter& uav : parameters.uavs)
        InsertPropertyName(names, uav.nameId);
    for (const BufferParameter& buffer : parameters.buffers)
        InsertPropertyName(names, buffer.nameId);
    // Members of a constant buffer are added one by one; the buffer's own name is not.
    for (const ConstantBuffer& constantBuffer : parameters.constantBuffers)
    {
        for (const ValueParameter& value : constantBuffer.values)
            InsertPropertyName(names, value.nameId);
    }
}

// Bits set in four words: a carry-save adder folds the first three into ones and twos, so three
// population counts do the work of four.
int32_t PopCount256(uint64_t a, uint64_t b, uint64_t c, uint64_t d)
{
    // With the same single bit set in all four words, partial is 0, ones has one bit and twos has
    // one bit, giving 1 + 2 * 1 + 1 = 4.
    const uint64_t partial = a ^ b;
    const uint64_t ones = partial ^ c;
    const uint64_t twos = (a & b) | (partial & c);
    return std::popcount(ones) + 2 * std::popcount(twos) + std::popcount(d);
}
}

namespace Tintrix
{
SubProgram::SubProgram(const core::string& shaderName, int32_t programType, const dynamic_array<uint8_t>& code,
    GpuProgramParameters::NameSet* programProperties, const ShaderKeywordSet& keywords)
    : m_Parameters(new GpuProgramParameters())
    , m_Keywords(keywords)
    , m_ProgramType(programType)
    , m_Code(kMemShader)
    , m_Name(shaderName)
    , m_ProgramProperties(programProperties)
{
    m_Code = code;
    // -1 marks a source channel that feeds no attribute slot, until SetAttribute gives it one.
    for (int32_t& slot : m_AttributeMap)
        slot = -1;
}

SubProgram::~SubProgram()
{
    ReleaseGpuProgram();
    delete m_Parameters;
}

void SubProgram::SetAttribute(int32_t source, int32_t slot)
{
    // A source outside the map is ignored, so a bad index cannot write past the array.
    if (source >= 0 && source < kGpuProgramAttributeCount)
        m_AttributeMap[source] = slot;
}

void SubProgram::EnsureGpuProgram()
{
    // A program that exists but reports itself unsupported also returns here, so a refused one is
    // not created a second time.
    if (m_GpuProgram != nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();

    GpuProgramCreationParams record;
    // The record borrows the address of m_Name, so the name may be cleared only once creation is
    // over.
    record.programName = &m_Name;
    record.passName = m_PassName;
    record.embeddedParameters = *m_Parameters;
    record.channelMask = m_ChannelMask;
    memcpy(record.attributeIndices, m_AttributeMap, sizeof(m_AttributeMap));

    GpuProgram* created = device.CreateGpuProgram(m_ProgramType, m_Code, record);
    if (created != nullptr)
    {
        memcpy(created->attributeIndices, m_AttributeMap, sizeof(m_AttributeMap));
        if (created->IsSupported())
            device.SetGpuProgramName(created, m_Name.c_str());
    }

    // Another caller may have created one meanwhile; the first program stays.
    if (m_GpuProgram != nullptr)
    {
        device.DestroyGpuProgram(created);
        return;
    }
    m_GpuProgram = created;
    if (record.parameters != nullptr)
    {
        // The back end reflected the program's own parameters; its program refers to them.
        delete m_Parameters;
        m_Parameters = record.parameters;
        record.parameters = nullptr;
        // Reflection can bring names the embedded parameters lacked, so the pass's list is
        // extended from the new set.
        InsertParameterNames(*m_Parameters, m_ProgramProperties);
    }
    // The record went in with the current mask. -1 coming back means unknown and must not
    // overwrite a known mask.
    if (record.channelMask != -1)
        m_ChannelMask = record.channelMask;
    if (created != nullptr)
    {
        // Any non-null program ends creation, supported or not, so its inputs can go. GetCode and
        // GetName return empty values from here on.
        m_Code.clear_dealloc();
        m_Name = core::string(kMemString);
    }
}

void SubProgram::ReleaseGpuProgram()
{
    DestroyGpuProgramOnDevice(m_GpuProgram);
    // Clearing the pointer keeps a second release, such as the destructor's, from destroying the
    // program twice.
    m_GpuProgram = nullptr;
}

VariantCache::VariantCache()
    : m_Entries(kMemSTL)
{
    Allocate(kMinVariantBuckets);
}

VariantCache::~VariantCache()
{
    FreeWithLabel(m_Buckets, kMemSTL);
}

// Overwrites m_Buckets without freeing it: the caller frees the old array first or, like Grow,
// keeps its pointer.
void VariantCache::Allocate(uint32_t bucketCount)
{
    m_Buckets = static_cast<Bucket*>(AllocateWithLabel(uint64_t(bucketCount) * sizeof(Bucket), 16, kMemSTL, kAllocateOptionNone, __FILE__, __LINE__));
    m_BucketCount = bucketCount;
    memset(m_Buckets, 0, uint64_t(bucketCount) * sizeof(Bucket));
}

// Compares no keys, so it is right only for a set known to be absent. The step grows by one each
// time: with 32 buckets, hash 30 tries 30, 31, 1, 4 and so on, which reaches every bucket of a
// power-of-two index.
VariantCache::Bucket* VariantCache::FindEmptyBucket(uint32_t hash) const
{
    const uint32_t mask = m_BucketCount - 1;
    uint32_t index = hash & mask;
    for (uint32_t probe = 1; m_Buckets[index].entryPlusOne != 0; ++probe)
        index = (index + probe) & mask;
    return &m_Buckets[index];
}

void VariantCache::Insert(const ShaderKeywordSet& keywords, uint32_t hash, SubProgram* value)
{
    Bucket* bucket = FindBucket(keywords, hash);
    if (bucket->entryPlusOne != 0)
    {
        m_Entries[bucket->entryPlusOne - 1].value = value;
        return;
    }
    // Tested before adding, so the index is never more than half full: the 17th answer gives 17 *
    // 2 = 34 > 32 and doubles it to 64.
    if ((m_Entries.size() + 1) * 2 > m_BucketCount)
    {
        Grow();
        // Grow freed the array that bucket pointed into, so the place must be looked up again.
        bucket = FindEmptyBucket(hash);
    }
    m_Entries.push_back({ keywords, value });
    bucket->hash = hash;
    // The size after the push is the new entry's index plus one, which leaves 0 free to mean
    // empty.
    bucket->entryPlusOne = static_cast<uint32_t>(m_Entries.size());
}

// Entries stay where they are; only buckets move. The hash kept in each bucket gives its new place
// without hashing the keys again.
void VariantCache::Grow()
{
    Bucket* oldBuckets = m_Buckets;
    const uint32_t oldCount = m_BucketCount;
    Allocate(oldCount * 2);
    for (uint32_t index = 0; index < oldCount; ++index)
    {
        if (oldBuckets[index].entryPlusOne != 0)
            *FindEmptyBucket(oldBuckets[index].hash) = oldBuckets[index];
    }
    FreeWithLabel(oldBuckets, kMemSTL);
}

void VariantCache::Reset()
{
    FreeWithLabel(m_Buckets, kMemSTL);
    Allocate(kMinVariantBuckets);
    m_Entries.clear_dealloc();
}

// One extra keyword outweighs 15 shared ones: variant {A,B} for request {A} scores 1 - 16 = -15,
// below the 0 of an empty variant. Requested keywords the variant lacks cost nothing.
int32_t ScoreVariant(const ShaderKeywordSet& variant, const ShaderKeywordSet& request)
{
    const uint64_t* v = variant.words;
    const uint64_t* r = request.words;
    const int32_t matched = PopCount256(v[0] & r[0], v[1] & r[1], v[2] & r[2], v[3] & r[3]);
    const int32_t extra = PopCount256(v[0] & ~r[0], v[1] & ~r[1], v[2] & ~r[2], v[3] & ~r[3]);
    return matched - 16 * extra;
}

Program::Program(MemLabelId label, int32_t reservedVariantCount, int32_t stage)
    : ThreadSharedObject<Program>(label)
    , m_SubPrograms(kMemDynamicArray)
    , m_VariantKeywords(kMemDynamicArray)
    , m_UnsupportedVariants(kMemDynamicArray)
    , m_Stage(stage)
{
    if (reservedVariantCount > 0)
    {
        m_SubPrograms.reserve(static_cast<size_t>(reservedVariantCount));
        m_VariantKeywords.reserve(static_cast<size_t>(reservedVariantCount));
    }
}

Program::~Program()
{
    for (SubProgram* subProgram : m_SubPrograms)
        DestroySubProgramOnDevice(subProgram);
}

void Program::AddSubProgram(SubProgram* subProgram)
{
    if (subProgram == nullptr)
        return;
    m_HasReceivedSubPrograms = true;
    const GpuProgram* gpuProgram = subProgram->GetGpuProgram();
    // Without a GPU program there is nothing to judge yet, so the variant is kept and a refusal
    // shows up on first use, in EnsureGpuProgram.
    if (gpuProgram == nullptr || gpuProgram->IsSupported() || AcceptsEveryVariant())
    {
        m_SubPrograms.push_back(subProgram);
        m_VariantKeywords.push_back(subProgram->GetKeywords());
        return;
    }
    {
        ReadWriteSpinLock::AutoWriteLock lock(m_UnsupportedLock);
        m_UnsupportedVariants.push_back(subProgram->GetKeywords());
    }
    DestroySubProgramOnDevice(subProgram);
}

// Adding or removing variants does not touch the flag, so this must run again after the set of
// variants changes.
void Program::UpdateShadowVariantFlag()
{
    m_HasShadowVariants = false;
    for (const ShaderKeywordSet& keywords : m_VariantKeywords)
    {
        if (keywords.IsEnabled(kShaderKeywordShadowsDepth) || keywords.IsEnabled(kShaderKeywordShadowsScreen) || keywords.IsEnabled(kShaderKeywordShadowsCube))
        {
            m_HasShadowVariants = true;
            return;
        }
    }
}

// Takes no lock itself: the caller must already hold m_UnsupportedLock, for reading or writing.
bool Program::IsUnsupported(const ShaderKeywordSet& keywords) const
{
    return Contains(m_UnsupportedVariants, keywords);
}

SubProgram* Program::FindBestVariant(const ShaderKeywordSet& keywords) const
{
    ReadWriteSpinLock::AutoReadLock lock(m_UnsupportedLock);
    const bool anyRefused = !m_UnsupportedVariants.empty();
    SubProgram* best = nullptr;
    int32_t bestScore = 0;
    for (size_t index = 0; index < m_VariantKeywords.size(); ++index)
    {
        const ShaderKeywordSet& variant = m_VariantKeywords[index];
        if (anyRefused && IsUnsupported(variant))
            continue;
        const int32_t score = ScoreVariant(variant, keywords);
        // The null test lets a first variant with a negative score win over the initial 0. The
        // strict comparison keeps the earlier variant on a tie.
        if (best == nullptr || score > bestScore)
        {
            best = m_SubPrograms[index];
            bestScore = score;
        }
    }
    return best;
}

SubProgram* Program::FindAndCacheVariant(const ShaderKeywordSet& keywords, uint32_t hash, ShaderKeywordSet* outRefused, int32_t& status)
{
    SubProgram* best = FindBestVariant(keywords);
    if (best != nullptr)
    {
        EnsureGpuProgram(best, keywords, outRefused, status);
        // Caching a refused variant would make every later request for this set return it. Left
        // out, the next call scores again and can pass it over.
        if (status == kVariantRefused)
            return best;
    }
    m_VariantCache.Insert(keywords, hash, best);
    return best;
}

// Writes status only on refusal, so the caller must have set it to kVariantFound beforehand. A
// creation that yields no program counts as refused too.
void Program::EnsureGpuProgram(SubProgram* subProgram, const ShaderKeywordSet& keywords, ShaderKeywordSet* outRefused, int32_t& status)
{
    subProgram->EnsureGpuProgram();
    if (subProgram->HasSupportedGpuProgram() || AcceptsEveryVariant())
        return;
    // The requested set may differ from the variant's own, and searches compare only the variants'
    // own sets. The variant's set is marked as well when the caller passes outRefused.
    MarkVariantUnsupported(keywords);
    if (outRefused != nullptr)
    {
        MarkVariantUnsupported(subProgram->GetKeywords());
        *outRefused = subProgram->GetKeywords();
    }
    status = kVariantRefused;
}

void Program::MarkVariantUnsupported(const ShaderKeywordSet& keywords)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_UnsupportedLock);
    // Check and push share one write lock, so two threads marking the same set cannot both add it.
    if (!IsUnsupported(keywords))
        m_UnsupportedVariants.push_back(keywords);
}

bool Program::HasVariantIn(const dynamic_array<ShaderKeywordSet>& list) const
{
    for (const ShaderKeywordSet& keywords : m_VariantKeywords)
    {
        if (Contains(list, keywords))
            return true;
    }
    return false;
}

void Program::RemoveVariantsIn(const dynamic_array<ShaderKeywordSet>& list)
{
    // The cache may point at variants about to go.
    m_VariantCache.Reset();
    size_t index = 0;
    while (index < m_VariantKeywords.size())
    {
        if (!Contains(list, m_VariantKeywords[index]))
        {
            ++index;
            continue;
        }
        DestroySubProgramOnDevice(m_SubPrograms[index]);
        // The last variant fills the gap and index stays put, because the moved one is still
        // unchecked: removing A from [A,B,C] gives [C,B], and C is tested next. The order changes,
        // so later ties may go to a different variant.
        m_SubPrograms[index] = m_SubPrograms.back();
        m_VariantKeywords[index] = m_VariantKeywords.back();
        m_SubPrograms.pop_back();
        m_VariantKeywords.pop_back();
    }
}

void Program::AppendUnsupportedVariantsTo(dynamic_array<ShaderKeywordSet>& destination) const
{
    ReadWriteSpinLock::AutoReadLock lock(m_UnsupportedLock);
    // Sets already in destination are not filtered out, so repeats are possible.
    for (const ShaderKeywordSet& keywords : m_UnsupportedVariants)
        destination.push_back(keywords);
}

int32_t Program::GetUnsupportedVariantCount() const
{
    ReadWriteSpinLock::AutoReadLock lock(m_UnsupportedLock);
    return static_cast<int32_t>(m_UnsupportedVariants.size());
}
}
