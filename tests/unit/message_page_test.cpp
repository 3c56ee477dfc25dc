#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>

#include "runtime/web/engine/page_safety/message_page.h"

namespace {

using rt::LoadFailure;

const rt::PageLook kLook{{212, 208, 200}, "WenQuanYi Zen Hei,sans-serif", 12};

// The error domains and codes the engine reports for a failed load, as GLib
// and GIO define them, and the kind of failure a person is told of.
TEST(LoadFailureKinds, FollowTheEnginesErrors) {
    struct Case {
        GQuark domain;
        int code;
        bool through_proxy;
        LoadFailure kind;
    };
    const Case cases[] = {
        {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, false, LoadFailure::host_not_found},
        {G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, true, LoadFailure::host_not_found},
        {G_IO_ERROR, G_IO_ERROR_HOST_NOT_FOUND, false, LoadFailure::host_not_found},
        {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, false, LoadFailure::cannot_connect},
        {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, true, LoadFailure::proxy_refused},
        {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, true, LoadFailure::cannot_connect},
        {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, false, LoadFailure::cannot_connect},
        {G_IO_ERROR, G_IO_ERROR_PROXY_FAILED, true, LoadFailure::proxy_refused},
        {G_IO_ERROR, G_IO_ERROR_PROXY_NOT_ALLOWED, true, LoadFailure::proxy_refused},
        {G_IO_ERROR, G_IO_ERROR_PROXY_NEED_AUTH, true, LoadFailure::proxy_refused},
        {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, false, LoadFailure::no_answer},
        {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, false, LoadFailure::untrusted_certificate},
        {G_TLS_ERROR, G_TLS_ERROR_NOT_TLS, false, LoadFailure::cannot_connect},
        {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, false, LoadFailure::other},
        {g_quark_from_static_string("WebKitPolicyError"), 101, false, LoadFailure::other},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(rt::classify_load_failure(each.domain, each.code, each.through_proxy), each.kind)
            << g_quark_to_string(each.domain) << " " << each.code << " proxy "
            << each.through_proxy;
    }
    // Only a refused connection needs to know about the proxy.
    EXPECT_TRUE(rt::depends_on_proxy(G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED));
    EXPECT_FALSE(rt::depends_on_proxy(G_IO_ERROR, G_IO_ERROR_TIMED_OUT));
    EXPECT_FALSE(rt::depends_on_proxy(G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND));
}

// Each kind has its own words; every page names the site, says what to do,
// and is drawn in the window's face colour and font.
TEST(LoadFailurePage, SaysWhatWhereAndWhatToDo) {
    struct Case {
        LoadFailure kind;
        const char* what;
    };
    const Case cases[] = {
        {LoadFailure::host_not_found, "找不到网站的服务器"},
        {LoadFailure::cannot_connect, "无法连接到网站的服务器"},
        {LoadFailure::proxy_refused, "代理服务器拒绝了连接"},
        {LoadFailure::no_answer, "长时间没有回应"},
        {LoadFailure::untrusted_certificate, "安全证书不受信任"},
        {LoadFailure::other, "网页没能打开"},
    };
    for (const Case& each : cases) {
        std::string page = rt::load_failure_page(each.kind, "http://so.example/so.asp?k=x", kLook);
        EXPECT_NE(page.find(each.what), std::string::npos) << page;
        for (const Case& other : cases) {
            if (other.kind != each.kind) {
                EXPECT_EQ(page.find(other.what), std::string::npos) << page;
            }
        }
        EXPECT_NE(page.find(">so.example<"), std::string::npos) << page;
        EXPECT_NE(page.find("然后再次点击“搜索”"), std::string::npos) << page;
        EXPECT_NE(page.find("background:#d4d0c8"), std::string::npos) << page;
        EXPECT_NE(page.find("font:12px \"WenQuanYi Zen Hei\",sans-serif"), std::string::npos)
            << page;
    }
}

TEST(LoadFailurePage, ShowsTheSiteAsTextOnly) {
    struct Case {
        const char* address;
        const char* shown;
    };
    const Case cases[] = {
        {"http://so.example:8080/so.asp", ">so.example:8080<"},
        {"https://[::1]:8443/", ">[::1]:8443<"},
        {"http://%3Cb%3Eloud%3C%2Fb%3E/", ">&lt;b&gt;loud&lt;/b&gt;<"},
        {"thunder://<script>alert(1)</script>", ">&lt;script&gt;alert(1)&lt;<"},
        {"about:<b>no host</b>", ">about:&lt;b&gt;no host&lt;/b&gt;<"},
    };
    for (const Case& each : cases) {
        std::string page = rt::load_failure_page(LoadFailure::other, each.address, kLook);
        EXPECT_NE(page.find(each.shown), std::string::npos) << page;
        EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
        EXPECT_EQ(page.find("<b>"), std::string::npos) << page;
    }
}

// The page for a stopped web process looks like the failure pages.
TEST(StoppedPage, SharesTheLook) {
    std::string page = rt::stopped_page(kLook);
    EXPECT_NE(page.find("网页已停止运行"), std::string::npos) << page;
    EXPECT_NE(page.find("请再次点击“搜索”"), std::string::npos) << page;
    EXPECT_NE(page.find("background:#d4d0c8"), std::string::npos) << page;
}

// The pages for a page the program ended each say why, and look like the
// stopped page, distinct from it and from each other.
TEST(EndedPages, SayWhyInTheSameLook) {
    struct Case {
        std::string page;
        const char* why;
    };
    const Case cases[] = {
        {rt::not_responding_page(kLook), "网页长时间没有响应"},
        {rt::memory_ceiling_page(kLook), "网页占用的内存过多"},
    };
    for (const Case& each : cases) {
        EXPECT_NE(each.page.find(each.why), std::string::npos) << each.page;
        EXPECT_NE(each.page.find("请再次点击“搜索”"), std::string::npos) << each.page;
        EXPECT_NE(each.page.find("background:#d4d0c8"), std::string::npos) << each.page;
        EXPECT_EQ(each.page.find("网页已停止运行"), std::string::npos) << each.page;
    }
    EXPECT_NE(cases[0].page, cases[1].page);
}

}  // namespace
