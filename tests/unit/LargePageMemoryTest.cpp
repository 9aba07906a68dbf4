#include "LargePageMemory.h"
#include "Pointry.h"
#include "PointryRecords.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_ASAN 1
#endif
#endif
#ifdef TEST_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#include <sys/mman.h>
#endif

TEST(LargePageMemory, BlocksServeAScopeAndGoBackWhenAllIsFreed)
{
    ASSERT_EQ(LargePageMemory::HeldBytes(), 0u);
    // Outside a scope: the ordinary heap.
    void* plain = LargePageMemory::Allocate(100);
    EXPECT_EQ(LargePageMemory::HeldBytes(), 0u);

    std::vector<std::pair<unsigned char*, size_t>> pieces;
    {
        LargePageMemory::Scope scope;
        // Small pieces fill shared blocks, a large one gets its own; every
        // piece is aligned as the heap's and does not overlap the others.
        for (size_t size : {size_t(1), size_t(15), size_t(32768), size_t(40) << 20, size_t(0),
                            size_t(7) << 20, size_t(32768)}) {
            for (int i = 0; i < 300; ++i) {
                auto* p = static_cast<unsigned char*>(LargePageMemory::Allocate(size));
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
                std::memset(p, static_cast<int>(pieces.size() & 0xff), size);
                pieces.emplace_back(p, size);
                if (size >= (size_t(7) << 20))
                    break;
            }
        }
        EXPECT_GT(LargePageMemory::HeldBytes(), size_t(40) << 20);
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        const auto [p, size] = pieces[i];
        if (size == 0)
            continue;
        for (size_t at : {size_t(0), size / 2, size - 1}) {
            EXPECT_EQ(p[at], static_cast<unsigned char>(i & 0xff)) << i;
        }
    }
    // Given back in another order than taken; the heap's piece too.
    for (size_t i = 0; i < pieces.size(); i += 2)
        LargePageMemory::Deallocate(pieces[i].first);
    EXPECT_GT(LargePageMemory::HeldBytes(), 0u);
    for (size_t i = 1; i < pieces.size(); i += 2)
        LargePageMemory::Deallocate(pieces[i].first);
    LargePageMemory::Deallocate(plain);
    LargePageMemory::Deallocate(nullptr);
    EXPECT_EQ(LargePageMemory::HeldBytes(), 0u);
}

// Each block is handed out once: many pieces the size of the parser's pages,
// over several blocks, keep their contents while records are taken from the
// pools, and until everything goes back.
TEST(LargePageMemory, ManyBlocksKeepTheirPiecesBesideTheRecordsAndGoBack)
{
    ASSERT_EQ(LargePageMemory::HeldBytes(), 0u);
    const size_t poolsBefore = LargePageMemory::PooledBytes();
    constexpr size_t Piece = 32768;
    std::vector<uint32_t*> pieces;
    std::vector<void*> records;
    {
        LargePageMemory::Scope scope;
        // About five blocks' worth, written as soon as taken.
        for (size_t i = 0; i < (size_t(160) << 20) / Piece; ++i) {
            auto* p = static_cast<uint32_t*>(LargePageMemory::Allocate(Piece));
            ASSERT_NE(p, nullptr);
            std::fill(p, p + Piece / sizeof(uint32_t), static_cast<uint32_t>(i * 2654435761u));
            pieces.push_back(p);
        }
        for (int i = 0; i < 100000; ++i) {
            auto* r = static_cast<uint64_t*>(LargePageMemory::PoolAllocate(48));
            r[0] = r[5] = static_cast<uint64_t>(i);
            records.push_back(r);
        }
        for (size_t i = 0; i < pieces.size(); ++i) {
            const uint32_t expected = static_cast<uint32_t>(i * 2654435761u);
            const uint32_t* p = pieces[i];
            ASSERT_TRUE(std::all_of(p, p + Piece / sizeof(uint32_t),
                                    [&](uint32_t v) { return v == expected; }))
                << "piece " << i;
        }
        for (size_t i = 0; i < records.size(); ++i) {
            const auto* r = static_cast<const uint64_t*>(records[i]);
            ASSERT_TRUE(r[0] == i && r[5] == i) << "record " << i;
        }
        for (uint32_t* p : pieces)
            LargePageMemory::Deallocate(p);
    }
    EXPECT_EQ(LargePageMemory::HeldBytes(), 0u);
    for (void* r : records)
        LargePageMemory::PoolDeallocate(r, 48);
    LargePageMemory::ReleaseQuarantine();
    // The size allocates on from one slab.
    EXPECT_LE(LargePageMemory::PooledBytes(), poolsBefore + (size_t(2) << 20));
}

