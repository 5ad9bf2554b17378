/*
 * Reads and writes GI data files, one record per file. A read builds the path from the hash and
 * the extension, resolves it against the folder, opens the file and hands a stream to a small
 * reader that answers a record or null. One shared template does all this and logs failures, so
 * the readers differ only in extension, in the sections they ask for and in how they clean up a
 * half-read record. A write makes the missing folders first and then runs the caller's writer over
 * the same kind of stream.
 */
#include "Runtime/GI/Enlighten/Data/GIDataFiles.h"

#include "Platform/GIKit/GIKitRecordFiles.h"
#include "Platform/GIKit/GeoRGBXTexture.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/LocalFileSystemHandler.h"
#include "Runtime/GI/Enlighten/Data/ChartMap.h"
#include "Runtime/GI/Enlighten/Data/VorelGeoStream.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Paths/PathNameUtility.h"

namespace
{
constexpr uint32_t kOpenForGIData = 3;
// Passed for system cores alone; the workspace and the probe-set core are read with all sections.
// With this value a core comes back with its second and fourth blocks empty.
constexpr uint32_t kCoreSections = 4;

// Opens the file of one piece, runs the reader over it and logs a failed read. The reader
// answers a record or null.
template<class Record, class Reader>
bool ReadGIDataFile(Record*& out, const core::string& folder, const Hash128& key, const core::string& extension, Reader reader)
{
    const core::string relativePath = BuildGIDataFilePath(key, extension.c_str());
    FileAccessor file;
    // Leaves before the slot is touched, so the caller's old value survives. The open has already
    // logged, so no second message follows.
    if (!OpenGIDataFile(file, folder, relativePath))
        return false;
    // Declared after the file and therefore destroyed before it, so the stream never outlives the
    // file it was given.
    VorelGeoStream stream(&file);
    out = reader(&stream);
    if (out != nullptr)
        return true;
    LogFormatted(kLogModeError, 0, __LINE__, "Failed reading from: '%s'.\n", relativePath.c_str());
    return false;
}

// Climbs until it meets an existing directory or an empty path, then creates on the way back, so a
// parent is there before its child. With only "a" on disk, "a/b/c" climbs to "a", then makes "a/b"
// and "a/b/c". A failure at one level stops the levels below it.
bool MakeFolders(const core::string& path)
{
    FileEntry folder(path.c_str());
    if (path.empty() || folder.IsExistingDirectory())
        return true;
    return MakeFolders(GetParentPath(path)) && folder.CreateAsDirectory();
}
}

const char* GetGIDataPlatformName(int32_t platform)
{
    switch (platform)
    {
        case -1:
        case 5: return "neo";
        case 0: return "ref";
        case 1: return "sse";
        default: return "nil";
    }
}

core::string GIDataPlatformExtension(const char* kind, int32_t platform)
{
    // "iws" with platform -1 gives "iws.neo", which the path builder then appends as if it were
    // one extension.
    return AppendPathExtension(core::string(kind), core::string(GetGIDataPlatformName(platform)));
}

core::string BuildGIDataFilePath(const Hash128& key, const char* extension)
{
    const core::string digits = Hash128ToString(key);
    // A key whose digits start with "0001" goes to "00/0001...": the folder repeats the first two
    // digits and the file name keeps all 32.
    core::string path(digits.c_str(), 2);
    path += "/";
    path += digits;
    return AppendPathExtension(path, core::string(extension));
}

core::string ResolveGIDataPath(const core::string& folder, const core::string& relativePath)
{
    const core::string joined = AppendPath(folder, relativePath);
    FileSystem& fileSystem = GetFileSystem();
    // The folder decides, not the single file. A path under any other handler than the local one
    // stays in the joined form.
    if (fileSystem.FindHandler(folder.c_str()) != fileSystem.GetLocalHandler())
        return joined;
    return fileSystem.ToAbsolutePath(joined.c_str());
}

bool OpenGIDataFile(FileAccessor& file, const core::string& folder, const core::string& relativePath)
{
    const core::string path = ResolveGIDataPath(folder, relativePath);
    if (file.OpenPath(path.c_str(), kFileOpenRead, kOpenForGIData))
        return true;
    // Prints the path that was really tried, so for a mounted folder the "absolute" part of the
    // message is the joined path.
    LogFormatted(kLogModeError, 0, __LINE__, "Failed opening GI file at relative path: '%s'. Absolute path: '%s'.\n", relativePath.c_str(), path.c_str());
    return false;
}

