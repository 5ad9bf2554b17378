/*
 * Turns a FrameRecord into one flat string of bytes and back. TransferRecord walks the record in a
 * fixed order; handed a RecordWriter it appends each field to bytes, handed a RecordReader it
 * fills the same fields from a file's bytes. Lengths travel ahead of their contents, and the
 * reader checks each length against what is left before anything is resized. Writing puts the
 * magic first; reading tests the magic, transfers, and then accepts the record only if nothing ran
 * short and IndicesWithin agrees.
 */
#include "Benchmarks/Game/FrameRecord.h"

#include <GLES3/gl3.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <type_traits>

namespace
{
// A char array, not a string literal, so sizeof is exactly 8 and no terminating zero reaches the
// file.
const char kRecordMagic[8] = { 'V', 'R', 'F', 'R', 'A', 'M', 'E', '1' };

class RecordWriter
{
public:
    std::string bytes;

    template<typename T>
    void Plain(const T& value)
    {
        // Values go out as raw memory; a std::string or vector passed here would write its
        // pointers instead of its contents.
        static_assert(std::is_trivially_copyable_v<T>);
        bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
    }

    template<typename T>
    void Plains(const std::vector<T>& values)
    {
        // The count is widened to 64 bits so that the layout does not depend on the size of
        // size_t.
        Plain(uint64_t(values.size()));
        for (const T& value : values)
            Plain(value);
    }

    void Text(const std::string& text)
    {
        Plain(uint64_t(text.size()));
        bytes += text;
    }
};

class RecordReader
{
public:
    explicit RecordReader(const std::string& bytes) : m_Bytes(bytes) {}

    // Once set it stays set: later Plain calls leave their values alone and later counts come back
    // as 0, so a transfer runs to its end without a check after each field.
    bool failed = false;

    template<typename T>
    void Plain(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        // m_At never passes the end, so the subtraction cannot wrap.
        if (failed || m_Bytes.size() - m_At < sizeof(T))
        {
            failed = true;
            return;
        }
        std::memcpy(&value, m_Bytes.data() + m_At, sizeof(T));
        m_At += sizeof(T);
    }

    // A count of items of at least itemBytes each; a count the rest of the file cannot hold fails.
    uint64_t Count(size_t itemBytes)
    {
        uint64_t count = 0;
        Plain(count);
        // Dividing avoids the overflow that count times itemBytes could give. With 20 bytes left
        // and items of 8, 20 / 8 is 2, so a count of 3 fails.
        if (!failed && count > (m_Bytes.size() - m_At) / (itemBytes == 0 ? 1 : itemBytes))
            failed = true;
        return failed ? 0 : count;
    }

    template<typename T>
    void Plains(std::vector<T>& values)
    {
        values.resize(Count(sizeof(T)));
        for (T& value : values)
            Plain(value);
    }

