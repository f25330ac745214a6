/*
 * Checks that weft::ScopeCache builds one value per stored type, only on the first request, and
 * gives every later caller a pointer to that same value, including eight threads racing on first
 * use.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "weft/acl/scope.hpp"

namespace {

// The test's own type, so the cache holds an entry for it apart from the int entry added later.
struct UrlScope {
    std::vector<std::string> urls;
};

TEST(ScopeCache, DecodesEachTypeOnceAndSharesTheValue) {
    weft::ScopeCache cache;
    EXPECT_EQ(cache.size(), 0u);
    int made = 0;
    const auto first = cache.get_or_insert<UrlScope>([&] {
        ++made;
        return UrlScope{{"https://*"}};
    });
    const auto second = cache.get_or_insert<UrlScope>([&] {
        ++made;
        return UrlScope{};
    });
    // The second factory would return an empty list, so finding the one pattern below also shows
    // that its lambda never ran.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(second->urls, std::vector<std::string>{"https://*"});

    const auto other = cache.get_or_insert<int>([] { return 7; });
    EXPECT_EQ(*other, 7);
    // UrlScope and int are separate types, so each has its own entry: two in all.
    EXPECT_EQ(cache.size(), 2u);
}

TEST(ScopeCache, ConcurrentFirstUseMakesOneValue) {
    weft::ScopeCache cache;
    std::atomic<int> made = 0;
    std::vector<std::thread> threads;
    std::vector<const int*> seen(8);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back(
            [&, i] { seen[i] = cache.get_or_insert<int>([&] { return ++made; }).get(); });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(made.load(), 1);
    for (const int* p : seen) EXPECT_EQ(p, seen.front());
}

}  // namespace
