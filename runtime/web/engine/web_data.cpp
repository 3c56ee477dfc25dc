#include "runtime/web/engine/web_data.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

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
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    // The engine keeps cookies in memory unless told where to keep them.
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(manager), (data / kCookieFile).c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    return manager;
}

}  // namespace rt
