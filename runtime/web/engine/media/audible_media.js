// The audible media report: runs in every page and frame, in a script world of
// its own, and tells the module (the audibleMedia message) whether a media
// element of this frame plays that a person can hear: playing, not muted, its
// volume above 0. The engine's own word (is-playing-audio) counts a playing
// muted video with a sound track as sound, so an advertisement's muted loop
// would keep the screen awake. Whether the element has a sound track at all
// is the engine's word, which the module asks as well.
(function () {
  var handlers = window.webkit && window.webkit.messageHandlers;
  if (!handlers || !handlers.audibleMedia) return;
  // A name of this frame's document, for the module to keep each frame's word
  // apart.
  var frame = Date.now().toString(36) + '-' + Math.random().toString(36).slice(2);
  var audibleElements = new Set();
  var reported = false;
  function audible(element) {
    return !element.paused && !element.ended && !element.muted && element.volume > 0;
  }
  function report(nowAudible) {
    if (nowAudible === reported) return;
    reported = nowAudible;
    handlers.audibleMedia.postMessage(frame + ' ' + (nowAudible ? 'audible' : 'none'));
  }
  function follow(event) {
    var element = event.target;
    if (element instanceof HTMLMediaElement && audible(element)) {
      audibleElements.add(element);
    }
    // An element taken out of the page stops without an event seen here.
    audibleElements.forEach(function (each) {
      if (!audible(each)) audibleElements.delete(each);
    });
    report(audibleElements.size > 0);
  }
  ['play', 'playing', 'pause', 'ended', 'volumechange', 'emptied'].forEach(function (name) {
    document.addEventListener(name, follow, true);
  });
  window.addEventListener('pagehide', function () {
    report(false);
  });
  window.addEventListener('pageshow', function (event) {
    if (event.persisted) follow(event);
  });
})();
