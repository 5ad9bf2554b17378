// "boot.config" as the player reads it at start-up, merged with a command line, then queried as
// its parameters are.
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Misc/Settings/BootConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const kArguments[] = { "-screen-width", "640", "-batchmode", "-5", "value" };
    const std::string path = WriteFuzzFile("boot.config", data, size);
    BootConfig config;
    if (!config.ReadFile(kArguments, 5, path.c_str()))
        __builtin_trap();
    BootConfigBoolParameter(config, "wait-for-native-debugger", false).Get();
    BootConfigBoolParameter(config, "batchmode", false).Get(1);
    volatile const char* value = config.GetValue("screen-width", 0);
    value = config.GetValue("", 2);
    (void)value;
    return 0;
}
