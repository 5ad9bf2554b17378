/*
 * Checks the in-memory download and upload handlers without any network. The tests play the part
 * of the transport: they call the handlers in the order of a transfer and compare progress, counts
 * and bytes after each step.
 */
#include "Modules/VorelWebRequest/DownloadHandler/DownloadHandler.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Modules/VorelWebRequest/HeaderHelper.h"
#include "Modules/VorelWebRequest/UploadHandler/UploadHandler.h"

namespace
{
TEST(DownloadHandlerBuffer, ProgressFollowsTheAnnouncedLengthAndHeadersAreRead)
{
    DownloadHandlerBuffer* handler = CreateDownloadHandlerBuffer(nullptr);
    HeaderHelper headers;
    // The name is in lower case on purpose, because the handler looks for "Content-Type" and must
    // match it ignoring case.
    SetHeader(headers, "content-type", "text/plain", true);
    SetHeader(headers, "Content-Length", "  +1000", true);
    handler->OnHeadersReceived(headers);
    EXPECT_STREQ(handler->GetContentType().c_str(), "text/plain");
    EXPECT_TRUE(handler->IsContentLengthKnown());
    EXPECT_EQ(handler->GetExpectedLength(), 1000u);

    // Reserves 1000 bytes, so the 500 received below read as a progress of 0.5.
    handler->OnReceiveContentLength(1000);
    uint8_t block[500];
    std::memset(block, 7, sizeof(block));
    EXPECT_EQ(handler->OnReceiveData(block, sizeof(block)), 500u);
    EXPECT_FLOAT_EQ(handler->GetProgress(), 0.5f);
    EXPECT_EQ(handler->GetReceivedBytes(), 500u);
    handler->OnCompleteContent();
    // Only half of the announced bytes came, but a completed handler reports 1.
    EXPECT_FLOAT_EQ(handler->GetProgress(), 1.0f);
    handler->Release();

    DownloadHandlerBuffer* negative = CreateDownloadHandlerBuffer(nullptr);
    HeaderHelper minus;
    SetHeader(minus, "Content-Length", "-20", true);
    negative->OnHeadersReceived(minus);
    EXPECT_EQ(negative->GetExpectedLength(), 0u);
    EXPECT_FLOAT_EQ(negative->GetProgress(), 0.0f) << "nothing reserved yet";
    negative->Release();
}

TEST(UploadHandlerRaw, ReadsInPiecesPeeksWithoutConsumingAndRewinds)
{
    const char body[] = "0123456789";
    UploadHandlerRaw* handler = CreateUploadHandlerRaw(nullptr, body, 10);
    uint8_t buffer[4];
    // Ten bytes read four at a time come as 4, 4 and 2, and then 0 marks the end.
    const uint32_t expected[] = { 4, 4, 2, 0 };
    for (uint32_t count : expected)
        EXPECT_EQ(handler->ReadBody(buffer, 1, 4), count);
    EXPECT_FLOAT_EQ(handler->GetProgress(), 1.0f);
    handler->Rewind();
    EXPECT_EQ(handler->GetRemaining(), 10u);

    // The size goes in as the number of bytes wanted and comes back as the number available.
    size_t size = 3;
    const uint8_t* peeked = handler->PeekBody(&size);
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(peeked, "012", 3), 0);
    EXPECT_EQ(handler->GetPosition(), 0u);
    handler->AdvanceBody(8);
    // After advancing by 8, only 2 of the 10 bytes are left, so a request for 100 is cut to 2.
    size = 100;
    peeked = handler->PeekBody(&size);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(std::memcmp(peeked, "89", 2), 0);
    handler->AdvanceBody(2);
    size = 100;
    EXPECT_EQ(handler->PeekBody(&size), nullptr);
    EXPECT_EQ(size, 0u);
    handler->Release();

    UploadHandlerRaw* empty = CreateUploadHandlerRaw(nullptr, nullptr, 0);
    // A handler with no body answers with this value and not with the 0 that ends a body already
    // read.
    EXPECT_EQ(empty->ReadBody(buffer, 1, 4), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(empty->GetProgress(), 1.0f);
    EXPECT_EQ(empty->GetBodyData(), nullptr);
    empty->Release();
}
}
