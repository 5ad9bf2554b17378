#pragma once

#include <cstdint>

// The location service's records and its delegate. No location hardware exists here and nothing
// starts location updates, so a delegate only hears of what a test hands it.

// The platform's one-kilometre accuracy, in metres.
constexpr double kCLLocationAccuracyKilometer = 1000.0;

struct CLLocation
{
    double timestamp;           // seconds since 1970
    double latitude;            // degrees
    double longitude;
    double altitude;            // metres
    double horizontalAccuracy;  // metres
    double verticalAccuracy;
};

struct CLHeading
{
    double magneticHeading;     // degrees
    double trueHeading;
    double x, y, z;             // raw magnetic field, microtesla
    double timestamp;           // seconds since 1970
};

// What a location manager tells its delegate. Members may be null.
struct CLLocationManagerDelegate
{
    // locations holds count entries, the newest last.
    void (*didUpdateLocations)(const CLLocation* locations, int32_t count);
    void (*didUpdateHeading)(const CLHeading& heading);
    bool (*shouldDisplayHeadingCalibration)();
    void (*didFailWithError)(int32_t code);
};

// Whether the device can report a heading (class-level); it can by default.
bool CLLocationManagerHeadingAvailable();
void SetScriptedHeadingAvailable(bool available);
