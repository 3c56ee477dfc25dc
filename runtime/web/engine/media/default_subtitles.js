// Shows the subtitles a page marked `default`, as a browser does: the engine's
// caption preferences show only forced ones. Runs at document start, before
// the page's scripts. The choice is made once for each source, when the
// element has its metadata (the engine has then made its own, which would
// undo one made before) or at its first play if the page added its tracks
// later; a track that is off after that was switched off by someone and stays
// off.
(function () {
  var VISIBLE = {subtitles: true, captions: true};
  var chosen = new WeakMap();  // element -> the source it was chosen for
  function defaultTrack(element, kinds) {
    var tracks = element.querySelectorAll('track[default]');
    for (var i = 0; i < tracks.length; i++) {
      if (kinds[tracks[i].track.kind]) return tracks[i].track;
    }
    return null;
  }
  function anyShowing(element) {
    var tracks = element.textTracks;
    for (var i = 0; i < tracks.length; i++) {
      if (VISIBLE[tracks[i].kind] && tracks[i].mode === 'showing') return true;
    }
    return false;
  }
  function choose(element) {
    if (chosen.get(element) === element.currentSrc) return;
    chosen.set(element, element.currentSrc);
    var shown = defaultTrack(element, VISIBLE);
    if (shown && shown.mode === 'disabled' && !anyShowing(element)) shown.mode = 'showing';
    var metadata = element.querySelectorAll('track[default]');
    for (var i = 0; i < metadata.length; i++) {
      var track = metadata[i].track;
      if (track.kind === 'metadata' && track.mode === 'disabled') track.mode = 'hidden';
    }
  }
  function onMedia(event) {
    var element = event.target;
    if (!(element instanceof HTMLMediaElement)) return;
    if (event.type === 'loadedmetadata') chosen.delete(element);
    if (element.readyState >= HTMLMediaElement.HAVE_METADATA) choose(element);
  }
  document.addEventListener('loadedmetadata', onMedia, true);
  document.addEventListener('play', onMedia, true);
})();
