#include "runtime/web/engine/web_data.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
namespace {

constexpr const char* kProgramFolder = "tavik-search";
constexpr const char* kWebFolder = "web";
constexpr const char* kCookieFile = "cookies.sqlite";
constexpr mode_t kPrivate = 0700;

// FOLDER made if missing (each new level private), and then made private
// itself; why not, if it cannot hold the data.
std::optional<std::string> prepare_private_folder(const std::filesystem::path& folder) {
    if (g_mkdir_with_parents(folder.c_str(), kPrivate) != 0) {
        return "cannot make " + folder.string() + ": " + std::strerror(errno);
    }
    struct stat found {};
    // (lstat: a link put in its place is not followed to somewhere else)
    if (lstat(folder.c_str(), &found) != 0 || !S_ISDIR(found.st_mode)) {
        return folder.string() + " is not a folder";
    }
    if (found.st_uid != geteuid()) return folder.string() + " belongs to another user";
    if ((found.st_mode & 0777) != kPrivate && chmod(folder.c_str(), kPrivate) != 0) {
        return "cannot make " + folder.string() + " private: " + std::strerror(errno);
    }
    if (access(folder.c_str(), R_OK | W_OK | X_OK) != 0) {
        return "cannot write in " + folder.string() + ": " + std::strerror(errno);
    }
    return std::nullopt;
}

// The engine's databases (cookies, local storage, ...). One it cannot read
// stays unreadable: the engine neither starts it anew nor keeps anything in
// it again, so a damaged one is put aside before the engine starts.
bool is_database(const std::filesystem::path& file) {
    const std::string name = file.filename().native();
    return name.ends_with(".sqlite") || name.ends_with(".sqlite3") || name.ends_with(".db");
}

bool holds_a_database(const std::filesystem::path& file) {
    constexpr std::string_view kHeader{"SQLite format 3\0", 16};
    std::array<char, kHeader.size()> start{};
    std::ifstream stream(file, std::ios::binary);
    stream.read(start.data(), start.size());
    // (an empty file is one the engine had not written yet)
    return stream.gcount() == 0 || std::string_view(start.data(), start.size()) == kHeader;
}

// Each damaged database under FOLDER renamed NAME.damaged, with the files the
// database engine keeps beside it; the first one's name, or none.
std::optional<std::string> put_aside_damaged_databases(const std::filesystem::path& folder) {
    std::optional<std::string> first;
    std::error_code error;
    std::vector<std::filesystem::path> damaged;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && is_database(entry.path()) &&
            !holds_a_database(entry.path())) {
            damaged.push_back(entry.path());
        }
    }
    for (const auto& file : damaged) {
        for (const char* companion : {"-wal", "-shm", "-journal"}) {
            std::filesystem::remove(file.string() + companion, error);
        }
        std::filesystem::rename(file, file.string() + ".damaged", error);
        if (!first) first = file.string();
    }
    return first;
}

std::filesystem::path web_folder(const char* base) {
    return std::filesystem::path(base) / kProgramFolder / kWebFolder;
}

}  // namespace

WebKitWebsiteDataManager* new_website_data_manager() {
    std::filesystem::path data = web_folder(g_get_user_data_dir());
    std::filesystem::path cache = web_folder(g_get_user_cache_dir());
    std::optional<std::string> unusable = prepare_private_folder(data);
    if (!unusable) unusable = prepare_private_folder(cache);
    if (unusable) {
        std::cerr << "tavik-search: web data kept in memory only: " << *unusable << "\n";
        return webkit_website_data_manager_new_ephemeral();
    }
    if (std::optional<std::string> damaged = put_aside_damaged_databases(data)) {
        std::cerr << "tavik-search: damaged web data put aside and started anew: " << *damaged
                  << "\n";
    }
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    // The engine keeps cookies in memory unless told where to keep them.
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(manager), (data / kCookieFile).c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    return manager;
}

}  // namespace rt
