// The media seek guard: runs at the start of every page and frame, before the
// page's own scripts, in the page's world, so that the players' copies of the
// prototype's accessors are these. (docs/architecture.md, "How films play",
// tells why.) Media Source (a blob: address) and media streams keep their
// length elsewhere and are left alone by the length checks.
//
// A Media Source element's pipeline is still building its decoders when the
// first data arrives; a seek then flushes it halfway and it stays at its
// first frame. Players ask for exactly that seek when the audio starts a few
// milliseconds after the picture (AAC's first frame): the buffered range
// then begins a little after 0 and they jump to its start. The engine counts
// a gap of up to two frames at 24 per second (83 ms) as buffered anyway, so
// a seek shorter than START_NUDGE_SECONDS, within that, before the first frame
// is kept and made once the element has it; a longer one, which the first
// frame may wait for, goes through.
(function () {
  var media = HTMLMediaElement.prototype;
  var seekable = Object.getOwnPropertyDescriptor(media, 'seekable');
  var currentTime = Object.getOwnPropertyDescriptor(media, 'currentTime');
  var fastSeek = media.fastSeek;
  var nothingSeekable = document.createElement('video').seekable;
  var START_NUDGE_SECONDS = 0.08;
  var heldNudges = new WeakMap();
  function lengthUnknown(element) {
    if (element.srcObject || /^blob:/.test(element.currentSrc)) return false;
    var length = element.duration;
    return !(length > 0 && length < Infinity);
  }
  function seekWaits(element) {
    return element.readyState >= HTMLMediaElement.HAVE_METADATA && lengthUnknown(element);
  }
  function isStartNudge(element, time) {
    return /^blob:/.test(element.currentSrc) &&
      element.readyState < HTMLMediaElement.HAVE_CURRENT_DATA &&
      Math.abs(time - currentTime.get.call(element)) < START_NUDGE_SECONDS;
  }
  function makeHeldNudge() {
    var time = heldNudges.get(this);
    heldNudges.delete(this);
    if (time !== undefined) currentTime.set.call(this, time);
  }
  function holdNudge(element, time) {
    if (!heldNudges.has(element)) {
      element.addEventListener('loadeddata', makeHeldNudge, {once: true});
      element.addEventListener('emptied', function () { heldNudges.delete(element); }, {once: true});
    }
    heldNudges.set(element, time);
  }
  function seek(element, time) {
    if (isStartNudge(element, time)) return holdNudge(element, time);
    heldNudges.delete(element);
    if (!seekWaits(element)) currentTime.set.call(element, time);
  }
  Object.defineProperty(media, 'seekable', {configurable: true, enumerable: seekable.enumerable,
    get: function () { return lengthUnknown(this) ? nothingSeekable : seekable.get.call(this); }});
  Object.defineProperty(media, 'currentTime', {configurable: true, enumerable: currentTime.enumerable,
    get: currentTime.get,
    set: function (time) { seek(this, time); }});
  if (fastSeek) {
    media.fastSeek = function (time) { if (!seekWaits(this)) fastSeek.call(this, time); };
  }
})();