// Large pieces (a file's text) get mappings of their own beside the blocks
// of small pieces, and what is written to each stays.
TEST(LargePageMemory, LargePiecesGetMappingsOfTheirOwnAndKeepWhatIsWritten)
{
    ASSERT_EQ(LargePageMemory::HeldBytes(), 0u);
    constexpr size_t Text = (size_t(20) << 20) + 1;
    constexpr size_t Piece = 32768;
    constexpr size_t Pieces = (size_t(96) << 20) / Piece;
    auto fill = [](uint32_t* p, size_t bytes, uint32_t seed) {
        for (size_t i = 0; i < bytes / sizeof(uint32_t); ++i)
            p[i] = seed + static_cast<uint32_t>(i) * 2654435761u;
    };
    auto holds = [](const uint32_t* p, size_t bytes, uint32_t seed) {
        for (size_t i = 0; i < bytes / sizeof(uint32_t); ++i)
            if (p[i] != seed + static_cast<uint32_t>(i) * 2654435761u)
                return false;
        return true;
    };
    std::vector<uint32_t*> pieces;
    uint32_t* text = nullptr;
    uint32_t* second = nullptr;
    {
        LargePageMemory::Scope scope;
        text = static_cast<uint32_t*>(LargePageMemory::Allocate(Text));
        ASSERT_NE(text, nullptr);
        fill(text, Text, 1);
        for (size_t i = 0; i < Pieces + 100; ++i) {
            auto* p = static_cast<uint32_t*>(LargePageMemory::Allocate(Piece));
            ASSERT_NE(p, nullptr);
            fill(p, Piece, static_cast<uint32_t>(i) << 8);
            pieces.push_back(p);
        }
        second = static_cast<uint32_t*>(LargePageMemory::Allocate(Text));
        ASSERT_NE(second, nullptr);
        fill(second, Text, 2);
        EXPECT_GE(LargePageMemory::HeldBytes(), 2 * Text + Pieces * Piece);
    }
    EXPECT_TRUE(holds(text, Text, 1));
    EXPECT_TRUE(holds(second, Text, 2));
    for (size_t i = 0; i < pieces.size(); ++i)
        ASSERT_TRUE(holds(pieces[i], Piece, static_cast<uint32_t>(i) << 8)) << "piece " << i;
    LargePageMemory::Deallocate(text);
    LargePageMemory::Deallocate(second);
    for (uint32_t* p : pieces)
        LargePageMemory::Deallocate(p);
    EXPECT_EQ(LargePageMemory::HeldBytes(), 0u);
}

