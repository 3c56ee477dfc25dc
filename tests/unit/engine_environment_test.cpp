#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "runtime/web/engine_environment.h"

namespace {

// The settings the program gives its web engine: set where the person has not
// chosen otherwise, and only those it set itself are taken back from the
// programs the desktop starts for it.
TEST(EngineEnvironment, SetsWhatIsUnsetAndLeavesThePersonsChoice) {
    setenv("WEBKIT_DMABUF_RENDERER_FORCE_SHM", "0", 1);
    unsetenv("MESA_SHADER_CACHE_DISABLE");
    unsetenv("WEBKIT_WEB_RENDER_DEVICE_FILE");
    unsetenv("MALLOC_ARENA_MAX");
    setenv("WEBKIT_GST_ENABLE_DASH_SUPPORT", "0", 1);
    unsetenv("WEBKIT_GST_ENABLE_HLS_SUPPORT");
    unsetenv("WEBKIT_GST_ALLOW_PLAYBACK_OF_INVISIBLE_VIDEOS");
    g_set_prgname("engine-environment-test");
    unsetenv("PULSE_PROP_OVERRIDE_application.name");
    setenv("PULSE_PROP_OVERRIDE_application.icon_name", "persons-icon", 1);
    unsetenv("MSE_BUFFER_SAMPLES_EVICTION_THRESHOLD");
    unsetenv("JSC_forceRAMSize");

    rt::set_engine_environment();
    rt::set_engine_environment();  // a second call changes nothing

    EXPECT_STREQ(std::getenv("WEBKIT_DMABUF_RENDERER_FORCE_SHM"), "0");
    EXPECT_STREQ(std::getenv("MESA_SHADER_CACHE_DISABLE"), "true");
    // The engine reads exactly "1" as on for its own HLS and DASH.
    EXPECT_STREQ(std::getenv("WEBKIT_GST_ENABLE_HLS_SUPPORT"), "1");
    EXPECT_STREQ(std::getenv("WEBKIT_GST_ENABLE_DASH_SUPPORT"), "0");
    const char* stream_name = std::getenv("PULSE_PROP_OVERRIDE_application.name");
    ASSERT_NE(stream_name, nullptr);
    EXPECT_STRNE(stream_name, "");
    EXPECT_STREQ(std::getenv("PULSE_PROP_OVERRIDE_application.icon_name"), "persons-icon");
    // The JavaScript engine reads a size in bytes: the web process's ceiling.
    EXPECT_STREQ(std::getenv("JSC_forceRAMSize"), "1073741824");
    const char* device = std::getenv("WEBKIT_WEB_RENDER_DEVICE_FILE");
    ASSERT_NE(device, nullptr);
    EXPECT_NE(std::string(device), "");  // an empty value would make the engine ask GL
    auto set_here = rt::engine_environment_set_here();
    EXPECT_EQ(std::vector<std::string>(set_here.begin(), set_here.end()),
              (std::vector<std::string>{
                  "WEBKIT_WEB_RENDER_DEVICE_FILE", "MESA_SHADER_CACHE_DISABLE", "MALLOC_ARENA_MAX",
                  "WEBKIT_GST_ENABLE_HLS_SUPPORT", "WEBKIT_GST_ALLOW_PLAYBACK_OF_INVISIBLE_VIDEOS",
                  "MSE_BUFFER_SAMPLES_EVICTION_THRESHOLD", "JSC_forceRAMSize",
                  "PULSE_PROP_OVERRIDE_application.name"}));
}

// The device folder as machines have it: several GPUs, display-only cards,
// no GPU at all, no device folder.
TEST(EngineEnvironment, RenderNodeIsTheFirstOneOrAnEmptyDevice) {
    struct Case {
        std::vector<std::string> files;
        std::string expected;  // relative to the folder, or an absolute path
    };
    const std::vector<Case> cases{
        {{"card0", "card1", "renderD129", "renderD128"}, "renderD128"},
        {{"card0"}, "/dev/null"},
        {{}, "/dev/null"},
    };
    const auto folder = std::filesystem::path(testing::TempDir()) / "tavik-dri";
    for (const Case& each : cases) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const auto& name : each.files) std::ofstream(folder / name).put('\n');
        const std::string expected =
            each.expected.starts_with('/') ? each.expected : (folder / each.expected).string();
        EXPECT_EQ(rt::engine_render_node(folder), expected) << each.files.size() << " files";
    }
    std::filesystem::remove_all(folder);
    EXPECT_EQ(rt::engine_render_node(folder), "/dev/null");
}

// The GPU or software decision, from the render node's kernel driver as
// /sys/class/drm shows it: a GPU's driver, drivers with no GPU behind them,
// no render node, a node sysfs does not know.
TEST(EngineEnvironment, RendersOnTheGpuOnlyWhereAGpuDriverHasTheNode) {
    struct Case {
        std::string render_node;
        std::string driver;  // empty: no driver link in sysfs
        bool on_gpu;
    };
    const std::vector<Case> cases{
        {"/dev/dri/renderD128", "i915", true},  {"/dev/dri/renderD128", "amdgpu", true},
        {"/dev/dri/renderD128", "vgem", false}, {"/dev/dri/renderD128", "vkms", false},
        {"/dev/dri/renderD128", "", false},     {"/dev/null", "i915", false},
    };
    const auto drm = std::filesystem::path(testing::TempDir()) / "tavik-drm";
    for (const Case& each : cases) {
        std::filesystem::remove_all(drm);
        const auto device = drm / "renderD128" / "device";
        std::filesystem::create_directories(device);
        if (!each.driver.empty())
            std::filesystem::create_directory_symlink("../../../bus/pci/drivers/" + each.driver,
                                                      device / "driver");
        EXPECT_EQ(rt::engine_renders_on_gpu(each.render_node, drm), each.on_gpu)
            << each.render_node << " " << each.driver;
    }
    std::filesystem::remove_all(drm);
}

// The engine's GStreamer plug-in folder, as the program finds it: beside it
// in the build folder, in the engine module's folder once installed, the
// build's first where both are there, none where neither is.
TEST(EngineEnvironment, SoundWaitPlugInFolderIsTheBuildsOrTheInstalledOne) {
    const auto program = std::filesystem::path(testing::TempDir()) / "tavik-prefix" / "bin";
    const auto built = program / TAVIK_SOUND_WAIT_FOLDER;
    const auto installed =
        (program / TAVIK_ENGINE_MODULE_FOLDER / TAVIK_SOUND_WAIT_FOLDER).lexically_normal();
    struct Case {
        std::vector<std::filesystem::path> folders;
        std::optional<std::filesystem::path> expected;
    };
    const std::vector<Case> cases{
        {{built}, built},
        {{installed}, installed},
        {{built, installed}, built},
        {{}, std::nullopt},
    };
    for (const Case& each : cases) {
        std::filesystem::remove_all(program.parent_path());
        std::filesystem::create_directories(program);
        for (const auto& folder : each.folders) std::filesystem::create_directories(folder);
        EXPECT_EQ(rt::engine_sound_wait_folder(program), each.expected)
            << each.folders.size() << " folders";
    }
    std::filesystem::remove_all(program.parent_path());
}

}  // namespace
