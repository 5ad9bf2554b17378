#include "Platform/iOS/Host/HostConfiguration.h"

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sched.h>
#include <unistd.h>

namespace
{
HostConfiguration s_Configuration;

// The next dot-separated number of text, moving text past it; 0 once the text is used up.
long NextVersionComponent(const char*& text)
{
    if (*text == '\0')
        return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    text = end == text ? text + std::strlen(text) : end;
    if (*text == '.')
        ++text;
    return value;
}

bool ReadTracerPid(int pid, bool* traced)
{
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%d/status", pid);
    FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return false;
    char line[256];
    bool found = false;
    while (std::fgets(line, sizeof(line), file) != nullptr)
    {
        if (std::strncmp(line, "TracerPid:", 10) != 0)
            continue;
        *traced = std::strtol(line + 10, nullptr, 10) != 0;
        found = true;
        break;
    }
    std::fclose(file);
    return found;
}
}

HostConfiguration& GetHostConfiguration()
{
    return s_Configuration;
}

void ResetHostConfiguration()
{
    s_Configuration = HostConfiguration();
}

int CompareVersionsNumerically(const char* left, const char* right)
{
    if (left == nullptr || right == nullptr)
        return left == right ? 0 : (left == nullptr ? -1 : 1);
    while (*left != '\0' || *right != '\0')
    {
        const long a = NextVersionComponent(left);
        const long b = NextVersionComponent(right);
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

const char* GetInfoPlistValue(const char* key)
{
    if (key == nullptr)
        return nullptr;
    const auto found = s_Configuration.infoPlist.find(key);
    return found != s_Configuration.infoPlist.end() ? found->second.c_str() : nullptr;
}

int32_t GetHostProcessorCount()
{
    if (s_Configuration.processorCount > 0)
        return s_Configuration.processorCount;
    // A process confined to some of the machine's processors (a CPU set, an affinity mask) has
    // only those to run on, as a device has its active cores.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<int32_t>(CPU_COUNT(&allowed));
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int32_t>(count) : 1;
}

int QueryProcessTraced(int pid, bool* traced)
{
    if (traced == nullptr || s_Configuration.processQueryFails)
        return -1;
    if (s_Configuration.processTraced >= 0)
    {
        *traced = s_Configuration.processTraced != 0;
        return 0;
    }
    return ReadTracerPid(pid, traced) ? 0 : -1;
}

std::string MachineVendorIdentifier()
{
    std::ifstream file("/etc/machine-id");
    std::string digits;
    if (!(file >> digits) || digits.size() != 32)
        return std::string();
    std::string identifier;
    for (size_t index = 0; index < digits.size(); ++index)
    {
        if (index == 8 || index == 12 || index == 16 || index == 20)
            identifier += '-';
        identifier += char(std::toupper(static_cast<unsigned char>(digits[index])));
    }
    return identifier;
}
