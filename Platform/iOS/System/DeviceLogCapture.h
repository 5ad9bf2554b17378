#pragma once

#include <string>

// Collects the device log's lines while it lives, instead of writing them to the log file and
// standard error: tests read the system log through it. Lines from any thread; not nestable.
class DeviceLogCapture
{
public:
    DeviceLogCapture();
    ~DeviceLogCapture();

    DeviceLogCapture(const DeviceLogCapture&) = delete;
    DeviceLogCapture& operator=(const DeviceLogCapture&) = delete;

    // The lines captured so far, each with its newline.
    std::string Text() const;
    bool Contains(const char* text) const { return Text().find(text) != std::string::npos; }
};
