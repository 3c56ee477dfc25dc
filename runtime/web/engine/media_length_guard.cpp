#include "runtime/web/engine/media_length_guard.h"

namespace rt {
namespace {

// Runs before the page's own scripts, in the page's world, so that the
// players' copies of the prototype's accessors are these. Media Source
// (a blob: address) and media streams keep their length elsewhere and are
// left alone.
constexpr const char* kGuardScript = R"(
(function () {
  var media = HTMLMediaElement.prototype;
  var seekable = Object.getOwnPropertyDescriptor(media, 'seekable');
  var currentTime = Object.getOwnPropertyDescriptor(media, 'currentTime');
  var fastSeek = media.fastSeek;
  var nothingSeekable = document.createElement('video').seekable;
  function lengthUnknown(element) {
    if (element.srcObject || /^blob:/.test(element.currentSrc)) return false;
    var length = element.duration;
    return !(length > 0 && length < Infinity);
  }
  function seekWaits(element) {
    return element.readyState >= HTMLMediaElement.HAVE_METADATA && lengthUnknown(element);
  }
  Object.defineProperty(media, 'seekable', {configurable: true, enumerable: seekable.enumerable,
    get: function () { return lengthUnknown(this) ? nothingSeekable : seekable.get.call(this); }});
  Object.defineProperty(media, 'currentTime', {configurable: true, enumerable: currentTime.enumerable,
    get: currentTime.get,
    set: function (time) { if (!seekWaits(this)) currentTime.set.call(this, time); }});
  if (fastSeek) {
    media.fastSeek = function (time) { if (!seekWaits(this)) fastSeek.call(this, time); };
  }
})();
)";

}  // namespace

void add_media_length_guard(WebKitUserContentManager* manager) {
    WebKitUserScript* script =
        webkit_user_script_new(kGuardScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

}  // namespace rt
