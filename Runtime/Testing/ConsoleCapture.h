#pragma once

#include <string>

// Captures everything printed on the engine console (log lines included) while it lives,
// instead of printing it. Not nestable.
class ConsoleCapture
{
public:
    ConsoleCapture();
    ~ConsoleCapture();

    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const std::string& Text() const { return m_Text; }
    bool Contains(const char* text) const { return m_Text.find(text) != std::string::npos; }
    void Clear() { m_Text.clear(); }

    // Console level of every captured print, in order.
    const std::string& Levels() const { return m_Levels; }

private:
    std::string m_Text;
    std::string m_Levels;
};