// A tree freed in the order it was read gives its memory to the records
// while it is being read: the records come from the pages of the pieces
// already freed, though the first piece (the root) stays to the end, and a
// page that still holds a piece is not handed on.
TEST(LargePageMemory, PagesOfATreeFreedInOrderServeTheRecords)
{
    ASSERT_EQ(LargePageMemory::HeldBytes(), 0u);
    constexpr size_t Piece = 32768 + 40; // pieces straddle the pages now and then
    constexpr size_t Pieces = 2000;      // about two blocks
    constexpr size_t Record = 240; // a size no other test pools
    std::vector<uint64_t*> pieces;
    std::vector<void*> records;
    {
        LargePageMemory::Scope scope;
        for (size_t i = 0; i < Pieces; ++i) {
            auto* p = static_cast<uint64_t*>(LargePageMemory::Allocate(Piece));
            ASSERT_NE(p, nullptr);
            std::fill(p, p + Piece / sizeof(uint64_t), i);
            pieces.push_back(p);
        }
        const size_t held = LargePageMemory::HeldBytes();
        // Half the tree read and freed, the root kept, and every fourth
        // piece across the boundary of two huge pages.
        std::vector<size_t> kept = {0};
        size_t across = 0;
        for (size_t i = 1; i < Pieces / 2; ++i) {
            const auto first = reinterpret_cast<std::uintptr_t>(pieces[i]) >> 21;
            const auto last = (reinterpret_cast<std::uintptr_t>(pieces[i]) + Piece - 1) >> 21;
            if (first != last && across++ % 4 == 0)
                kept.push_back(i);
            else
                LargePageMemory::Deallocate(pieces[i]);
        }
        ASSERT_GT(kept.size(), 3u);
        const auto* low = reinterpret_cast<const char*>(pieces[1]);
        const auto* high = reinterpret_cast<const char*>(pieces[Pieces / 2 - 1]) + Piece;
        for (int i = 0; i < 30000; ++i) {
            auto* r = static_cast<uint64_t*>(LargePageMemory::PoolAllocate(Record));
            std::fill(r, r + Record / 8, ~uint64_t(i));
            records.push_back(r);
        }
        size_t inFreedTree = 0;
        for (void* r : records)
            inFreedTree += static_cast<const char*>(r) >= low && static_cast<const char*>(r) < high;
        EXPECT_GT(inFreedTree, records.size() * 8 / 10);
        EXPECT_LE(LargePageMemory::HeldBytes(), held);
        for (size_t i : kept)
            EXPECT_TRUE(std::all_of(pieces[i], pieces[i] + Piece / sizeof(uint64_t),
                                    [&](uint64_t v) { return v == i; }))
                << "piece " << i;
        for (size_t i = Pieces / 2; i < Pieces; ++i)
            ASSERT_TRUE(std::all_of(pieces[i], pieces[i] + Piece / sizeof(uint64_t),
                                    [&](uint64_t v) { return v == i; }))
                << "piece " << i;
        for (size_t i = 0; i < records.size(); ++i) {
            const auto* r = static_cast<const uint64_t*>(records[i]);
            ASSERT_TRUE(r[0] == ~uint64_t(i) && r[Record / 8 - 1] == ~uint64_t(i)) << "record " << i;
        }
        // The pieces last taken freed too, then more taken: the page the
        // next piece goes to is not handed on meanwhile.
        constexpr size_t Last = 70; // more than a huge page holds
        for (size_t i = Pieces - Last; i < Pieces; ++i)
            LargePageMemory::Deallocate(pieces[i]);
        pieces.resize(Pieces - Last);
        std::vector<void*> more;
        for (int i = 0; i < 9000; ++i) {
            auto* r = static_cast<uint64_t*>(LargePageMemory::PoolAllocate(Record));
            std::fill(r, r + Record / 8, uint64_t(i));
            more.push_back(r);
        }
        for (size_t i = 0; i < Last; ++i) {
            auto* p = static_cast<uint64_t*>(LargePageMemory::Allocate(Piece));
            ASSERT_NE(p, nullptr);
            std::fill(p, p + Piece / sizeof(uint64_t), ~uint64_t(0));
            pieces.push_back(p);
        }
        for (size_t i = 0; i < more.size(); ++i) {
            const auto* r = static_cast<const uint64_t*>(more[i]);
            ASSERT_TRUE(r[0] == i && r[Record / 8 - 1] == i) << "record " << i;
        }
        for (void* r : more)
            LargePageMemory::PoolDeallocate(r, Record);
        for (size_t i : kept)
            LargePageMemory::Deallocate(pieces[i]);
        for (size_t i = Pieces / 2; i < Pieces; ++i)
            LargePageMemory::Deallocate(pieces[i]);
    }
    EXPECT_EQ(LargePageMemory::HeldBytes(), 0u);
    for (void* r : records)
        LargePageMemory::PoolDeallocate(r, Record);
}

