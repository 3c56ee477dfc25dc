#include "runtime/web/engine/downloads/download_name.h"

namespace rt {
namespace {

// The longest file name the usual Linux file systems take.
constexpr std::size_t kMostNameBytes = 255;
// A longer name is cut in its stem, so that it keeps an extension this short.
constexpr std::size_t kMostKeptExtensionBytes = 16;
constexpr std::string_view kNameWhenNoneIsLeft = "下载的文件";

struct Character {
    char32_t code = 0;
    std::size_t length = 1;
    bool valid = false;
};

// The UTF-8 character at the start of the text; an invalid one is one byte long.
Character first_character(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead < 0x80) return {lead, 1, true};
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    if (length == 0 || length > text.size()) return {};
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return {};
        code = (code << 6) | (next & 0x3F);
    }
    constexpr char32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallestOfLength[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        return {};
    }
    return {code, length, true};
}

// Control characters, line breaks, and the marks that turn text direction
// around: the last can make "txt.exe" look like "exe.txt".
bool is_control(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x061C || code == 0x200E ||
           code == 0x200F || code == 0x2028 || code == 0x2029 ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

std::string_view last_part(std::string_view name) {
    const std::size_t separator = name.find_last_of("/\\");
    return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

std::string without_controls(std::string_view name) {
    std::string kept;
    while (!name.empty()) {
        const Character character = first_character(name);
        if (!character.valid) {
            kept += '_';
        } else if (!is_control(character.code)) {
            kept += name.substr(0, character.length);
        }
        name.remove_prefix(character.length);
    }
    return kept;
}

// Cuts valid UTF-8 to at most `most` bytes at a character boundary.
std::string_view cut_to(std::string_view text, std::size_t most) {
    if (text.size() <= most) return text;
    std::size_t end = most;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string within_length(const std::string& name) {
    if (name.size() <= kMostNameBytes) return name;
    const std::size_t dot = name.rfind('.');
    const bool short_extension =
        dot != std::string::npos && dot > 0 && name.size() - dot <= kMostKeptExtensionBytes;
    const std::string_view extension =
        short_extension ? std::string_view(name).substr(dot) : std::string_view();
    const std::string_view stem = std::string_view(name).substr(0, name.size() - extension.size());
    return std::string(cut_to(stem, kMostNameBytes - extension.size())) + std::string(extension);
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
    std::string name = without_controls(last_part(suggested));
    name.erase(0, name.find_first_not_of(". "));
    name = within_length(name);
    return name.empty() ? std::string(kNameWhenNoneIsLeft) : name;
}

}  // namespace rt
