#include "OrderedChunks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <list>
#include <stdexcept>
#include <string>
#include <thread>

namespace {
using Records = std::list<int>;

Records Numbers(size_t count)
{
    Records records;
    for (size_t i = 0; i < count; ++i)
        records.push_back(static_cast<int>(i * 7919 % 100003));
    return records;
}

void AppendRecord(std::string& text, int record)
{
    text += std::to_string(record);
    text += '\n';
}

// The run ends at the record -1 or at the end of the list.
auto RunOf(const Records& records)
{
    return [&records](Records::const_iterator it) { return it != records.end() && *it != -1; };
}
} // namespace

// Whatever the length and the number of helpers, the text handed on is the
// text formatted in one go, in order, and no more than a few chunks are
// formatted ahead of the one being written.
TEST(OrderedChunks, TextIsHandedOnInOrderWithFewChunksAhead)
{
    constexpr size_t Chunk = OrderedChunks::ChunkRecords;
    struct Case
    {
        size_t records;
        unsigned helpers;
    };
    const Case cases[] = {{0, 4},         {1, 4},          {Chunk, 4},     {Chunk + 1, 4},
                          {10 * Chunk + 7, 4}, {10 * Chunk + 7, 1}, {5 * Chunk, 0}, {3 * Chunk, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.records << " records, " << c.helpers << " helpers");
        Records records = Numbers(c.records);
        // What follows the run is not part of it.
        records.push_back(-1);
        records.push_back(42);
        std::string expected;
        for (auto it = records.begin(); *it != -1; ++it)
            AppendRecord(expected, *it);

        std::atomic<size_t> formatted{0};
        size_t written = 0;
        size_t mostAhead = 0;
        size_t writes = 0;
        std::string text;
        OrderedChunks::FormatInOrder(
            records.cbegin(), RunOf(records),
            [&](std::string& out, int record) {
                ++formatted;
                AppendRecord(out, record);
            },
            [&](const std::string& piece) {
                // A slow writer: the helpers must wait for it.
                if (c.helpers > 0 && writes < 6)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                text += piece;
                ++writes;
                written += static_cast<size_t>(std::count(piece.begin(), piece.end(), '\n'));
                mostAhead = std::max(mostAhead, formatted.load() - written);
            },
            c.helpers);
        EXPECT_EQ(text, expected);
        EXPECT_EQ(formatted.load(), c.records);
        EXPECT_EQ(writes, (c.records + Chunk - 1) / Chunk);
        EXPECT_LE(mostAhead, 2 * std::max(c.helpers, 1u) * Chunk);
    }
}

// A failure while formatting or writing stops every helper and reaches the
// caller; every chunk before the failed one is written, nothing after it.
TEST(OrderedChunks, FailuresReachTheCaller)
{
    constexpr size_t Chunk = OrderedChunks::ChunkRecords;
    const Records records = Numbers(12 * Chunk);
    for (unsigned helpers : {0u, 3u}) {
        for (bool inWrite : {false, true}) {
            SCOPED_TRACE(testing::Message() << helpers << " helpers, failing in "
                                            << (inWrite ? "write" : "format"));
            size_t writes = 0;
            size_t count = 0;
            auto format = [&](std::string& out, const int& record) {
                if (!inWrite && &record == &records.back())
                    throw std::runtime_error("format");
                AppendRecord(out, record);
            };
            auto write = [&](const std::string& piece) {
                if (inWrite && writes == 4)
                    throw std::runtime_error("write");
                ++writes;
                count += static_cast<size_t>(std::count(piece.begin(), piece.end(), '\n'));
            };
            try {
                OrderedChunks::FormatInOrder(
                    records.cbegin(), RunOf(records),
                    [&](std::string& out, const int& record) { format(out, record); }, write,
                    helpers);
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), inWrite ? "write" : "format");
            }
            EXPECT_EQ(writes, inWrite ? 4u : 11u);
            EXPECT_EQ(count, writes * Chunk);
        }
    }
}