// A file above the size whose tree goes into large blocks reads the same
// records as small files do, and the blocks go back with the document.
TEST(LargePageMemory, LargeGPXFileReadsWholeAndFreesItsTree)
{
    std::string gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\">\n";
    Strings expected;
    const int count = 60000;
    for (int i = 0; i < count; ++i) {
        const std::string lat = std::to_string(i % 90) + ".25";
        const std::string name = i % 3 == 0   ? "<name><![CDATA[c&" + std::to_string(i) + "]]></name>"
                                 : i % 3 == 1 ? "<name>n" + std::to_string(i) + "<x/>tail</name>"
                                              : "";
        gpx += "<wpt lat=\"" + lat + "\" lon=\"-" + lat + "\"><ele>" + std::to_string(i) +
               "</ele>" + name + "<time>2024-01-01T00:00:00Z</time><desc>padding text</desc></wpt>\n";
        const std::string label = i % 3 == 0   ? ":c&" + std::to_string(i)
                                  : i % 3 == 1 ? ":n" + std::to_string(i) + "tail"
                                               : "";
        expected.push_back("M:" + lat + ",-" + lat + "," + std::to_string(i) + label);
        expected.push_back("B");
    }
    // Two track segments and a route: the reader takes each point out of the
    // tree as it goes, and the records of later points take that memory.
    gpx += "<trk><name>t</name>";
    for (int segment = 0; segment < 2; ++segment) {
        gpx += "<trkseg>";
        for (int i = 0; i < 20000; ++i) {
            const std::string lat = std::to_string(segment * 10 + i % 7) + ".75";
            const std::string lon = std::to_string(i % 360);
            gpx +=
                "<trkpt lat=\"" + lat + "\" lon=\"" + lon + "\"><ele>7</ele><time>x</time></trkpt>";
            expected.push_back("V:" + lat + "," + lon + ",7");
        }
        gpx += "<extensions/></trkseg>";
        expected.push_back("B");
    }
    gpx += "</trk><rte>";
    for (int i = 0; i < 5000; ++i) {
        gpx += "<rtept lat=\"-1\" lon=\"" + std::to_string(i % 360) + "\"><name>r</name></rtept>";
        expected.push_back("V:-1," + std::to_string(i % 360) + ",-:r");
    }
    gpx += "</rte>";
    expected.push_back("B");
    gpx += "</gpx>\n";
    ASSERT_GT(gpx.size(), size_t(4) << 20);

    Pointry list;
    const Loaded r = LoadFileText(list, gpx, "large.gpx", false, false, &Pointry::Load);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(r.records, expected);
    EXPECT_EQ(LargePageMemory::HeldBytes(), 0u);
}

// Records move between lists, are erased in any order and are all given
// back: the values stay whole and the slabs return to the system.
TEST(LargePageMemory, PointListRecordsComeFromSlabsThatGoBack)
{
    const size_t before = LargePageMemory::PooledBytes();
    Pointry a, b;
    const int count = 60000;
    for (int i = 0; i < count; ++i)
        a.emplace_back(i, -i, i * 0.5, MapPointType::Vertex,
                       i % 2 ? wxString::Format("record %d", i) : wxString(), wxColour(1, 2, 3));
    auto middle = a.begin();
    std::advance(middle, count / 2);
    b.splice(b.end(), a, middle, a.end());
    // Every other record of b erased, then new ones taking the freed places.
    for (auto it = b.begin(); it != b.end(); ++it)
        it = b.erase(it);
    for (int j = 0; j < count / 4; ++j)
        a.emplace_back(count + j, 0, 0, MapPointType::Break, wxString(), wxColour(4, 5, 6));
    ASSERT_EQ(a.size(), size_t(count / 2 + count / 4));
    ASSERT_EQ(b.size(), size_t(count / 4));
    int i = 0;
    for (const MapPoint& p : a) {
        ASSERT_EQ(p.lat, i);
        ASSERT_EQ(p.label, i < count && i % 2 ? wxString::Format("record %d", i) : wxString());
        i = i + 1 == count / 2 ? count : i + 1;
    }
    i = count / 2 + 1;
    for (const MapPoint& p : b) {
        ASSERT_EQ(p.lon, -i);
        ASSERT_EQ(p.label, wxString::Format("record %d", i));
        i += 2;
    }
    a.Clear();
    b.Clear();
    LargePageMemory::ReleaseQuarantine();
    EXPECT_LE(LargePageMemory::PooledBytes(), std::max(before, size_t(2) << 20));
}

