#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace rt {

// Settings the program hands the browser engine (and its processes) through
// the environment, as the engine takes them. A variable the person has set
// already is left as it is.
void set_engine_environment();

// The variables set_engine_environment() set itself: they are meant for the
// engine alone, not for the programs the desktop starts for this one.
std::span<const std::string> engine_environment_set_here();

// Whether the engine hands the frames of a composited page over as shared
// memory, as the environment set here (or the person's own) tells it.
bool engine_frames_in_shared_memory();

// The graphics device (DRM render node) the engine's processes are told to
// use: the first render node in device_folder, or an empty device when the
// machine has none and draws in software.
std::string engine_render_node(const std::filesystem::path& device_folder);

// Whether the render node is a GPU's: its kernel driver (as drm_class_folder,
// /sys/class/drm, names it) drives graphics hardware. False for the empty
// device, a node whose driver cannot be read, and drivers with no GPU behind
// them, where GL is the software renderer.
bool engine_renders_on_gpu(const std::string& render_node,
                           const std::filesystem::path& drm_class_folder);

// The folder of the GStreamer plug-in the engine's web processes load (the
// sound that waits for the picture), for the program in program_folder:
// beside it in the build folder, in the engine module's folder once
// installed; none where neither is there.
std::optional<std::filesystem::path> engine_sound_wait_folder(
    const std::filesystem::path& program_folder);

}  // namespace rt
