// Runs a fuzz target's entry point over saved inputs, for the test tree, which builds the targets
// without libFuzzer:
//   Fuzz<Target> <file or folder>...
// A folder gives every file in it, in name order. The run fails when no input was found, so a
// target whose seeds went missing cannot pass by replaying nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Optional in a target, as libFuzzer has it.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace
{
void AddInputs(const std::filesystem::path& path, std::vector<std::filesystem::path>& inputs)
{
    std::error_code error;
    if (!std::filesystem::is_directory(path, error))
    {
        if (std::filesystem::is_regular_file(path, error))
            inputs.push_back(path);
        return;
    }
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(path, error))
    {
        if (entry.is_regular_file(error))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    inputs.insert(inputs.end(), files.begin(), files.end());
}

bool ReadInput(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}
}

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);

    std::vector<std::filesystem::path> inputs;
    for (int index = 1; index < argc; ++index)
        AddInputs(argv[index], inputs);
    if (inputs.empty())
    {
        fprintf(stderr, "%s: no inputs to replay\n", argv[0]);
        return 1;
    }

    std::vector<uint8_t> bytes;
    for (const std::filesystem::path& input : inputs)
    {
        if (!ReadInput(input, bytes))
        {
            fprintf(stderr, "%s: cannot read %s\n", argv[0], input.c_str());
            return 1;
        }
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    printf("Replayed %zu inputs\n", inputs.size());
    return 0;
}