namespace {
// The pieces handed out, as a plain model sees them: which bytes each one
// owns and what was written there.
class PieceModel
{
public:
    struct Piece
    {
        unsigned char* p;
        size_t size;
        uint32_t id;
        size_t pooled; // the pool's object size, 0 for a block's piece
    };

    static unsigned char Byte(uint32_t id, size_t at)
    {
        return static_cast<unsigned char>(((id * 2654435761u) >> 24) ^ at ^ (at >> 8) ^ (at >> 16));
    }

    // Records a piece just handed out: it overlaps no other and is aligned.
    void Add(void* memory, size_t size, size_t pooled)
    {
        auto* p = static_cast<unsigned char*>(memory);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        const auto next = byAddress.lower_bound(p);
        if (next != byAddress.end()) {
            ASSERT_LE(p + size, next->first) << "piece " << ids << " overlaps " << next->second;
        }
        if (next != byAddress.begin()) {
            const Piece& before = pieces.at(std::prev(next)->second);
            ASSERT_LE(before.p + before.size, p) << "piece " << ids << " overlaps " << before.id;
        }
#ifdef TEST_ASAN
        ASSERT_EQ(__asan_region_is_poisoned(p, size), nullptr) << "piece " << ids;
        // The byte after it, unless it ends where a huge page does.
        if (size > 0 && (reinterpret_cast<std::uintptr_t>(p) + (size + 15) / 16 * 16) % (2 << 20)) {
            ASSERT_TRUE(__asan_address_is_poisoned(p + size)) << "piece " << ids;
        }
#endif
        const uint32_t id = ids++;
        for (size_t at = 0; at < size; ++at)
            p[at] = Byte(id, at);
        byAddress[p] = id;
        pieces[id] = Piece{p, size, id, pooled};
        order.push_back(id);
    }

    bool Holds(const Piece& piece) const
    {
        for (size_t at = 0; at < piece.size; ++at)
            if (piece.p[at] != Byte(piece.id, at))
                return false;
        return true;
    }

    // Takes a random live piece out of the model, checked; false when none.
    bool Take(std::mt19937& random, bool pooled, Piece& taken)
    {
        std::vector<uint32_t>& list = order;
        for (int tries = 0; tries < 8 && !list.empty(); ++tries) {
            const size_t at = random() % list.size();
            const Piece piece = pieces.at(list[at]);
            if ((piece.pooled > 0) != pooled)
                continue;
            list[at] = list.back();
            list.pop_back();
            EXPECT_TRUE(Holds(piece)) << "piece " << piece.id;
            byAddress.erase(piece.p);
            pieces.erase(piece.id);
            taken = piece;
            return true;
        }
        return false;
    }

    void CheckAll() const
    {
        for (const auto& entry : pieces)
            ASSERT_TRUE(Holds(entry.second)) << "piece " << entry.first;
    }

    size_t Count() const { return pieces.size(); }
    std::vector<Piece> All() const
    {
        std::vector<Piece> all;
        for (const auto& entry : pieces)
            all.push_back(entry.second);
        return all;
    }
    void Clear()
    {
        pieces.clear();
        byAddress.clear();
        order.clear();
    }

private:
    std::map<uint32_t, Piece> pieces;
    std::map<unsigned char*, uint32_t> byAddress;
    std::vector<uint32_t> order;
    uint32_t ids = 0;
};

void Free(const PieceModel::Piece& piece)
{
    if (piece.pooled > 0)
        LargePageMemory::PoolDeallocate(piece.p, piece.pooled);
    else
        LargePageMemory::Deallocate(piece.p);
#ifdef TEST_ASAN
    // Poisoned, unless its page went back to the system.
    void* const page = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(piece.p) & ~std::uintptr_t(4095));
    if (piece.size > 0 && msync(page, 4096, MS_ASYNC) == 0) {
        EXPECT_TRUE(__asan_address_is_poisoned(piece.p)) << "freed piece " << piece.id;
    }
#endif
}
} // namespace

