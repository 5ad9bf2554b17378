// Runtime start and stop, the root domain, and the images that registered classes name.
#include "Platform/ManagedRuntime/OrvaneDomain.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/ClassLibrary/AppDomain.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/Thread.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneMetadata.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/Threads/OrvaneThreadPool.h"

namespace
{
const char* const kCorlibFileName = "mscorlib.dll";

// What the engine hands over before the start; only the data folder is used here.
struct StartSettings
{
    int32_t runtimeFlags = 0;
    std::vector<std::string> arguments;
    std::string configFolder;
    std::string dataFolder;
};

// The domain is made once and kept through a shutdown, so running, not the domain pointer, tells
// whether the runtime is up.
struct RuntimeState
{
    std::mutex mutex;
    std::vector<std::unique_ptr<OrvaneImage>> images;
    std::unique_ptr<OrvaneDomain> domain;
    StartSettings settings;
    bool running = false;
};

RuntimeState& Runtime()
{
    // Made on first use, so classes can register images at any time, and never deleted, so no
    // destructor at exit takes it from code still running.
    static RuntimeState* state = new RuntimeState();
    return *state;
}

const char* BaseName(const char* path)
{
    const char* name = path;
    for (const char* at = path; *at != '\0'; ++at)
    {
        // Both separators count: "Data/Managed\mscorlib.dll" gives "mscorlib.dll", and a path that
        // ends in a separator gives an empty name.
        if (*at == '/' || *at == '\\')
            name = at + 1;
    }
    return name;
}
}

OrvaneImage* OrvaneImageNamed(const char* fileName)
{
    RuntimeState& runtime = Runtime();
    std::lock_guard<std::mutex> lock(runtime.mutex);
    // Search and insertion happen under one lock, so two threads that name the same file get the
    // same image. The name is compared whole and case-sensitively, with no folder removed.
    for (const std::unique_ptr<OrvaneImage>& image : runtime.images)
    {
        if (image->fileName == fileName)
            return image.get();
    }
    auto image = std::make_unique<OrvaneImage>();
    image->fileName = fileName;
    // Only the last dot splits the name: "VorelEngine.CoreModule.dll" becomes
    // "VorelEngine.CoreModule", and a name without a dot is kept as it is.
    const char* dot = std::strrchr(fileName, '.');
    image->assemblyName = dot != nullptr ? std::string(fileName, dot) : std::string(fileName);
    image->assembly = new OrvaneAssembly { image.get() };
    runtime.images.push_back(std::move(image));
    // The vector holds pointers, so an image's address stays the same when the vector grows.
    return runtime.images.back().get();
}

OrvaneImage* OrvaneFindImage(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const char* name = BaseName(path);
    RuntimeState& runtime = Runtime();
    std::lock_guard<std::mutex> lock(runtime.mutex);
    for (const std::unique_ptr<OrvaneImage>& image : runtime.images)
    {
        // Either form finds the image: "mscorlib.dll" by its file name, "mscorlib" by its assembly
        // name.
        if (image->fileName == name || image->assemblyName == name)
            return image.get();
    }
    return nullptr;
}

std::string OrvaneDataFolder()
{
    RuntimeState& runtime = Runtime();
    std::lock_guard<std::mutex> lock(runtime.mutex);
    // Copied while the lock is held, so a later orvane_set_data_dir cannot change the caller's
    // string.
    return runtime.settings.dataFolder;
}

// Null until something has asked OrvaneImageNamed for this file name.
OrvaneImage* OrvaneCorlibImage() { return OrvaneFindImage(kCorlibFileName); }

OrvaneDomain* OrvaneRootDomain()
{
    RuntimeState& runtime = Runtime();
    std::lock_guard<std::mutex> lock(runtime.mutex);
    // Null before the start and after a shutdown, even though the domain object still exists then.
    return runtime.running ? runtime.domain.get() : nullptr;
}

