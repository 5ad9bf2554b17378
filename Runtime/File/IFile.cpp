/*
 * Lets a bare IFile be used through a FileEntry by forwarding the entry's operations to it.
 * MakeFileEntryForFile creates the adapter, Open puts the file into the entry's handle, and the
 * transfers then take it from there, so before Open and after Close they fail with a count of
 * zero. Close ends the adapter's own life as well.
 */
#include "Runtime/File/IFile.h"

#include "Runtime/Allocator/Memory.h"

namespace
{
IFile* OpenFile(FileEntry& entry)
{
    return static_cast<IFile*>(entry.handle);
}
}

IFileAdapter::IFileAdapter(MemLabelId label, IFile* file, bool ownsFile)
    : m_File(file)
    , m_Label(label)
    , m_OwnsFile(ownsFile)
{
}

IFileAdapter::~IFileAdapter()
{
    if (m_OwnsFile)
        DeleteObjectWithLabel(m_File, m_Label);
}

bool IFileAdapter::Open(FileEntry& entry, FileOpenMode, uint32_t)
{
    if (m_File == nullptr || !m_File->IsValid())
        return false;
    // The requested mode and flags are ignored: the file keeps the access it was created with.
    entry.accessorHandler = this;
    entry.handle = m_File;
    return true;
}

bool IFileAdapter::ReadAt(FileEntry& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    IFile* file = OpenFile(entry);
    return file != nullptr && file->ReadAt(offset, size, buffer, bytesRead);
}

bool IFileAdapter::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    IFile* file = OpenFile(entry);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

bool IFileAdapter::WriteAt(FileEntry& entry, uint64_t offset, uint64_t size, const void* data, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    IFile* file = OpenFile(entry);
    return file != nullptr && file->WriteAt(offset, size, data, bytesWritten);
}

bool IFileAdapter::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    IFile* file = OpenFile(entry);
    return file != nullptr && file->Write(size, data, bytesWritten);
}

bool IFileAdapter::Close(FileEntry& entry)
{
    if (m_File != nullptr)
        m_File->Close();
    entry.handle = nullptr;
    entry.accessorHandler = nullptr;
    // Comes last because it frees this object; the entry is cleared beforehand, and no member may
    // be touched afterwards. The destructor run here frees an owned file, which is why the file is
    // closed first.
    DeleteObjectWithLabel(this, m_Label);
    return true;
}

bool IFileAdapter::Seek(FileEntry& entry, int64_t offset, SeekOrigin origin)
{
    IFile* file = OpenFile(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t IFileAdapter::Position(FileEntry& entry)
{
    IFile* file = OpenFile(entry);
    return file != nullptr ? file->Position() : 0;
}

bool IFileAdapter::Truncate(FileEntry& entry, uint64_t length)
{
    IFile* file = OpenFile(entry);
    return file != nullptr && file->Truncate(length);
}

uint64_t IFileAdapter::Size(FileEntry& entry)
{
    IFile* file = OpenFile(entry);
    if (file != nullptr)
        return file->Size();
    // Before Open the entry has no handle, but the size can still be asked of the wrapped file.
    return m_File != nullptr ? m_File->Size() : 0;
}

FileEntry MakeFileEntryForFile(MemLabelId label, IFile* file, bool ownsFile)
{
    FileEntry entry;
    // The label is given twice: once to allocate the adapter, once for the adapter to keep and
    // free itself with.
    entry.accessorHandler = NewObjectWithLabel<IFileAdapter>(label, label, file, ownsFile);
    return entry;
}