// Random sequences of allocations and frees from the pools and the blocks,
// in and out of scopes: every piece keeps the bytes written to it until it
// is freed, no two live pieces share a byte, and all the memory goes back at
// the end.
TEST(LargePageMemory, RandomUseKeepsEveryPieceWhole)
{
    ASSERT_EQ(LargePageMemory::HeldBytes(), 0u);
    // (Not 240, which another test needs unused.)
    const size_t poolSizes[] = {1, 8, 16, 24, 40, 56, 100, 200, 256};
    const size_t blockSizes[] = {1, 8, 15, 40, 100, 1000, 4096, 32768, 32808, 70000};
    // Each size has the slab it allocates from before the start.
    for (size_t size : poolSizes)
        LargePageMemory::PoolDeallocate(LargePageMemory::PoolAllocate(size), size);
    const size_t pooledBefore = LargePageMemory::PooledBytes();

    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        PieceModel model;
        std::vector<std::unique_ptr<LargePageMemory::Scope>> scopes;
        size_t large = 0;
        for (int step = 0; step < 12000; ++step) {
            const unsigned what = random() % 96;
            PieceModel::Piece taken{};
            if (what < 28) {
                const size_t size = poolSizes[random() % std::size(poolSizes)];
                model.Add(LargePageMemory::PoolAllocate(size), size, size);
            } else if (what < 48) {
                if (model.Take(random, true, taken))
                    Free(taken);
            } else if (what < 70) {
                size_t size = blockSizes[random() % std::size(blockSizes)];
                if (large == 0 && random() % 128 == 0) {
                    size = (size_t(9) << 20) + random() % 2000000; // gets a mapping of its own
                    ++large;
                }
                model.Add(LargePageMemory::Allocate(size), size, 0);
            } else if (what < 88) {
                if (model.Take(random, false, taken)) {
                    large -= taken.size >= (size_t(8) << 20);
                    Free(taken);
                }
            } else if (what < 91) {
                if (scopes.size() < 2)
                    scopes.push_back(std::make_unique<LargePageMemory::Scope>());
            } else if (what < 94) {
                if (!scopes.empty())
                    scopes.erase(scopes.begin() + static_cast<long>(random() % scopes.size()));
            } else if (random() % 8 == 0) {
                model.CheckAll();
            }
            if (HasFatalFailure())
                return;
            // Freed objects go back now and then, to be used again.
            if (step % 1000 == 999)
                LargePageMemory::ReleaseQuarantine();
        }
        model.CheckAll();
        // Half the pieces freed after the scopes have ended.
        std::vector<PieceModel::Piece> all = model.All();
        std::shuffle(all.begin(), all.end(), random);
        for (size_t i = 0; i < all.size() / 2; ++i)
            Free(all[i]);
        scopes.clear();
        for (size_t i = all.size() / 2; i < all.size(); ++i) {
            EXPECT_TRUE(model.Holds(all[i])) << "piece " << all[i].id;
            Free(all[i]);
        }
        model.Clear();
        LargePageMemory::ReleaseQuarantine();
        EXPECT_EQ(LargePageMemory::HeldBytes(), 0u);
        EXPECT_EQ(LargePageMemory::PooledBytes(), pooledBefore);
    }
}