extern "C" {

void orvane_set_runtime_flags(int32_t flags) { Runtime().settings.runtimeFlags = flags; }

void orvane_set_commandline_arguments(int32_t argumentCount, const char* const* arguments, const char*)
{
    StartSettings& settings = Runtime().settings;
    settings.arguments.clear();
    // A null array leaves the list empty; a null entry becomes an empty string, so the later
    // arguments keep their positions.
    for (int32_t i = 0; arguments != nullptr && i < argumentCount; ++i)
        settings.arguments.emplace_back(arguments[i] != nullptr ? arguments[i] : "");
}

void orvane_set_config_dir(const char* folder) { Runtime().settings.configFolder = folder != nullptr ? folder : ""; }
void orvane_set_data_dir(const char* folder)
{
    RuntimeState& runtime = Runtime();
    std::lock_guard<std::mutex> lock(runtime.mutex);
    runtime.settings.dataFolder = folder != nullptr ? folder : "";
}
void orvane_set_unused_path(const char*) {}
void orvane_set_config(const char*) {}
namespace
{
std::atomic<const void*> s_TLSInterface { nullptr };
}

void orvane_set_tls_interface(const void* tlsInterface) { s_TLSInterface.store(tlsInterface); }
const void* orvane_get_tls_interface() { return s_TLSInterface.load(); }

OrvaneDomain* orvane_init(const char* domainName)
{
    RuntimeState& runtime = Runtime();
    {
        // The lock is released before the start-up steps because OrvaneDataFolder takes the same
        // mutex, which is not recursive; holding it here would deadlock.
        std::lock_guard<std::mutex> lock(runtime.mutex);
        if (runtime.running)
            return runtime.domain.get();
    }
    OrvaneCollectorInitialize();
    OrvaneBuildRegisteredClasses();
    OrvaneExceptionsInitialize();
    OrvaneLoadMetadata(OrvaneDataFolder());
    {
        std::lock_guard<std::mutex> lock(runtime.mutex);
        // On a restart the existing domain is reused, so it keeps the friendly name of the first
        // start whatever domainName says now.
        if (runtime.domain == nullptr)
            runtime.domain = std::make_unique<OrvaneDomain>(OrvaneDomain { domainName != nullptr ? domainName : "" });
        runtime.running = true;
    }
    System::AppDomain::Initialize(runtime.domain->friendlyName.c_str());
    OrvaneAttachCurrentThread();
    OrvaneStartFinalizerThread();
    return runtime.domain.get();
}

// Ends the runtime's own threads after the work they still hold; the collector and the classes
// stay, so a later orvane_init starts again where this one stopped.
void orvane_shutdown(void)
{
    RuntimeState& runtime = Runtime();
    {
        std::lock_guard<std::mutex> lock(runtime.mutex);
        if (!runtime.running)
            return;
        // Cleared before the threads stop, so a repeated shutdown returns early and
        // OrvaneRootDomain already answers null while they finish.
        runtime.running = false;
    }
    OrvaneThreadPoolStop();
    OrvaneStopFinalizerThread();
}

OrvaneDomain* orvane_domain_get(void) { return OrvaneRootDomain(); }

OrvaneAssembly* orvane_domain_assembly_open(OrvaneDomain* domain, const char* fileName)
{
    if (domain == nullptr)
        return nullptr;
    // Opens no file: the path is reduced to its last component and looked up among the images
    // already made.
    OrvaneImage* image = OrvaneFindImage(fileName);
    return image != nullptr ? image->assembly : nullptr;
}

OrvaneImage* orvane_assembly_get_image(OrvaneAssembly* assembly) { return assembly != nullptr ? assembly->image : nullptr; }
OrvaneImage* orvane_get_corlib(void) { return OrvaneCorlibImage(); }
// The text belongs to the image; the caller must not free it.
const char* orvane_image_get_name(OrvaneImage* image) { return image != nullptr ? image->fileName.c_str() : nullptr; }
}
