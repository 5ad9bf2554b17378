#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes, unless it was kept.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorel-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            m_Path = pattern;
    }

    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!m_Path.empty() && !m_Kept)
            std::filesystem::remove_all(m_Path, ignored);
    }

    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    // Leaves the folder and everything in it in place when the object goes: what a failed test
    // wrote stays at the paths its messages name.
    void Keep() { m_Kept = true; }
    std::string Child(const std::string& relativePath) const { return m_Path + "/" + relativePath; }

    // Writes a file (and its missing folders) below the folder; returns its full path.
    std::string WriteFile(const std::string& relativePath, const std::string& contents) const
    {
        std::string path = Child(relativePath);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }

    // The whole contents of a file below the folder; empty when it cannot be read.
    std::string ReadFile(const std::string& relativePath) const
    {
        std::ifstream file(Child(relativePath), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::string MakeFolder(const std::string& relativePath) const
    {
        std::string path = Child(relativePath);
        std::filesystem::create_directories(path);
        return path;
    }

private:
    std::string m_Path;
    bool m_Kept = false;
};
