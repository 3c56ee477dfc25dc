/*
 * Finds a download whole when no length was announced, when its encoding is other than identity,
 * or when the written size equals the announced one.
 */
#include "runtime/web/engine/downloads/whole_file.h"

#include <algorithm>
#include <string_view>

namespace rt {
namespace {

bool is_identity(std::string_view encoding) {
    constexpr std::string_view kIdentity = "identity";
    // ASCII case alone, whatever the locale.
    return std::ranges::equal(encoding, kIdentity, [](char a, char b) {
        // Only the header's A to Z are lowered; ranges::equal also fails on any difference in
        // length.
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

}  // namespace

bool is_whole_file(std::uint64_t written, std::uint64_t announced, const char* content_encoding) {
    const bool plain = content_encoding == nullptr || is_identity(content_encoding);
    return announced == 0 || !plain || written == announced;
}

}  // namespace rt
