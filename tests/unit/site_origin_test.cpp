#include <gtest/gtest.h>

#include <string>

#include "runtime/web/site_origin.h"

namespace {

// The site the web view connects to ahead of its first page: only ever an
// http or https host, never a path or query, and nothing for anything else.
TEST(SiteOrigin, IsSchemeHostAndPortOrNothing) {
    struct Case {
        const char* address;
        const char* origin;
    };
    const Case cases[] = {
        {"http://so.example/so.asp?k=", "http://so.example"},
        {"https://so.example:8443/a/b?c=d#e", "https://so.example:8443"},
        {"http://user:secret@so.example/", "http://so.example"},
        {"HTTP://so.example/", "http://so.example"},
        {"ftp://so.example/", ""},
        {"file:///etc/passwd", ""},
        {"http://", ""},
        {"so.example/so.asp", ""},
        {"", ""},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(rt::site_origin(each.address), each.origin) << each.address;
    }
}

}  // namespace
