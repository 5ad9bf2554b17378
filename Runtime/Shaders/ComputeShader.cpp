/*
 * Keeps the CPU side of a compute shader and turns it into device calls when a kernel is
 * dispatched. SetVariant comes first: it copies the kernels, packs the constant buffers into one
 * byte block and lists the names that still need a value. The setters write into that block, into
 * a kernel's binding arrays or straight to a program's uniforms, and an explicit set takes its
 * name off the pending lists. A dispatch fills the names still pending from a property sheet,
 * validates the kernel, sends its state and then runs it. One dirty bit per constant buffer
 * records which bytes the device has yet to receive.
 */
#include "Runtime/Shaders/ComputeShader.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Utilities/LogOnce.h"

namespace
{
// Parameter types of the reflection that hold integers.
bool IsSignedIntegerType(int32_t type) { return type == 1 || type == 4; }
bool IsUnsignedIntegerType(int32_t type) { return type == 5; }

// Truncates toward zero, saturating at the type's range; NaN gives 0.
int32_t FloatToSigned(float value)
{
    // NaN is the one value that differs from itself; casting it to an integer would be undefined.
    if (!(value == value))
        return 0;
    // The literal rounds to 2147483648.0f as a float. The next float below it is 2147483520, which
    // fits, so nothing that passes this test can overflow the cast.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Unsigned counterpart of FloatToSigned: 2.9 gives 2, -3 gives 0 and 5e9 gives UINT32_MAX.
uint32_t FloatToUnsigned(float value)
{
    // Written as a negated comparison so that NaN takes this branch together with zero and the
    // negatives.
    if (!(value > 0.0f))
        return 0;
    if (value >= 4294967295.0f)
        return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

// A sheet holds floats only: each whole 32-bit element of an integer parameter's bytes becomes
// the integer its float names.
void ConvertFloatsToIntegers(const void* data, size_t size, int32_t type, dynamic_array<uint8_t>& out)
{
    // The buffer has exactly the input's size, and bytes after the last whole element are copied
    // unchanged: with 6 bytes, the first 4 are converted and the last 2 stay as they were.
    out.resize_initialized(size, 0);
    memcpy(out.data(), data, size);
    for (size_t at = 0; at + 4 <= size; at += 4)
    {
        float value;
        // memcpy reads and writes the elements because a byte buffer can't be accessed as float or
        // integer through a cast pointer without breaking the aliasing rules.
        memcpy(&value, out.data() + at, 4);
        // The signed result keeps its bit pattern through the cast: -1.5 becomes -1 and is stored
        // as 0xFFFFFFFF.
        const uint32_t bits = IsUnsignedIntegerType(type) ? FloatToUnsigned(value) : static_cast<uint32_t>(FloatToSigned(value));
        memcpy(out.data() + at, &bits, 4);
    }
}

bool IsIntegerType(int32_t type) { return IsSignedIntegerType(type) || IsUnsignedIntegerType(type); }

// Bytes a constant-buffer parameter occupies: matrices a 16-byte column each, array elements a
// 16-byte slot each, single values their columns.
size_t ParameterByteSize(const ComputeParameterDesc& parameter)
{
    // An arraySize of 0 marks a single value and counts as one element here. A 4-column matrix
    // takes 64 bytes, and an array of three of them 192.
    const size_t elements = parameter.arraySize >= 1 ? size_t(parameter.arraySize) : 1;
    if (parameter.rowCount > 1)
        return size_t(parameter.columnCount) * 16 * elements;
    // An arraySize of 1 is still an array and takes a full slot: a float gives 16 bytes with
    // arraySize 1 but 4 with arraySize 0. Three columns without an array give 12.
    return parameter.arraySize >= 1 ? size_t(parameter.arraySize) * 16 : size_t(parameter.columnCount) * 4;
}

// Picks the sheet kind under which a parameter's value is looked up. Rows are tested first because
// a matrix also has several columns. Integer parameters get a float or vector kind as well, which
// is why their values are converted later.
int32_t PendingKindOf(const ComputeParameterDesc& parameter)
{
    if (parameter.rowCount > 1)
        return kShaderPropertyMatrix;
    return parameter.columnCount > 1 ? kShaderPropertyVector : kShaderPropertyFloat;
}

// A texture of another class, or a lookup that yields null, makes the cast null and counts as not
// guarded.
bool IsGuardedRenderTexture(TextureID texture)
{
    const RenderTexture* renderTexture = dynamic_cast<const RenderTexture*>(Texture::FindTextureByID(texture));
    return renderTexture != nullptr && renderTexture->IsBindingGuarded();
}

// Widens the 32-bit handle stored in a sheet to pointer size. Zero becomes the null handle, which
// Validate reports as not set.
ComputeBufferHandle BufferHandleOf(uint32_t handle)
{
    return reinterpret_cast<ComputeBufferHandle>(uintptr_t(handle));
}

// Guards the fixed-size arrays of ComputeKernelBindings, which are indexed by position in the
// reflection's lists. A count equal to the limit still passes.
bool CheckListSize(const char* shader, int32_t instanceID, int32_t kernel, size_t count, int32_t most, const char* what)
{
    if (count <= size_t(most))
        return true;
    LogFormatted(kLogModeError, instanceID, __LINE__, "Compute shader (%s): kernel %d lists %zu %s, more than the %d it can bind", shader, kernel, count, what, most);
    return false;
}
}

// Gives every slot a value that reads as unbound, so that Validate can tell a resource that was
// never set from one that was.
ComputeKernelBindings::ComputeKernelBindings()
{
    std::fill(std::begin(constantBufferBindPoints), std::end(constantBufferBindPoints), -1);
    std::fill(std::begin(textureUnits), std::end(textureUnits), -1);
    std::fill(std::begin(samplerUnits), std::end(samplerUnits), -1);
    std::fill(std::begin(textureIDs), std::end(textureIDs), TextureID());
    std::fill(std::begin(textureDimensions), std::end(textureDimensions), 0);
    std::fill(std::begin(inlineSamplerValues), std::end(inlineSamplerValues), 0u);
    std::fill(std::begin(inlineSamplerUnits), std::end(inlineSamplerUnits), -1);
    std::fill(std::begin(bufferUnits), std::end(bufferUnits), -1);
    std::fill(std::begin(bufferCounterUnits), std::end(bufferCounterUnits), -1);
    std::fill(std::begin(bufferHandles), std::end(bufferHandles), nullptr);
    // These start at 0 and not -1 because the value also carries kRandomWriteTextureBit; with all
    // bits set, an untouched slot would read as a texture.
    std::fill(std::begin(randomWriteUnits), std::end(randomWriteUnits), 0u);
    std::fill(std::begin(randomWriteCounterUnits), std::end(randomWriteCounterUnits), -1);
    std::fill(std::begin(randomWriteBufferHandles), std::end(randomWriteBufferHandles), nullptr);
    std::fill(std::begin(randomWriteTextureIDs), std::end(randomWriteTextureIDs), TextureID());
    std::fill(std::begin(randomWriteTextureDimensions), std::end(randomWriteTextureDimensions), 0);
}

// A null name is stored as an empty string, and strlen is not reached for it.
ComputeShader::ComputeShader(const char* name, int32_t instanceID)
    : m_Name(name != nullptr ? name : "", name != nullptr ? strlen(name) : 0, kMemShader), m_InstanceID(instanceID)
{
}

ComputeShader::~ComputeShader()
{
    ReleaseVariant();
}

// Returns the shader to its empty state, for the destructor and before a new variant is taken.
// Device objects go first, since the handles and programs needed to destroy them are in the arrays
// cleared below.
void ComputeShader::ReleaseVariant()
{
    // Without a device there is nothing to call, so the handles are simply dropped.
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (!m_ConstantHandles.empty())
            device.DestroyComputeConstantBuffers(static_cast<int32_t>(m_ConstantHandles.size()), m_ConstantHandles.data());
        for (ComputeShaderKernel& kernel : m_Kernels)
            device.DestroyComputeProgram(kernel.bindings.program);
    }
    // These containers describe the same variant and refer to one another by index, so they have
    // to be emptied together. A pending entry or dirty bit left behind would point at a kernel or
    // buffer that no longer exists.
    m_ConstantBuffers.buffers.clear();
    m_Kernels.clear();
    m_ConstantData.clear();
    m_ConstantOffsets.clear();
    m_ConstantSizes.clear();
    m_ConstantHandles.clear();
    m_PendingValues.clear();
    m_PendingBindings.clear();
    m_DirtyMask = 0;
}

// Tests a variant's counts and sizes without changing the shader. The code after it relies on
// these limits and doesn't test them again.
bool ComputeShader::CheckVariant(const ComputeShaderVariant& variant) const
{
    const char* name = m_Name.c_str();
    const size_t bufferCount = variant.constantBuffers.buffers.size();
    if (bufferCount > size_t(ComputeKernelBindings::kMaxConstantBuffers))
    {
        LogFormatted(kLogModeError, m_InstanceID, __LINE__, "Compute shader (%s): %zu constant buffers, more than the %d a kernel can bind", name, bufferCount,
            int32_t(ComputeKernelBindings::kMaxConstantBuffers));
        return false;
    }
    for (const ComputeConstantBufferDesc& buffer : variant.constantBuffers.buffers)
    {
        // A negative size would turn into a huge unsigned one when LayOutConstantBuffers casts it.
        if (buffer.byteSize < 0 || buffer.byteSize > int32_t(kShaderPropertyValueOffsetMask))
        {
            LogFormatted(kLogModeError, m_InstanceID, __LINE__, "Compute shader (%s): constant buffer (%s) has an invalid size of %d bytes", name,
                FastPropertyName::GetName(buffer.nameId), buffer.byteSize);
            return false;
        }
    }
    for (size_t index = 0; index < variant.kernels.size(); ++index)
    {
        const ComputeKernelReflection& reflection = variant.kernels[index].reflection;
        const int32_t kernel = static_cast<int32_t>(index);
        // The chain stops at the first list that is too long, so a kernel logs one error. A
        // negative inline sampler count is treated as zero here, and SetVariant stores it that
        // way.
        if (!CheckListSize(name, m_InstanceID, kernel, reflection.textures.size(), ComputeKernelBindings::kMaxTextures, "textures")
            || !CheckListSize(name, m_InstanceID, kernel, reflection.buffers.size(), ComputeKernelBindings::kMaxBuffers, "buffers")
            || !CheckListSize(name, m_InstanceID, kernel, reflection.randomWrites.size(), ComputeKernelBindings::kMaxRandomWrites, "random-write targets")
            || !CheckListSize(name, m_InstanceID, kernel, size_t(std::max(reflection.inlineSamplerCount, 0)), ComputeKernelBindings::kMaxInlineSamplers, "inline samplers"))
            return false;
    }
    return true;
}

// Replaces whatever variant was loaded. The old one is released before the check, so a rejected
// variant leaves the shader with no kernels, and later dispatches fail on the kernel index.
bool ComputeShader::SetVariant(const ComputeShaderVariant& variant)
{
    ReleaseVariant();
    if (!CheckVariant(variant))
        return false;
    m_ConstantBuffers = variant.constantBuffers;
    m_Kernels = variant.kernels;
    // CheckVariant lets a negative count pass as zero. It is clamped in the stored copy too,
    // because SendKernel hands the count to the device.
    for (ComputeShaderKernel& kernel : m_Kernels)
        kernel.reflection.inlineSamplerCount = std::max(kernel.reflection.inlineSamplerCount, 0);
    // Both steps read the members copied above: this one needs the buffer sizes, the next one the
    // parameter names and the kernels' initial random-write bits.
    LayOutConstantBuffers();
    CollectPendingNames();
    return true;
}

// Places the buffers back to back in m_ConstantData: sizes of 64, 16 and 32 give offsets 0, 64 and
// 80 and a total of 112 bytes. All start zeroed and dirty; three buffers give the mask 7. A count
// of 32 takes the all-ones branch because shifting a 32-bit value by 32 is undefined.
void ComputeShader::LayOutConstantBuffers()
{
    const size_t count = m_ConstantBuffers.buffers.size();
    uint32_t total = 0;
    for (const ComputeConstantBufferDesc& buffer : m_ConstantBuffers.buffers)
    {
        m_ConstantOffsets.push_back(total);
        m_ConstantSizes.push_back(uint32_t(buffer.byteSize));
        total += uint32_t(buffer.byteSize);
    }
    m_ConstantData.resize_initialized(total, 0);
    m_ConstantHandles.resize_initialized(count, nullptr);
    // Without a device the handles stay null, but the CPU copy is still laid out and can take
    // values.
    if (count > 0 && IsGfxDevice())
        GetGfxDevice().CreateComputeConstantBuffers(static_cast<int32_t>(count), m_ConstantSizes.data(), m_ConstantHandles.data());
    // Nothing has reached the device yet.
    m_DirtyMask = count >= 32 ? ~0u : (1u << count) - 1;
}

// Builds the two lists of names that dispatches fill from a property sheet. Values are listed once
// per shader, while resources are listed per kernel. Each insertion goes to its sorted place,
// which keeps duplicates next to each other and easy to detect.
void ComputeShader::CollectPendingNames()
{
    auto addValue = [this](const ComputeParameterDesc& parameter, bool inConstantBuffer) {
        auto at = std::lower_bound(m_PendingValues.begin(), m_PendingValues.end(), parameter.nameId,
            [](const PendingValue& entry, int32_t name) { return entry.nameId < name; });
        // The first declaration of a name decides its kind, its element count and whether it lives
        // in a constant buffer.
        if (at != m_PendingValues.end() && at->nameId == parameter.nameId)
            return;
        // A single value has arraySize 0 but still needs one element, hence the lower limit of 1.
        m_PendingValues.insert(at, PendingValue{parameter.nameId, PendingKindOf(parameter), std::max(parameter.arraySize, 1), inConstantBuffer});
    };
    // Constant buffers first: a name there never reaches the loose uniforms.
    for (const ComputeConstantBufferDesc& buffer : m_ConstantBuffers.buffers)
        for (const ComputeParameterDesc& parameter : buffer.parameters)
            addValue(parameter, true);
    for (const ComputeShaderKernel& kernel : m_Kernels)
        for (const ComputeParameterDesc& parameter : kernel.reflection.values)
            addValue(parameter, false);

    // Orders by kernel, then name, then kind, so one name may be pending in a kernel both as a
    // texture and as a buffer.
    auto less = [](const PendingBinding& a, const PendingBinding& b) {
        return a.kernel != b.kernel ? a.kernel < b.kernel : a.nameId != b.nameId ? a.nameId < b.nameId : a.kind < b.kind;
    };
    auto addBinding = [this, &less](int32_t kernel, int32_t name, int32_t kind) {
        const PendingBinding entry{kernel, name, kind};
        auto at = std::lower_bound(m_PendingBindings.begin(), m_PendingBindings.end(), entry, less);
        // lower_bound returns the first entry not less than the new one; if the new one isn't less
        // either, the two are equal and it is skipped.
        if (at == m_PendingBindings.end() || less(entry, *at))
            m_PendingBindings.insert(at, entry);
    };
    for (size_t index = 0; index < m_Kernels.size(); ++index)
    {
        const ComputeShaderKernel& kernel = m_Kernels[index];
        const int32_t k = static_cast<int32_t>(index);
        for (const ComputeShaderResource& texture : kernel.reflection.textures)
            addBinding(k, texture.nameId, kShaderPropertyTexture);
        for (int32_t name : kernel.reflection.buffers)
            addBinding(k, name, kShaderPropertyBuffer);
        for (size_t at = 0; at < kernel.reflection.randomWrites.size(); ++at)
        {
            // The bit in the unit tells whether a random-write slot starts out as a texture or a
            // buffer, and so which sheet kind to look up for it.
            const bool texture = (kernel.bindings.randomWriteUnits[at] & ComputeKernelBindings::kRandomWriteTextureBit) != 0;
            addBinding(k, kernel.reflection.randomWrites[at].nameId, texture ? kShaderPropertyTexture : kShaderPropertyBuffer);
        }
    }
}

// Sets a value by name, first looking in the constant buffers and then among the kernels' loose
// uniforms. fromProperties marks a value that ResolvePendingValues took from a sheet or the
// device's built-ins. A name that nothing declares is not an error and returns true.
bool ComputeShader::SetValue(int32_t name, size_t size, const void* data, bool fromProperties)
{
    // Null data becomes an empty write: it changes no bytes, yet an explicit call still takes the
    // name off the pending list.
    if (data == nullptr)
        size = 0;
    // An explicit value must outlast later dispatches, so its name stops being pending. Calls from
    // ResolvePendingValues must skip this, because that method is iterating over the same list.
    if (!fromProperties)
    {
        m_PendingValues.erase(std::remove_if(m_PendingValues.begin(), m_PendingValues.end(), [name](const PendingValue& entry) { return entry.nameId == name; }),
            m_PendingValues.end());
    }
    // The search ends at the first buffer that declares the name; a second buffer or a loose
    // uniform with the same name is not written.
    for (size_t buffer = 0; buffer < m_ConstantBuffers.buffers.size(); ++buffer)
    {
        for (const ComputeParameterDesc& parameter : m_ConstantBuffers.buffers[buffer].parameters)
        {
            if (parameter.nameId == name)
                return SetConstantBufferValue(static_cast<int32_t>(buffer), parameter, size, data, fromProperties);
        }
    }
    if (!IsGfxDevice() || size == 0)
        return true;
    GfxDevice& device = GetGfxDevice();
    dynamic_array<uint8_t> converted(kMemTempAlloc);
    // Loose uniforms belong to a program and have no CPU copy here, so the value goes at once to
    // every kernel that declares the name.
    for (ComputeShaderKernel& kernel : m_Kernels)
    {
        for (const ComputeParameterDesc& parameter : kernel.reflection.values)
        {
            if (parameter.nameId != name)
                continue;
            const void* values = data;
            // Explicit callers pass bytes already in the parameter's own type; converting those
            // would misread integers as floats.
            if (fromProperties && IsIntegerType(parameter.type))
            {
                ConvertFloatsToIntegers(data, size, parameter.type, converted);
                values = converted.data();
            }
            device.SetComputeUniform(kernel.bindings.program, parameter, size, values);
        }
    }
    return true;
}

// Writes into the CPU copy of one constant buffer; the device gets the bytes in SendKernel.
// Returns false when the parameter doesn't fit its buffer.
bool ComputeShader::SetConstantBufferValue(int32_t bufferIndex, const ComputeParameterDesc& parameter, size_t size, const void* data, bool fromProperties)
{
    const uint32_t bufferSize = m_ConstantSizes[size_t(bufferIndex)];
    // Surplus input is ignored, and short input updates just the front of the parameter. The sum
    // below is done in 64 bits so it can't wrap: location 60 with 16 bytes makes 76 and is refused
    // for a 64-byte buffer.
    const size_t length = std::min(ParameterByteSize(parameter), size);
    // The reflection is data from a file: a parameter outside its buffer would write into the
    // next one, or past the copy.
    if (parameter.location < 0 || uint64_t(parameter.location) + length > bufferSize)
    {
        const core::string message = FormatString("Compute shader (%s): Property (%s) at offset %d with %zu bytes passes the end of its constant buffer (%u bytes)",
            m_Name.c_str(), FastPropertyName::GetName(parameter.nameId), parameter.location, length, bufferSize);
        LogOnce(message.c_str(), kLogModeError, m_InstanceID);
        return false;
    }
    if (length == 0)
        return true;
    const uint8_t* source = static_cast<const uint8_t*>(data);
    dynamic_array<uint8_t> converted(kMemTempAlloc);
    if (fromProperties && IsIntegerType(parameter.type))
    {
        ConvertFloatsToIntegers(data, length, parameter.type, converted);
        source = converted.data();
    }
    // The buffer's offset in the shared block plus the parameter's offset in the buffer.
    uint8_t* destination = m_ConstantData.data() + m_ConstantOffsets[size_t(bufferIndex)] + uint32_t(parameter.location);
    const uint32_t bit = 1u << bufferIndex;
    // A buffer that is already dirty will be sent anyway, so the comparison is skipped. For a
    // clean one, an equal value leaves the bit clear and avoids an upload.
    if ((m_DirtyMask & bit) != 0 || memcmp(destination, source, length) != 0)
    {
        m_DirtyMask |= bit;
        memcpy(destination, source, length);
    }
    return true;
}

// Drops the name for one kernel, under both kinds; other kernels that use it go on reading it from
// the sheet.
void ComputeShader::ForgetPendingBinding(int32_t kernel, int32_t name)
{
    m_PendingBindings.erase(std::remove_if(m_PendingBindings.begin(), m_PendingBindings.end(),
        [kernel, name](const PendingBinding& entry) { return entry.kernel == kernel && entry.nameId == name; }), m_PendingBindings.end());
}

// Binds a texture wherever the kernel uses the name, for sampling and for random writes. The
// binding is only recorded here; dimension is compared with the shader's in Validate.
bool ComputeShader::SetTexture(int32_t kernel, int32_t name, TextureID texture, int32_t dimension, bool fromProperties, bool lacksRandomWrite)
{
    // The cast turns a negative index into a huge one, so a single comparison covers both ends.
    if (uint32_t(kernel) >= m_Kernels.size())
        return false;
    if (!fromProperties)
        ForgetPendingBinding(kernel, name);
    // A guarded render texture leaves the previous binding in place, and the call still reports
    // success.
    if (texture.IsValid() && IsGuardedRenderTexture(texture))
        return true;
    ComputeShaderKernel& target = m_Kernels[size_t(kernel)];
    ComputeKernelBindings& bindings = target.bindings;
    // No break here: the reflection may list one texture name more than once, and each entry gets
    // the texture.
    for (size_t at = 0; at < target.reflection.textures.size(); ++at)
    {
        if (target.reflection.textures[at].nameId != name)
            continue;
        bindings.textureIDs[at] = texture;
        bindings.textureDimensions[at] = dimension;
    }
    for (size_t at = 0; at < target.reflection.randomWrites.size(); ++at)
    {
        if (target.reflection.randomWrites[at].nameId != name)
            continue;
        if (lacksRandomWrite)
        {
            LogFormatted(kLogModeError, m_InstanceID, __LINE__,
                "Attempting to bind Texture ID %d as UAV, the texture wasn't created with the UAV usage flag set!", int32_t(texture.m_ID));
            return false;
        }
        bindings.randomWriteTextureIDs[at] = texture;
        bindings.randomWriteTextureDimensions[at] = dimension;
        // Marks the slot as holding a texture, which tells Validate which of its two bindings to
        // check. SetBuffer clears the bit again.
        bindings.randomWriteUnits[at] |= ComputeKernelBindings::kRandomWriteTextureBit;
        break;
    }
    return true;
}

// Records a buffer for the kernel's read slot and its first random-write slot of that name. A null
// buffer is stored as well, and Validate then reports it at dispatch.
bool ComputeShader::SetBuffer(int32_t kernel, int32_t name, ComputeBufferHandle buffer, bool fromProperties)
{
    if (uint32_t(kernel) >= m_Kernels.size())
    {
        LogFormatted(kLogModeError, m_InstanceID, __LINE__, "Kernel index (%i) out of range", kernel);
        return false;
    }
    if (!fromProperties)
        ForgetPendingBinding(kernel, name);
    ComputeShaderKernel& target = m_Kernels[size_t(kernel)];
    const dynamic_array<int32_t>& buffers = target.reflection.buffers;
    const auto found = std::find(buffers.begin(), buffers.end(), name);
    // Handles are stored at the name's position in the reflection list, so the distance from the
    // start is the slot.
    if (found != buffers.end())
        target.bindings.bufferHandles[found - buffers.begin()] = buffer;
    for (size_t at = 0; at < target.reflection.randomWrites.size(); ++at)
    {
        if (target.reflection.randomWrites[at].nameId != name)
            continue;
        target.bindings.randomWriteBufferHandles[at] = buffer;
        // The slot may have held a texture before; without clearing the bit, Validate would check
        // that texture and not this buffer.
        target.bindings.randomWriteUnits[at] &= ~ComputeKernelBindings::kRandomWriteTextureBit;
        break;
    }
    return true;
}

// The steps shared by both kinds of dispatch, in a fixed order: resolve the pending names,
// validate, then send. On false the caller must not dispatch.
bool ComputeShader::PrepareDispatch(int32_t kernel, const ShaderPropertySheet* sheet)
{
    if (!IsGfxDevice() || (GetGraphicsCaps().shaderCapabilities & kShaderCapabilityCompute) == 0)
    {
        LogFormatted(kLogModeError, m_InstanceID, __LINE__, "Platform does not support compute shaders");
        return false;
    }
    if (uint32_t(kernel) >= m_Kernels.size())
    {
        LogFormatted(kLogModeError, m_InstanceID, __LINE__, "Kernel index (%i) out of range", kernel);
        return false;
    }
    ComputeKernelBindings& bindings = m_Kernels[size_t(kernel)].bindings;
    if (bindings.program == nullptr)
    {
        LogFormatted(kLogModeError, m_InstanceID, __LINE__, "Kernel at index (%i) is invalid", kernel);
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    device.PrepareComputeDispatch(bindings.program);
    const ShaderPassContext* globals = GetGlobalShaderPassContext();
    // A given sheet replaces the global properties altogether: a name missing from it is not
    // looked up in the globals.
    const ShaderPropertySheet* source = sheet != nullptr ? sheet : globals != nullptr ? &globals->properties : nullptr;
    // Values are resolved for the whole shader, since kernels share the constant buffers; bindings
    // just for the kernel about to run.
    ResolvePendingValues(device, source);
    ResolvePendingBindings(kernel, source);
    // Runs after the pending names are resolved, or resources that come from the sheet would be
    // reported as not set.
    if (!Validate(kernel))
        return false;
    SendKernel(device, kernel);
    return true;
}

// Looks up each pending value again on every dispatch, so changes in the sheet take effect. A name
// that isn't found is skipped and keeps the value it had.
void ComputeShader::ResolvePendingValues(GfxDevice& device, const ShaderPropertySheet* source)
{
    dynamic_array<float> widened(kMemTempAlloc);
    for (const PendingValue& pending : m_PendingValues)
    {
        const ShaderPropertyKind kind = static_cast<ShaderPropertyKind>(pending.kind);
        const uint8_t* data = nullptr;
        int32_t available = 0;
        // Built-in names are read from the device's own values; a property of the same name in the
        // sheet is not considered.
        if (IsBuiltinPropertyName(pending.nameId))
        {
            const ShaderValueRef value = FindPropertyValue(kind, nullptr, nullptr, device.GetBuiltinParamValues(), pending.nameId);
            data = value.data;
            available = value.count;
        }
        else if (source != nullptr)
        {
            int32_t index = source->FindPropertyIndex(pending.nameId, kind);
            int32_t perElement = 1;
            if (index < 0 && kind == kShaderPropertyVector)
            {
                // A matrix serves as its four column vectors.
                index = source->FindPropertyIndex(pending.nameId, kShaderPropertyMatrix);
                // Each matrix supplies four vectors: an array of 2 matrices offers 8, of which a
                // parameter declared with 6 elements takes 6, or 96 bytes.
                perElement = 4;
            }
            if (index < 0)
                continue;
            data = source->GetValueBuffer() + source->GetValueOffset(index);
            available = source->GetArraySize(index) * perElement;
        }
        // Bounded by both sides, so neither the source data is read past its end nor more elements
        // passed than the shader declares.
        const int32_t count = std::min(pending.count, available);
        if (data == nullptr || count <= 0)
            continue;
        // Vectors take 16 bytes and matrices 64 in the sheet as in a constant buffer, so both are
        // copied straight. A float array needs two cases: loose uniforms take it packed at 4 bytes
        // an element.
        if (kind == kShaderPropertyVector)
            SetValue(pending.nameId, size_t(count) * 16, data, true);
        else if (kind == kShaderPropertyMatrix)
            SetValue(pending.nameId, size_t(count) * 64, data, true);
        else if (pending.count == 1)
            SetValue(pending.nameId, 4, data, true);
        else if (!pending.inConstantBuffer)
            SetValue(pending.nameId, size_t(count) * 4, data, true);
        else
        {
            // Float array elements of a constant buffer take a 16-byte slot each.
            widened.resize_initialized(size_t(count) * 4, 0.0f);
            // The array is reused from one name to the next, so leftovers of an earlier one must
            // not end up in the padding.
            std::fill(widened.begin(), widened.end(), 0.0f);
            // Three floats 1, 2, 3 become 1,0,0,0, 2,0,0,0, 3,0,0,0, which is 48 bytes.
            for (int32_t element = 0; element < count; ++element)
                memcpy(&widened[size_t(element) * 4], data + size_t(element) * 4, 4);
            SetValue(pending.nameId, size_t(count) * 16, widened.data(), true);
        }
    }
}

// Binds the pending resources of one kernel. Names missing from the source are still passed on, so
// that a resource found at an earlier dispatch doesn't linger after it has left the sheet.
void ComputeShader::ResolvePendingBindings(int32_t kernel, const ShaderPropertySheet* source)
{
    for (const PendingBinding& pending : m_PendingBindings)
    {
        if (pending.kernel != kernel)
            continue;
        if (pending.kind == kShaderPropertyBuffer)
        {
            const int32_t offset = source != nullptr ? FindBufferProperty(*source, pending.nameId) : -1;
            // Stays zero when the buffer isn't found, which binds the null handle.
            uint32_t handle = 0;
            if (offset >= 0)
                memcpy(&handle, source->GetValueBuffer() + offset, sizeof(handle));
            SetBuffer(kernel, pending.nameId, BufferHandleOf(handle), true);
            continue;
        }
        const int32_t index = source != nullptr ? source->FindPropertyIndex(pending.nameId, kShaderPropertyTexture) : -1;
        const ShaderTextureRecord record = index >= 0 ? source->GetTextureRecordAt(index) : ShaderTextureRecord();
        // Passing true for fromProperties keeps the entry pending for the next dispatch, and keeps
        // SetTexture from erasing from the list this loop walks.
        SetTexture(kernel, pending.nameId, TextureID{uint32_t(record.textureID)}, index >= 0 ? record.dimension : 0, true, false);
    }
}

// Logged through LogOnce because a kernel with a missing resource would fail the same way on every
// dispatch.
void ComputeShader::ReportNotSet(int32_t kernel, int32_t name) const
{
    const core::string message = FormatString("Compute shader (%s): Property (%s) at kernel index (%i) is not set", m_Name.c_str(), FastPropertyName::GetName(name), kernel);
    LogOnce(message.c_str(), kLogModeError, m_InstanceID);
}

// A mismatch is the texture's fault, not the shader's: it is logged without an instance id.
bool ComputeShader::CheckTextureBinding(int32_t kernel, const ComputeShaderResource& parameter, TextureID texture, int32_t dimension, const char* what) const
{
    if (!texture.IsValid())
    {
        ReportNotSet(kernel, parameter.nameId);
        return false;
    }
    // A declared dimension of -1 accepts a texture of whatever dimension.
    if (parameter.dimension == -1 || dimension == parameter.dimension)
        return true;
    const core::string message = FormatString("Compute shader (%s): Property (%s) at kernel index (%i) has mismatching %s dimension (expected %d, got %d)",
        m_Name.c_str(), FastPropertyName::GetName(parameter.nameId), kernel, what, parameter.dimension, dimension);
    LogOnce(message.c_str(), kLogModeError, 0);
    return false;
}

// Checks that each resource the kernel's reflection lists is bound, and stops at the first that
// isn't. It indexes the binding arrays by list position, which CheckVariant has kept within their
// size.
bool ComputeShader::Validate(int32_t kernel) const
{
    const ComputeKernelReflection& reflection = m_Kernels[size_t(kernel)].reflection;
    const ComputeKernelBindings& bindings = m_Kernels[size_t(kernel)].bindings;
    for (size_t at = 0; at < reflection.textures.size(); ++at)
    {
        if (!CheckTextureBinding(kernel, reflection.textures[at], bindings.textureIDs[at], bindings.textureDimensions[at], "texture"))
            return false;
    }
    for (size_t at = 0; at < reflection.buffers.size(); ++at)
    {
        if (bindings.bufferHandles[at] == nullptr)
        {
            ReportNotSet(kernel, reflection.buffers[at]);
            return false;
        }
    }
    for (size_t at = 0; at < reflection.randomWrites.size(); ++at)
    {
        const ComputeShaderResource& target = reflection.randomWrites[at];
        // The bit decides which binding counts. A slot last set as a buffer is judged by its
        // handle alone, even if an older texture is still recorded beside it.
        if ((bindings.randomWriteUnits[at] & ComputeKernelBindings::kRandomWriteTextureBit) == 0)
        {
            // Append and consume counters bound beside their buffer may stay unset.
            if (bindings.randomWriteBufferHandles[at] == nullptr && strstr(FastPropertyName::GetName(target.nameId), "_counterBuf") == nullptr)
            {
                ReportNotSet(kernel, target.nameId);
                return false;
            }
            continue;
        }
        if (!CheckTextureBinding(kernel, target, bindings.randomWriteTextureIDs[at], bindings.randomWriteTextureDimensions[at], "output texture"))
            return false;
    }
    return true;
}

// Hands the kernel's state to the device; Validate must have passed. The dirty mask is left alone
// here and cleared after the dispatch.
void ComputeShader::SendKernel(GfxDevice& device, int32_t kernel)
{
    const ComputeKernelReflection& reflection = m_Kernels[size_t(kernel)].reflection;
    const ComputeKernelBindings& bindings = m_Kernels[size_t(kernel)].bindings;
    if (!m_ConstantHandles.empty())
    {
        // All the shader's buffers are passed, along with this kernel's bind points, where -1
        // marks a buffer it doesn't use.
        device.UpdateComputeConstantBuffers(static_cast<int32_t>(m_ConstantHandles.size()), m_ConstantHandles.data(), m_DirtyMask, m_ConstantData.data(),
            m_ConstantSizes.data(), m_ConstantOffsets.data(), bindings.constantBufferBindPoints);
    }
    // The initializer is positional, so its order must match the fields of
    // ComputeResourceBindings. The pointers lead into this kernel's own arrays, and the counts say
    // how many entries are in use.
    const ComputeResourceBindings resources = {
        static_cast<int32_t>(reflection.textures.size()), bindings.textureIDs, bindings.textureDimensions, bindings.textureUnits, bindings.samplerUnits,
        reflection.inlineSamplerCount, bindings.inlineSamplerValues, bindings.inlineSamplerUnits,
        static_cast<int32_t>(reflection.buffers.size()), bindings.bufferHandles, bindings.bufferUnits, bindings.bufferCounterUnits,
        static_cast<int32_t>(reflection.randomWrites.size()), bindings.randomWriteBufferHandles, bindings.randomWriteTextureIDs,
        bindings.randomWriteTextureDimensions, bindings.randomWriteUnits, bindings.randomWriteCounterUnits,
    };
    device.UpdateComputeResources(resources);
}

// Clears bits just for buffers this kernel binds; the others stay dirty for a kernel that does.
// With mask 7 and a kernel that binds buffers 0 and 2, the mask becomes 2.
void ComputeShader::ClearUsedDirtyBits(int32_t kernel)
{
    const ComputeKernelBindings& bindings = m_Kernels[size_t(kernel)].bindings;
    for (size_t buffer = 0; buffer < m_ConstantHandles.size(); ++buffer)
    {
        if (bindings.constantBufferBindPoints[buffer] >= 0)
            m_DirtyMask &= ~(1u << buffer);
    }
}

// Runs a kernel over the given number of groups and returns whether it was dispatched.
bool ComputeShader::Dispatch(int32_t kernel, int32_t groupsX, int32_t groupsY, int32_t groupsZ, const ShaderPropertySheet* sheet)
{
    if (!PrepareDispatch(kernel, sheet))
        return false;
    // A refusal here returns before ClearUsedDirtyBits, so the next dispatch passes the same dirty
    // buffers again.
    if (groupsX <= 0 || groupsY <= 0 || groupsZ <= 0)
    {
        LogFormatted(kLogModeError, m_InstanceID, __LINE__, "Thread group size must be above zero");
        return false;
    }
    GetGfxDevice().DispatchComputeProgram(m_Kernels[size_t(kernel)].bindings.program, uint32_t(groupsX), uint32_t(groupsY), uint32_t(groupsZ));
    ClearUsedDirtyBits(kernel);
    return true;
}

// As Dispatch, but the group counts are read from the arguments buffer, so there are none to check
// here.
bool ComputeShader::DispatchIndirect(int32_t kernel, uint32_t argumentsBufferID, uint32_t argumentsOffset, const ShaderPropertySheet* sheet)
{
    if (!PrepareDispatch(kernel, sheet))
        return false;
    GetGfxDevice().DispatchComputeProgramIndirect(m_Kernels[size_t(kernel)].bindings.program, argumentsBufferID, argumentsOffset);
    ClearUsedDirtyBits(kernel);
    return true;
}

// Returns the byte offset of the handle in the sheet's value buffer, not a property index. Zero is
// a valid offset, so callers must test for a negative result.
int32_t FindBufferProperty(const ShaderPropertySheet& sheet, int32_t name)
{
    const int32_t index = sheet.FindPropertyIndex(name, kShaderPropertyBuffer);
    return index < 0 ? -1 : static_cast<int32_t>(sheet.GetValueOffset(index));
}
