// The managed runtime's metadata file ("Metadata/global-metadata.dat"): loaded, then its first
// string literals made.
#include <string>

#include "Fuzz/FuzzSupport.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneMetadata.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneMetadataFormat.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace
{
// Stands in as the log callback and discards each message, so runs stay quiet unless the fuzz log
// is wanted.
void DropLogLine(const char*) {}
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    StartEngineForFuzzing((*argv)[0]);
    StartManagedTestRuntime();
    if (!IsFuzzLogWanted())
        orvane_set_log_callback(DropLogLine);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string folder = FuzzScratchFolder() + "/Data";
    // The relative path repeats the "Data" part of `folder`, so the loader below finds this
    // input's bytes there.
    WriteFuzzFile(std::string("Data/") + kOrvaneMetadataFolder + "/" + kOrvaneMetadataFileName, data, size);
    if (OrvaneLoadMetadata(folder))
    {
        // Ends at the first null literal or after index 63, which bounds the work one input can
        // cause.
        for (uint32_t index = 0; index < 64; ++index)
        {
            if (OrvaneStringLiteral(index) == nullptr)
                break;
        }
    }
    return 0;
}
