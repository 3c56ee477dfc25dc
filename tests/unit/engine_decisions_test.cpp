// The engine module's decisions that need no engine: when a page is taken
// for hung, when the memory ceiling looks again, who asked for a download,
// whether a download wrote the whole file.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "runtime/web/engine/downloads/navigation_record.h"
#include "runtime/web/engine/downloads/whole_file.h"
#include "runtime/web/engine/page_safety/hang_bound.h"
#include "runtime/web/engine/page_safety/memory_look.h"

namespace {

using namespace std::chrono_literals;
using Duration = std::chrono::steady_clock::duration;

TEST(HangBound, GrowsWithTheLoadAndTheSlowestAnswerUpToFiveSeconds) {
    struct Case {
        const char* what;
        std::vector<Duration> recent_waits;
        double load_per_processor;
        Duration bound;
    };
    const Case cases[] = {
        {"a quiet machine, a fresh process", {}, 0.0, 400ms},
        {"a load below one counts as one", {}, 0.5, 400ms},
        {"a load of 2.5 per processor", {}, 2.5, 1000ms},
        {"quick answers leave the load's bound", {10ms, 50ms, 20ms}, 1.0, 400ms},
        {"three times the slowest recent answer", {100ms, 300ms, 200ms}, 1.0, 900ms},
        {"the longer of the two", {200ms}, 2.0, 800ms},
        {"the load's bound stops at 5 s", {}, 30.0, 5s},
        {"a slow process's bound stops at 5 s", {3s}, 1.0, 5s},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(rt::hang_bound(each.recent_waits, each.load_per_processor), each.bound)
            << each.what;
    }
}

TEST(MemoryLook, ComesSoonerCloserToTheCeiling) {
    struct Case {
        long largest_mib;
        std::chrono::milliseconds next;
    };
    const Case cases[] = {
        {0, 500ms},       // a full ceiling's room: half a second at the fastest growth
        {-4096, 1000ms},  // (nothing found) never later than a second
        {512, 250ms},     // half the room, half the time
        {1000, 50ms},     // 24 MiB of room: 11 ms, but no sooner than 50 ms
        {1024, 50ms},     // at the ceiling
        {rt::kMemoryCeilingMiB + 500, 50ms},  // past it (a process being stopped)
    };
    for (const Case& each : cases) {
        EXPECT_EQ(rt::next_memory_look(each.largest_mib), each.next) << each.largest_mib;
    }
}

// Each case notes navigations in order, then asks about one address.
TEST(NavigationRecord, TheLatestNavigationToAnAddressSaysWhoAskedForIt) {
    struct Navigation {
        std::string address;
        bool by_person;
    };
    struct Case {
        const char* what;
        std::vector<Navigation> noted;
        std::string asked;
        bool by_person;
    };
    const Case cases[] = {
        {"the person's click", {{"http://a/f.zip", true}}, "http://a/f.zip", true},
        {"the page's script", {{"http://a/f.zip", false}}, "http://a/f.zip", false},
        {"never navigated to", {{"http://a/f.zip", true}}, "http://a/g.zip", false},
        {"the page's later navigation wins",
         {{"http://a/f.zip", true}, {"http://a/f.zip", false}},
         "http://a/f.zip",
         false},
        {"the person's later click wins",
         {{"http://a/f.zip", false}, {"http://a/f.zip", true}},
         "http://a/f.zip",
         true},
        {"a fragment is the same address", {{"http://a/f.zip#x", true}}, "http://a/f.zip#y", true},
        {"a query is not", {{"http://a/f.zip?1", true}}, "http://a/f.zip?2", false},
    };
    for (const Case& each : cases) {
        rt::NavigationRecord record;
        for (const Navigation& navigation : each.noted) {
            record.note(navigation.address, navigation.by_person);
        }
        EXPECT_EQ(record.take_person_request(each.asked), each.by_person) << each.what;
    }
}

TEST(NavigationRecord, OneClickOneDownload) {
    rt::NavigationRecord record;
    record.note("http://a/f.zip", true);
    EXPECT_TRUE(record.take_person_request("http://a/f.zip"));
    EXPECT_FALSE(record.take_person_request("http://a/f.zip"));
}

// The person's click is kept while the page starts 31 navigations after it,
// and forgotten at the 32nd.
TEST(NavigationRecord, KeepsTheLastThirtyTwo) {
    for (std::size_t after :
         {rt::NavigationRecord::kRemembered - 1, rt::NavigationRecord::kRemembered}) {
        rt::NavigationRecord record;
        record.note("http://a/f.zip", true);
        for (std::size_t i = 0; i < after; ++i) {
            record.note("http://ads/" + std::to_string(i), false);
        }
        EXPECT_EQ(record.take_person_request("http://a/f.zip"),
                  after < rt::NavigationRecord::kRemembered)
            << after;
    }
}

TEST(WholeFile, TheAnnouncedLengthOfAPlainAnswerIsWhatWasWritten) {
    struct Case {
        const char* what;
        std::uint64_t written;
        std::uint64_t announced;
        const char* encoding;
        bool whole;
    };
    const Case cases[] = {
        {"as announced", 1000, 1000, nullptr, true},
        {"cut short", 999, 1000, nullptr, false},
        {"longer than announced", 1001, 1000, nullptr, false},
        {"nothing announced", 5, 0, nullptr, true},
        {"identity is plain", 999, 1000, "identity", false},
        {"in any case", 999, 1000, "IDENTITY", false},
        {"compressed: the lengths differ anyway", 5000, 1000, "gzip", true},
        {"an empty encoding is not identity", 999, 1000, "", true},
        {"nothing written, a length announced", 0, 1000, nullptr, false},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(rt::is_whole_file(each.written, each.announced, each.encoding), each.whole)
            << each.what;
    }
}

}  // namespace