    void Text(std::string& text)
    {
        const uint64_t size = Count(1);
        // After a failure size is 0, so the text becomes empty and m_At stays put.
        text.assign(m_Bytes.data() + m_At, size);
        m_At += size;
    }

private:
    // Held by reference: the string must outlive the reader.
    const std::string& m_Bytes;
    size_t m_At = 0;
};

template<typename Item, typename Each>
void TransferList(RecordWriter& writer, const std::vector<Item>& items, Each each)
{
    writer.Plain(uint64_t(items.size()));
    for (const Item& item : items)
        each(item);
}

template<typename Item, typename Each>
void TransferList(RecordReader& reader, std::vector<Item>& items, Each each)
{
    // Eight bytes is the least an item can take, since each item type passed here holds at least
    // one 64-bit length. A list of smaller items would need a smaller bound, or valid files would
    // be refused.
    items.resize(reader.Count(sizeof(uint64_t)));
    for (Item& item : items)
        each(item);
}

// One transfer for writing and reading alike, so the two cannot drift apart.
template<typename Transfer, typename Record>
void TransferRecord(Transfer& transfer, Record& record)
{
    // The order of these calls is the file layout. Adding, removing or swapping one makes existing
    // files misread unless kRecordMagic changes too.
    transfer.Plain(record.width);
    transfer.Plain(record.height);
    transfer.Plain(record.presentedFramebuffer);
    transfer.Text(record.unsupported);
    transfer.Plains(record.renderbuffers);
    transfer.Plains(record.framebuffers);
    transfer.Plains(record.clears);
    // The generic lambda's auto& binds to a const item when writing and to a mutable one when
    // reading.
    TransferList(transfer, record.programs, [&transfer](auto& program) {
        transfer.Text(program.vertexSource);
        transfer.Text(program.fragmentSource);
        TransferList(transfer, program.attributeNames, [&transfer](auto& name) { transfer.Text(name); });
        transfer.Plains(program.attributeLocations);
    });
    TransferList(transfer, record.buffers, [&transfer](auto& buffer) { transfer.Plains(buffer); });
    TransferList(transfer, record.textures, [&transfer](auto& texture) {
        transfer.Plain(texture.width);
        transfer.Plain(texture.height);
        transfer.Plain(texture.internalFormat);
        transfer.Plain(texture.minFilter);
        transfer.Plain(texture.magFilter);
        transfer.Plain(texture.wrapS);
        transfer.Plain(texture.wrapT);
        transfer.Plain(texture.compareMode);
        transfer.Plain(texture.compareFunc);
        // The whole array of four goes in one call, 16 bytes with no count.
        transfer.Plain(texture.swizzle);
        transfer.Plain(texture.renderTarget);
        TransferList(transfer, texture.levels, [&transfer](auto& level) { transfer.Plains(level); });
    });
    TransferList(transfer, record.draws, [&transfer](auto& draw) {
        transfer.Plain(draw.framebuffer);
        transfer.Plain(draw.program);
        // State is copied as one block, padding included, so changing its members changes the file
        // layout as well.
        transfer.Plain(draw.state);
        TransferList(transfer, draw.uniforms, [&transfer](auto& uniform) {
            transfer.Text(uniform.name);
            transfer.Plain(uniform.type);
            transfer.Plain(uniform.elements);
            transfer.Plains(uniform.words);
        });
        transfer.Plains(draw.attributes);
        transfer.Plains(draw.textures);
        transfer.Plain(draw.mode);
        transfer.Plain(draw.first);
        transfer.Plain(draw.count);
        transfer.Plain(draw.indexBuffer);
        transfer.Plain(draw.indexType);
        transfer.Plain(draw.indexOffset);
    });
}

bool Within(int32_t index, size_t size, bool noneAllowed)
{
    // For a list of 3, indices 0 to 2 pass and 3 fails; -1 passes only with noneAllowed. An empty
    // list accepts no real index.
    return (noneAllowed && index == -1) || (index >= 0 && size_t(index) < size);
}

bool AttachmentWithin(const FrameRecord& record, const FrameRecord::Attachment& attachment)
{
    // Nothing is attached, so the index is not looked at and may stay -1.
    if (attachment.kind == 0)
        return true;
    const size_t size = attachment.kind == GL_RENDERBUFFER ? record.renderbuffers.size() : record.textures.size();
    return Within(attachment.index, size, false);
}

// Every index of the record lands in its list.
bool IndicesWithin(const FrameRecord& record)
{
    for (const FrameRecord::Framebuffer& framebuffer : record.framebuffers)
    {
        if (!AttachmentWithin(record, framebuffer.colour) || !AttachmentWithin(record, framebuffer.depth) || !AttachmentWithin(record, framebuffer.stencil))
            return false;
    }
    for (const FrameRecord::Clear& clear : record.clears)
    {
        if (!Within(clear.framebuffer, record.framebuffers.size(), false))
            return false;
    }
    for (const FrameRecord::Draw& draw : record.draws)
    {
        // A draw needs a framebuffer and a program, but -1 is a valid index buffer because it
        // marks glDrawArrays.
        bool within = Within(draw.framebuffer, record.framebuffers.size(), false) && Within(draw.program, record.programs.size(), false) &&
            Within(draw.indexBuffer, record.buffers.size(), true);
        for (const FrameRecord::Attribute& attribute : draw.attributes)
            within = within && Within(attribute.buffer, record.buffers.size(), true);
        for (const FrameRecord::TextureBinding& binding : draw.textures)
            within = within && Within(binding.texture, record.textures.size(), false) && binding.unit >= 0 && binding.unit < 256;
        for (const FrameRecord::Uniform& uniform : draw.uniforms)
        {
            // An unknown type gives 0 components and is refused. Otherwise the words must match
            // exactly: 2 elements of GL_FLOAT_VEC3 need 2 * 3 = 6. Widening before the
            // multiplication keeps a large element count from overflowing 32 bits.
            const int32_t components = FrameRecord::ShapeOf(uniform.type).components;
            within = within && components > 0 && uniform.elements > 0 && uniform.words.size() == size_t(uniform.elements) * size_t(components);
        }
        if (!within)
            return false;
    }
    // None is not allowed here, so a record without framebuffers can be written but is refused on
    // reading.
    return Within(record.presentedFramebuffer, record.framebuffers.size(), false);
}
}

