// A GStreamer plug-in that the engine's web processes load (GST_PLUGIN_PATH,
// GST_TRACERS: web/engine_environment.cpp), not the program: its one tracer,
// "taviksoundwait", has every player the engine makes play its sound a given
// number of milliseconds later than the picture's clock says.
//
// Why: the engine's video sink hands each frame over at its time, but the
// frame reaches the screen only after the web process has painted the page
// and the window has drawn it, 40-60 ms later in the window and 100-180 ms
// on the whole screen when a page is composited in software; the sound sink
// plays each sample at its time. Without the wait the sound is that far ahead
// of the picture (bench/results.md, "Sound with the picture"). The engine
// plays media through playbin, whose "av-offset" delays the sound sink
// against the others; the engine never sets it itself.

#include <gst/gst.h>

#include <cstdlib>
#include <cstring>

namespace {

struct SoundWait {
    GstTracer parent;
    gint64 wait_ns;
};

struct SoundWaitClass {
    GstTracerClass parent_class;
};

G_DEFINE_TYPE(SoundWait, sound_wait, GST_TYPE_TRACER)

// A player made by any element factory (playbin, playbin3, the playsink
// inside them) takes the wait; every other element is left alone.
void on_element_new(GObject* tracer, GstClockTime, GstElement* element) {
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "av-offset") == nullptr) return;
    // A negative offset puts the sound behind the picture.
    g_object_set(element, "av-offset", -reinterpret_cast<SoundWait*>(tracer)->wait_ns, nullptr);
}

// The wait in milliseconds, from the tracer's parameters: "ms=N".
gint64 wait_from(const char* params) {
    if (params == nullptr) return 0;
    const char* value = std::strchr(params, '=');
    const long ms = std::strtol(value != nullptr ? value + 1 : params, nullptr, 10);
    return ms > 0 ? static_cast<gint64>(ms) * GST_MSECOND : 0;
}

void sound_wait_constructed(GObject* object) {
    auto* self = reinterpret_cast<SoundWait*>(object);
    gchar* params = nullptr;
    g_object_get(object, "params", &params, nullptr);
    self->wait_ns = wait_from(params);
    g_free(params);
    if (self->wait_ns > 0)
        gst_tracing_register_hook(GST_TRACER(self), "element-new", G_CALLBACK(on_element_new));
    G_OBJECT_CLASS(sound_wait_parent_class)->constructed(object);
}

void sound_wait_class_init(SoundWaitClass* klass) {
    G_OBJECT_CLASS(klass)->constructed = sound_wait_constructed;
}

void sound_wait_init(SoundWait*) {}

gboolean register_tracer(GstPlugin* plugin) {
    return gst_tracer_register(plugin, "taviksoundwait", sound_wait_get_type());
}

}  // namespace

#define PACKAGE "tavik-search"
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, taviksoundwait,
                  "The sound of the engine's players waits for the picture to reach the screen",
                  register_tracer, "1.0", "Proprietary", PACKAGE, "tavik-search")
