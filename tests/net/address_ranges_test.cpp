/*
 * Checks that a comma-separated list of addresses and prefixes, IPv4 and IPv6 mixed, is parsed
 * into ranges that answer whether an address is held, and that a list with an unreadable entry
 * gives no ranges.
 */
#include "net/address_ranges.h"

#include <gtest/gtest.h>

namespace {

using net::AddressRanges;

TEST(AddressRanges, HoldTheAddressesAndPrefixesWritten) {
    const auto ranges = AddressRanges::parse(" 127.0.0.1, 10.1.0.0/16 ,::1, fd00::/8, 192.168.7.9/31");
    ASSERT_TRUE(ranges);
    const struct {
        const char* address;
        bool held;
    } cases[] = {
        {"127.0.0.1", true},   {"127.0.0.2", false},    {"10.1.255.3", true},       {"10.2.0.1", false},
        {"::1", true},         {"::2", false},          {"fd12:3456::1", true},     {"fe80::1", false},
        {"192.168.7.8", true}, {"192.168.7.10", false}, {"::ffff:127.0.0.1", true}, {"not an address", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ranges->contains(std::string_view(c.address)), c.held) << c.address;
    }
    EXPECT_TRUE(AddressRanges::parse("")->empty());
    EXPECT_FALSE(AddressRanges::parse("")->contains(std::string_view("127.0.0.1")));
}

TEST(AddressRanges, RefuseAnEntryThatDoesNotRead) {
    for (const char* text :
         {"front.example", "10.0.0.0/33", "::/129", "10.0.0.1/", "10.0.0.1/8x", "1.2.3.4,,x"}) {
        // Must come back filled, so that the caller can name the entry that was refused.
        std::string bad;
        EXPECT_FALSE(AddressRanges::parse(text, &bad)) << text;
        EXPECT_FALSE(bad.empty()) << text;
    }
}

} // namespace
