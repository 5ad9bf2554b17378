#pragma once

#include <cstdint>

// Names an object stored in a serialized file: the manager's global index of the file (-1 none)
// and the object's local path id in it.
struct SerializedObjectIdentifier
{
    int32_t fileIndex;
    int64_t localIdentifierInFile;

    bool operator<(const SerializedObjectIdentifier& other) const
    {
        if (fileIndex != other.fileIndex)
            return fileIndex < other.fileIndex;
        return localIdentifierInFile < other.localIdentifierInFile;
    }
    bool operator==(const SerializedObjectIdentifier& other) const
    {
        return fileIndex == other.fileIndex && localIdentifierInFile == other.localIdentifierInFile;
    }
};