// A fault planted on the pools' or the blocks' memory is reported by the
// sanitizer as it is on the heap (each in a child process).
TEST(LargePageMemory, PlantedFaultsAreReportedBySanitizer)
{
#ifndef TEST_ASAN
    GTEST_SKIP() << "needs AddressSanitizer";
#else
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    struct Fault
    {
        const char* name;
        void (*plant)();
    };
    const Fault faults[] = {
        {"record read after it was erased",
         [] {
             Pointry list;
             list.emplace_back(1, 2, 3, MapPointType::Vertex, wxString(), wxColour(1, 2, 3));
             const MapPoint* record = &list.front();
             list.pop_front();
             const volatile double lat = record->lat;
             (void)lat;
         }},
        {"record read after it was erased and a new one made",
         [] {
             Pointry list;
             list.emplace_back(1, 2, 3, MapPointType::Vertex, wxString(), wxColour(1, 2, 3));
             const MapPoint* record = &list.front();
             list.pop_front();
             list.emplace_back(4, 5, 6, MapPointType::Vertex, wxString(), wxColour(4, 5, 6));
             const volatile double lat = record->lat;
             (void)lat;
         }},
        {"piece of a block read after its huge page went to the records",
         [] {
             LargePageMemory::Scope scope;
             // 1024 bytes a piece with its header: 2048 fill the first page.
             std::vector<char*> pieces;
             for (int i = 0; i < 2100; ++i)
                 pieces.push_back(static_cast<char*>(LargePageMemory::Allocate(1000)));
             const volatile char* stale = pieces[1000] + 8;
             for (int i = 0; i < 2048; ++i)
                 LargePageMemory::Deallocate(pieces[i]);
             // Records until one lies where the piece was (a slab's worth).
             for (int i = 0; i < 12000; ++i) {
                 const auto* r = static_cast<const volatile char*>(LargePageMemory::PoolAllocate(200));
                 if (r <= stale && stale < r + 200)
                     break;
             }
             const char freed = *stale;
             (void)freed;
         }},
        {"read past a pooled object",
         [] {
             auto* p = static_cast<volatile uint64_t*>(LargePageMemory::PoolAllocate(48));
             void* next = LargePageMemory::PoolAllocate(48);
             const uint64_t past = p[6];
             (void)past;
             (void)next;
         }},
        {"read 8 bytes past a 40-byte piece of a block",
         [] {
             LargePageMemory::Scope scope;
             auto* p = static_cast<volatile uint64_t*>(LargePageMemory::Allocate(40));
             const uint64_t past = p[5];
             (void)past;
         }},
        {"piece of a block read after it was freed",
         [] {
             LargePageMemory::Scope scope;
             auto* p = static_cast<volatile uint64_t*>(LargePageMemory::Allocate(100));
             void* next = LargePageMemory::Allocate(100); // keeps the page
             p[3] = 1;
             LargePageMemory::Deallocate(const_cast<uint64_t*>(p));
             (void)next;
             const uint64_t freed = p[3];
             (void)freed;
         }},
    };
    for (const Fault& fault : faults) {
        EXPECT_DEATH(fault.plant(), "AddressSanitizer: (heap-use-after-free|use-after-poison)")
            << fault.name;
    }
#endif
}

#ifdef TEST_ASAN
namespace {
// Heap memory that a pooled record and a block's piece alone point to; the
// pointers to them are dropped.
__attribute__((noinline)) void HideHeapMemoryInThePools()
{
    auto** record = static_cast<void**>(LargePageMemory::PoolAllocate(48));
    record[2] = std::malloc(1000);
    auto** piece = static_cast<void**>(LargePageMemory::Allocate(100));
    piece[3] = std::malloc(2000);
}

__attribute__((noinline)) void LoseHeapMemory()
{
    char* lost = static_cast<char*>(std::malloc(3000));
    lost[0] = 1;
    asm volatile("" : : "r"(lost) : "memory");
}
} // namespace
#endif

// LeakSanitizer sees into the pools and blocks: heap memory they point to is
// no leak, memory nothing points to is one (in a child with leak checks on).
TEST(LargePageMemory, LeakSanitizerScansThePools)
{
#ifndef TEST_ASAN
    GTEST_SKIP() << "needs AddressSanitizer";
#else
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string saved = options ? options : "";
    setenv("ASAN_OPTIONS", (saved + ":detect_leaks=1").c_str(), 1);
    EXPECT_EXIT(
        {
            LargePageMemory::Scope scope;
            HideHeapMemoryInThePools();
            std::_Exit(__lsan_do_recoverable_leak_check() ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    // The check itself runs: a block nothing points to is reported.
    EXPECT_EXIT(
        {
            LoseHeapMemory();
            std::_Exit(__lsan_do_recoverable_leak_check() ? 3 : 0);
        },
        ::testing::ExitedWithCode(3), "LeakSanitizer");
    setenv("ASAN_OPTIONS", saved.c_str(), 1);
#endif
}
