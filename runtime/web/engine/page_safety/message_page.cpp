/*
 * Builds the HTML pages the view shows in place of a page that failed to load, stopped, hung or
 * was ended for its memory. Every page goes through one template that takes the window's face
 * colour and standard GUI font. A load's GIO error is first sorted into a LoadFailure. That kind
 * then picks a row of the message table, whose text is placed around the escaped host and port of
 * the failing address.
 */
#include "runtime/web/engine/page_safety/message_page.h"

#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "runtime/style/face_colour.h"
#include "runtime/style/standard_gui_font.h"
#include "runtime/web/glib_handles.h"

namespace rt {
namespace {

struct FailureMessage {
    LoadFailure failure;
    const char* what_went_wrong;
    const char* what_to_do;
};

// Advice shared by every row except the proxy refusal, whose own advice also points to the proxy
// settings.
constexpr const char* kCheckNetwork = "请检查网络连接，然后再次点击“搜索”。";

// What the person reads for each kind of failed load.
constexpr std::array kFailureMessages{
    FailureMessage{LoadFailure::host_not_found, "找不到网站的服务器。", kCheckNetwork},
    FailureMessage{LoadFailure::cannot_connect, "无法连接到网站的服务器。", kCheckNetwork},
    FailureMessage{LoadFailure::proxy_refused, "代理服务器拒绝了连接。",
                   "请检查网络连接和代理服务器的设置，然后再次点击“搜索”。"},
    FailureMessage{LoadFailure::no_answer, "网站的服务器长时间没有回应。", kCheckNetwork},
    FailureMessage{LoadFailure::untrusted_certificate,
                   "网站的安全证书不受信任，为了您的安全，网页没有打开。", kCheckNetwork},
    FailureMessage{LoadFailure::other, "网页没能打开。", kCheckNetwork},
};

constexpr const char* kFailureTitle = "无法打开网页";
constexpr const char* kStoppedTitle = "网页已停止运行";
constexpr const char* kStoppedAdvice = "请再次点击“搜索”。";
constexpr const char* kNotRespondingTitle = "网页没有响应";
constexpr const char* kNotResponding = "网页长时间没有响应，已被停止。";
constexpr const char* kMemoryCeilingTitle = "网页占用内存过多";
constexpr const char* kMemoryCeiling = "网页占用的内存过多，为了不拖慢电脑，已被停止。";

// "A B,C,sans-serif" → "\"A B\",\"C\",sans-serif": CSS wants names with
// spaces quoted and the generic family bare.
std::string css_font_families(std::string_view families) {
    std::string css;
    while (!families.empty()) {
        std::size_t comma = families.find(',');
        std::string_view family = families.substr(0, comma);
        // Without a comma the rest is the last family, and emptying the view ends the loop.
        families = comma == std::string_view::npos ? "" : families.substr(comma + 1);
        if (!css.empty()) css += ',';
        if (family == "sans-serif" || family == "serif" || family == "monospace") {
            css += family;
        } else {
            css += '"';
            // Quotes and backslashes are dropped rather than escaped, so no family name can close
            // its quoted string early.
            std::ranges::copy_if(family, std::back_inserter(css),
                                 [](char c) { return c != '"' && c != '\\'; });
            css += '"';
        }
    }
    return css;
}

std::string css_colour(Rgb colour) {
    // Eight chars hold '#', six hex digits and the terminating NUL.
    std::array<char, 8> hex{};
    std::snprintf(hex.data(), hex.size(), "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return hex.data();
}

// The one template of the view's message pages: a heading and a few lines of
// text in the window's face colour and font. `paragraphs` is HTML.
std::string message_page(const char* title, const std::string& paragraphs, const PageLook& look) {
    // `title` goes in unescaped, in both the title element and the heading, so callers pass only
    // fixed text. The heading is 4 px above the body size, e.g. 12 px text gets a 16 px heading.
    return std::string(
               "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>") +
           title + "</title><style>html{background:" + css_colour(look.background) +
           ";color:#000;font:" + std::to_string(look.font_pixels) + "px " +
           css_font_families(look.font_families) +
           "}body{margin:16px}h1{margin:0 0 12px;font-size:" +
           std::to_string(look.font_pixels + 4) +
           "px;font-weight:bold}p{margin:0 0 6px;line-height:1.5}.site{font-weight:bold}</style>"
           "</head><body><h1>" +
           title + "</h1>" + paragraphs + "</body></html>";
}

// "host" or "host:port" of an address; the address itself when it has no host.
std::string site_of(std::string_view address) {
    std::string text(address);
    const Uri uri = parse_uri(text);
    // An address that does not parse, or has no host or an empty one (such as about:blank), is
    // shown whole.
    if (!uri || g_uri_get_host(uri.get()) == nullptr || *g_uri_get_host(uri.get()) == '\0') {
        return text;
    }
    std::string host = g_uri_get_host(uri.get());
    // The brackets keep a following port apart from the address, e.g. host ::1 with port 8080
    // gives "[::1]:8080".
    if (host.find(':') != std::string::npos) host = "[" + host + "]";  // IPv6
    // GLib reports -1 when the address names no port, so only an explicit port is shown.
    int port = g_uri_get_port(uri.get());
    return port > 0 ? host + ":" + std::to_string(port) : host;
}

const FailureMessage& message_for(LoadFailure failure) {
    const auto* row = std::ranges::find(kFailureMessages, failure, &FailureMessage::failure);
    // A kind with no row falls back to the last row, the one for `other`.
    return row != kFailureMessages.end() ? *row : kFailureMessages.back();
}

}  // namespace

std::string escaped(std::string_view text) {
    // The length is passed, so the view's text need not end in a NUL.
    const GlibText markup(g_markup_escape_text(text.data(), static_cast<gssize>(text.size())));
    return markup.get();
}

PageLook window_look() {
    return {face_colour(), kStandardGuiFamilies, kStandardGuiPixels};
}

bool depends_on_proxy(GQuark domain, int code) {
    // True for exactly the one error whose kind, below, turns on through_proxy.
    return domain == G_IO_ERROR && code == G_IO_ERROR_CONNECTION_REFUSED;
}

LoadFailure classify_load_failure(GQuark domain, int code, bool through_proxy) {
    // Every resolver error means the name did not resolve.
    if (domain == G_RESOLVER_ERROR) return LoadFailure::host_not_found;
    if (domain == G_TLS_ERROR) {
        // Only a bad certificate is reported as untrusted; any other TLS error counts as failing
        // to connect.
        return code == G_TLS_ERROR_BAD_CERTIFICATE ? LoadFailure::untrusted_certificate
                                                   : LoadFailure::cannot_connect;
    }
    if (domain != G_IO_ERROR) return LoadFailure::other;
    switch (code) {
        case G_IO_ERROR_HOST_NOT_FOUND:
            return LoadFailure::host_not_found;
        case G_IO_ERROR_CONNECTION_REFUSED:
            return through_proxy ? LoadFailure::proxy_refused : LoadFailure::cannot_connect;
        case G_IO_ERROR_HOST_UNREACHABLE:
        case G_IO_ERROR_NETWORK_UNREACHABLE:
            return LoadFailure::cannot_connect;
        case G_IO_ERROR_PROXY_FAILED:
        case G_IO_ERROR_PROXY_AUTH_FAILED:
        case G_IO_ERROR_PROXY_NEED_AUTH:
        case G_IO_ERROR_PROXY_NOT_ALLOWED:
            return LoadFailure::proxy_refused;
        case G_IO_ERROR_TIMED_OUT:
            return LoadFailure::no_answer;
        default:
            return LoadFailure::other;
    }
}

std::string load_failure_page(LoadFailure failure, std::string_view address, const PageLook& look) {
    const FailureMessage& message = message_for(failure);
    // Only the site comes from the failed load and is escaped; both messages are fixed table text
    // written as HTML.
    std::string paragraphs = std::string("<p>") + message.what_went_wrong +
                             "</p><p>网站：<span class=\"site\">" + escaped(site_of(address)) +
                             "</span></p><p>" + message.what_to_do + "</p>";
    return message_page(kFailureTitle, paragraphs, look);
}

std::string stopped_page(const PageLook& look) {
    // This page and the two after it end with the same advice to search again.
    return message_page(kStoppedTitle, std::string("<p>") + kStoppedAdvice + "</p>", look);
}

std::string not_responding_page(const PageLook& look) {
    return message_page(kNotRespondingTitle,
                        std::string("<p>") + kNotResponding + "</p><p>" + kStoppedAdvice + "</p>",
                        look);
}

std::string memory_ceiling_page(const PageLook& look) {
    return message_page(kMemoryCeilingTitle,
                        std::string("<p>") + kMemoryCeiling + "</p><p>" + kStoppedAdvice + "</p>",
                        look);
}

}  // namespace rt