FrameRecord::UniformShape FrameRecord::ShapeOf(uint32_t type)
{
    switch (type)
    {
        case GL_FLOAT: return { 1, 0 };
        case GL_FLOAT_VEC2: return { 2, 0 };
        case GL_FLOAT_VEC3: return { 3, 0 };
        case GL_FLOAT_VEC4: return { 4, 0 };
        case GL_FLOAT_MAT2: return { 4, 0 };
        case GL_FLOAT_MAT3: return { 9, 0 };
        case GL_FLOAT_MAT4: return { 16, 0 };
        // Booleans share the signed integer shapes.
        case GL_INT: case GL_BOOL: return { 1, 1 };
        case GL_INT_VEC2: case GL_BOOL_VEC2: return { 2, 1 };
        case GL_INT_VEC3: case GL_BOOL_VEC3: return { 3, 1 };
        case GL_INT_VEC4: case GL_BOOL_VEC4: return { 4, 1 };
        case GL_UNSIGNED_INT: return { 1, 2 };
        case GL_UNSIGNED_INT_VEC2: return { 2, 2 };
        case GL_UNSIGNED_INT_VEC3: return { 3, 2 };
        case GL_UNSIGNED_INT_VEC4: return { 4, 2 };
        case GL_SAMPLER_2D: case GL_SAMPLER_2D_SHADOW: case GL_INT_SAMPLER_2D: case GL_UNSIGNED_INT_SAMPLER_2D: return { 1, 1 };
        default: return { 0, 0 };
    }
}

bool WriteFrameRecord(const FrameRecord& record, const std::string& path)
{
    RecordWriter writer;
    writer.bytes.assign(kRecordMagic, sizeof(kRecordMagic));
    TransferRecord(writer, record);
    // Written aside and renamed, so that a reader never sees half a record.
    const std::string partial = path + ".partial";
    {
        // The enclosing block closes the stream before the rename.
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(writer.bytes.data(), std::streamsize(writer.bytes.size()));
        if (!file)
            return false;
    }
    return std::rename(partial.c_str(), path.c_str()) == 0;
}

bool ReadFrameRecord(const std::string& path, FrameRecord& record, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened yields no bytes and so fails the magic test below. The extra
    // parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The size test comes first so that memcmp stays within the bytes. On this failure the
    // caller's record is left untouched.
    if (bytes.size() < sizeof(kRecordMagic) || std::memcmp(bytes.data(), kRecordMagic, sizeof(kRecordMagic)) != 0)
    {
        error = path + ": not a frame record";
        return false;
    }
    RecordReader reader(bytes);
    char magic[sizeof(kRecordMagic)];
    // Already compared; read again only to move the reader past it.
    reader.Plain(magic);
    // Cleared first, because a failed read leaves fields as they were and old values would remain.
    record = FrameRecord();
    TransferRecord(reader, record);
    if (reader.failed || !IndicesWithin(record))
    {
        error = path + ": a truncated or inconsistent frame record";
        // A half-filled record is not handed back; the caller gets the defaults.
        record = FrameRecord();
        return false;
    }
    return true;
}
