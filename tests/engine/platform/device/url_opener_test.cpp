/*
 * Feeds addresses to a World's URL opener whose backend is replaced by a lambda, so no browser
 * starts. The tests check the returned flag, what reached the backend and what was logged.
 */
#include "engine/platform/url_opener.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

TEST(UrlOpener, HandsOnOnlyWebAddresses) {
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.com/privacy", true},
        {"HTTP://example.com", true},
        {"http://example.com:8080/a?b=c#d", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=x", false},
        {"ftp://example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nrm", false},
        {" https://example.com", false},
        {"example.com", false},
    };
    for (const Case& c : cases) {
        engine::World world;
        std::vector<std::string> handed;
        engine::urlOpener(world).setBackend([&](const std::string& url) {
            handed.push_back(url);
            return true;
        });
        engine::LogCapture log;
        EXPECT_EQ(engine::urlOpener(world).open(c.url), c.opened) << c.url;
        // A refused address must not reach the backend at all; the returned flag alone would not
        // show that.
        EXPECT_EQ(handed.size(), c.opened ? 1u : 0u) << c.url;
        EXPECT_EQ(log.countContaining("not opened"), c.opened ? 0 : 1) << c.url;
    }
}

TEST(UrlOpener, ReportsASystemThatCouldNotOpen) {
    engine::World world;
    // The address is valid here, so the false result can come only from the backend.
    engine::urlOpener(world).setBackend([](const std::string&) { return false; });
    engine::LogCapture log;
    EXPECT_FALSE(engine::urlOpener(world).open("https://example.com"));
    EXPECT_EQ(log.countContaining("could not open https://example.com"), 1);
}

}  // namespace
