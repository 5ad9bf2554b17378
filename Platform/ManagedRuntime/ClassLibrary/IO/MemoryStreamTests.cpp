/*
 * Exercises the managed memory stream, once through its Stream base and once over arrays handed in
 * by the caller. Each test starts the runtime before it allocates a managed object, then
 * constructs in two steps, OrvaneNew followed by one of the ctor calls. Steps within a test build
 * on each other, since position and contents carry over. Failures are matched by the class name of
 * the managed exception that a lambda raises.
 */
#include "Platform/ManagedRuntime/ClassLibrary/IO/MemoryStream.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
using namespace System::IO;

OrvaneArrayOf<uint8_t>* Bytes(std::initializer_list<uint8_t> values)
{
    OrvaneArrayOf<uint8_t>* array = OrvaneNewArrayOf<uint8_t>(static_cast<int64_t>(values.size()));
    std::copy(values.begin(), values.end(), array->Elements());
    return array;
}

TEST(ManagedMemoryStream, ReadsWritesAndSeeksThroughTheStreamBase)
{
    StartTestRuntime();
    MemoryStream* memory = OrvaneNew<MemoryStream>();
    memory->ctor();
    Stream* stream = memory;        // callers reach it through the virtual members
    // Offset 1 and count 3 store 2, 3, 4, so seeking -2 from the end lands on position 1, which
    // holds 3.
    stream->Write(Bytes({ 1, 2, 3, 4, 5 }), 1, 3);
    EXPECT_EQ(stream->get_Length(), 3);
    EXPECT_EQ(stream->Seek(-2, SeekOrigin::End), 1);
    EXPECT_EQ(stream->ReadByte(), 3);
    // Moving past the length of 3 is allowed; the write at position 6 is what extends the length
    // to 7.
    stream->set_Position(6);
    stream->WriteByte(9);           // past the end: the gap reads as zeroes
    EXPECT_EQ(stream->get_Length(), 7);
    stream->set_Position(0);
    OrvaneArrayOf<uint8_t>* buffer = OrvaneNewArrayOf<uint8_t>(10);
    EXPECT_EQ(stream->Read(buffer, 0, 10), 7);
    const uint8_t expected[] = { 2, 3, 4, 0, 0, 0, 9 };
    EXPECT_TRUE(std::equal(expected, expected + 7, buffer->Elements()));
    EXPECT_EQ(stream->Read(buffer, 0, 10), 0);
    EXPECT_EQ(stream->ReadByte(), -1);
    EXPECT_EQ(memory->ToArray()->length, 7);

    EXPECT_EQ(RaisedExceptionClass([&] { stream->Seek(-1, SeekOrigin::Begin); }), "System.IO.IOException");
    // Only 2 elements remain after offset 8 of 10, so a count of 5 fails although neither number
    // is negative.
    EXPECT_EQ(RaisedExceptionClass([&] { stream->Read(buffer, 8, 5); }), "System.ArgumentException");
    EXPECT_EQ(RaisedExceptionClass([&] { stream->Read(nullptr, 0, 1); }), "System.ArgumentNullException");
    stream->Dispose();
    EXPECT_FALSE(stream->get_CanRead());
    EXPECT_EQ(RaisedExceptionClass([&] { stream->get_Length(); }), "System.ObjectDisposedException");
}

TEST(ManagedMemoryStream, AFixedBufferIsNotExpandableAndMayBeReadOnly)
{
    StartTestRuntime();
    MemoryStream* fixed = OrvaneNew<MemoryStream>();
    fixed->ctorBuffer(Bytes({ 7, 8 }));
    fixed->WriteByte(1);
    EXPECT_EQ(fixed->GetBuffer()->Elements()[0], 1);
    fixed->WriteByte(2);
    // Two writes used up the two-byte array, and a third would need it to grow.
    EXPECT_EQ(RaisedExceptionClass([&] { fixed->WriteByte(3); }), "System.NotSupportedException");

    MemoryStream* readOnly = OrvaneNew<MemoryStream>();
    readOnly->ctorBufferWritable(Bytes({ 7 }), false);
    EXPECT_FALSE(readOnly->get_CanWrite());
    EXPECT_EQ(readOnly->ReadByte(), 7);
    EXPECT_EQ(RaisedExceptionClass([&] { readOnly->WriteByte(1); }), "System.NotSupportedException");
}
}