bool ReadInputWorkspaceFile(Enlighten::InputWorkspace*& out, const core::string& folder, const Hash128& key, int32_t platform)
{
    return ReadGIDataFile(out, folder, key, GIDataPlatformExtension("iws", platform),
                          [](Geo::IGeoInputStream* stream) { return Enlighten::ReadInputWorkspace(stream, Enlighten::kAllSections); });
}

bool ReadVisibilityDataFile(void*& out, const core::string& folder, const Hash128& key)
{
    return ReadGIDataFile(out, folder, key, "vis", [](Geo::IGeoInputStream* stream) { return Enlighten::ReadVisibilityData(stream); });
}

bool ReadSystemCoreFile(Enlighten::RadSystemCore*& out, const core::string& folder, const Hash128& key, int32_t platform)
{
    return ReadGIDataFile(out, folder, key, GIDataPlatformExtension("rsc", platform),
                          [](Geo::IGeoInputStream* stream) { return Enlighten::ReadRadSystemCore(stream, kCoreSections); });
}

bool ReadMaterialDataFile(Enlighten::ClusterAlbedoWorkspaceMaterialData*& out, const core::string& folder, const Hash128& key)
{
    return ReadGIDataFile(out, folder, key, "caw",
                          [](Geo::IGeoInputStream* stream) { return Enlighten::ReadClusterAlbedoWorkspaceMaterialData(stream); });
}

bool ReadRGBXTextureFile(Geo::GeoRGBXTexture*& out, const core::string& folder, const Hash128& key)
{
    return ReadGIDataFile(out, folder, key, "rgb", [](Geo::IGeoInputStream* stream) {
        Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
        // The texture exists before its contents are read, so a failed read must destroy it here:
        // the caller of this reader sees only null and could not free it.
        if (texture != nullptr && texture->Read(stream))
            return texture;
        if (texture != nullptr)
            texture->Destroy();
        // The cast gives both returns the same type, which the deduced return type of the lambda
        // needs.
        return static_cast<Geo::GeoRGBXTexture*>(nullptr);
    });
}

bool ReadChartMapFile(ChartMap*& out, const core::string& folder, const Hash128& key)
{
    return ReadGIDataFile(out, folder, key, "ecm", [](Geo::IGeoInputStream* stream) {
        ChartMap* map = CreateChartMap();
        if (map != nullptr && ReadChartMap(*map, stream))
            return map;
        // Reached after a failed read and also with null, when the creation itself failed; the
        // texture reader above tests for null first instead.
        DestroyChartMap(map);
        return static_cast<ChartMap*>(nullptr);
    });
}

bool ReadProbeSetCoreFile(Enlighten::RadProbeSetCore*& out, const core::string& folder, const Hash128& key, int32_t platform)
{
    return ReadGIDataFile(out, folder, key, GIDataPlatformExtension("rpc", platform),
                          [](Geo::IGeoInputStream* stream) { return Enlighten::ReadRadProbeSetCore(stream, Enlighten::kAllSections); });
}

bool ReadProbeSetPositionsFile(ProbeSetPositions*& out, const core::string& folder, const Hash128& key)
{
    return ReadGIDataFile(out, folder, key, "pos", [](Geo::IGeoInputStream* stream) {
        ProbeSetPositions* positions = CreateProbeSetPositions();
        if (positions != nullptr && ReadProbeSetPositions(*positions, stream))
            return positions;
        // Gives back the array of a failed read, or passes on the null of a failed creation, so
        // that no half-filled record gets out.
        FreeProbeSetPositions(positions);
        return static_cast<ProbeSetPositions*>(nullptr);
    });
}

bool WriteGIDataFile(const core::string& folder, const core::string& relativePath, GIDataFileWriter writer, const void* record)
{
    const core::string path = AppendPath(folder, relativePath);
    FileAccessor file;
    // The folders come first because the open needs its parent directory; when they cannot be
    // made, the open is not tried.
    bool written = MakeFolders(GetParentPath(path)) && file.OpenPath(path.c_str(), kFileOpenWrite, 0);
    if (written)
    {
        VorelGeoStream stream(&file);
        // Data may still wait in the stream's write buffer, so the write counts as done only once
        // the flush has succeeded too. A failed writer skips the flush.
        written = writer(&stream, record) && stream.FlushWriteBuffer();
    }
    if (!written)
        LogFormatted(kLogModeError, 0, __LINE__, "Failed writing GI file: '%s'.\n", path.c_str());
    return written;
}
