#pragma once
// The text of a long run of records, formatted in chunks on helper threads
// and handed on chunk by chunk in the records' order. Only a few chunks are
// formatted ahead of the one handed on, so the memory held stays small
// however long the run.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace OrderedChunks {

constexpr size_t ChunkRecords = 8192;

// Threads formatting besides the caller's: none on a single core.
inline unsigned HelperThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? std::min(cores - 1, 4u) : 0u;
}

// Records from first while inRun(it); format(text, record) appends one
// record's text, write(text) takes the text of consecutive records (at
// least a chunk's, except at the end). An exception of either is passed on
// once the helpers have stopped.
template <class It, class InRun, class Format, class Write>
void FormatInOrder(It first, InRun inRun, Format format, Write write,
                   unsigned helpers = HelperThreads())
{
    std::vector<It> starts;
    std::vector<size_t> counts;
    for (It it = first; inRun(it);) {
        starts.push_back(it);
        size_t count = 0;
        for (; count < ChunkRecords && inRun(it); ++it)
            ++count;
        counts.push_back(count);
    }
    const size_t chunks = starts.size();
    auto formatChunk = [&](size_t i, std::string& text) {
        It it = starts[i];
        for (size_t k = 0; k < counts[i]; ++k, ++it)
            format(text, *it);
    };
    auto inOneThread = [&] {
        std::string text;
        for (size_t i = 0; i < chunks; ++i) {
            text.clear();
            formatChunk(i, text);
            write(text);
        }
    };
    if (chunks < 2 || helpers == 0) {
        inOneThread();
        return;
    }

    struct Slot
    {
        std::string text;
        bool done = false;
        std::exception_ptr error;
    };
    std::vector<Slot> slots(chunks);
    std::mutex mutex;
    std::condition_variable changed;
    size_t nextToFormat = 0;
    size_t written = 0;
    const size_t window = 2 * size_t(helpers);
    bool failed = false; // no further chunks are begun
    std::exception_ptr error;

    auto helper = [&] {
        for (;;) {
            size_t i = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] {
                    return failed || nextToFormat >= chunks || nextToFormat < written + window;
                });
                if (failed || nextToFormat >= chunks)
                    return;
                i = nextToFormat++;
            }
            // Chunks are begun in order: those before a failed one are
            // finished and written first.
            std::string text;
            std::exception_ptr failure;
            try {
                formatChunk(i, text);
            } catch (...) {
                failure = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                slots[i].text = std::move(text);
                slots[i].error = failure;
                slots[i].done = true;
                if (failure)
                    failed = true;
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (unsigned t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back(helper);
        } catch (const std::system_error&) {
            break; // the system has no thread to spare: go on with fewer
        }
    }
    if (threads.empty()) {
        inOneThread();
        return;
    }

    for (size_t i = 0; i < chunks; ++i) {
        std::string text;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return slots[i].done; });
            if (slots[i].error) {
                error = slots[i].error;
                break;
            }
            text = std::move(slots[i].text);
        }
        try {
            write(text);
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex);
            error = std::current_exception();
            failed = true;
            break;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            written = i + 1;
        }
        changed.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        failed = true;
    }
    changed.notify_all();
    for (std::thread& thread : threads)
        thread.join();
    if (error)
        std::rethrow_exception(error);
}

} // namespace OrderedChunks
