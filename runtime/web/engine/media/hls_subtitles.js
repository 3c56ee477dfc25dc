// The subtitles of an HLS film the engine plays itself: its HLS (GStreamer's
// hlsdemux) plays a master playlist's picture and sound but gives the page no
// text track for its subtitle renditions (EXT-X-MEDIA TYPE=SUBTITLES), which
// a player of its own (hls.js) would show. For a media element handed a
// master playlist (a plain <video src=….m3u8>, and the players that hand it
// theirs because the engine says it plays HLS), this script reads the
// playlist and gives the element a subtitles track for each rendition, its
// cues read from the rendition's WebVTT segments, the ones near the film's
// time as it plays. Media Source players (a blob: source) build their own.
//
// The cues go in through the TextTrack API (addTextTrack, VTTCue), not as a
// <track> whose file the script made: a page's Content-Security-Policy could
// refuse such a file's address (media-src), not cues a script adds. The
// rendition shows as a browser picks it: DEFAULT=YES, or AUTOSELECT=YES in
// the page's language, and only while the page shows no subtitles of its
// own; a page (or its player) that already gives the element a track of the
// rendition's name and language keeps its own and gets none from here.
// Anything it cannot read (another site's playlist without CORS, a playlist
// of another form) it leaves quietly: the film plays on without subtitles.
(function () {
  var CLOCK = 90000;                  // MPEG-TS timestamps count 90 kHz
  var WRAP = 8589934592;              // and wrap at 2^33
  var AHEAD_SECONDS = 30;             // cues fetched this far ahead of the film
  var BEHIND_SECONDS = 5;             // and this far behind it (a seek back)
  var RETRY_SECONDS = 5;              // a segment that failed is asked again after
  var MOST_TRIES = 4;                 // 5, 10, 15 s, then left (its cues go unseen)
  var TS_PACKET = 188;
  var TS_BYTES_READ = 256 * 1024;     // of the first segment, for its clock
  var fetchText = window.fetch.bind(window);
  var addTextTrack = HTMLMediaElement.prototype.addTextTrack;
  var SHOWN_KINDS = {subtitles: true, captions: true};
  var followed = new WeakMap();       // element -> what it was given, by playlist

  function playlistOf(element) {
    if (element.srcObject) return null;
    var source = element.querySelector('source');
    var address = element.currentSrc || element.getAttribute('src') ||
      (source && source.getAttribute('src')) || '';
    var type = (element.getAttribute('type') || (source && source.getAttribute('type')) || '');
    if (!address || /^blob:/.test(address)) return null;
    if (!/\.m3u8($|[?#])/i.test(address) && !/mpegurl/i.test(type)) return null;
    return new URL(address, document.baseURI).href;
  }

  function get(address, headers) {
    return fetchText(address, {headers: headers || {}}).then(function (answer) {
      if (!answer.ok) throw new Error('no playlist');
      return answer;
    });
  }
  function getText(address) {
    return get(address).then(function (answer) { return answer.text(); });
  }

  // A playlist tag's attributes: NAME="a, b",DEFAULT=YES, …
  function attributes(line) {
    var found = {}, pattern = /([A-Z0-9-]+)=("[^"]*"|[^,]*)/g, match;
    while ((match = pattern.exec(line))) found[match[1]] = match[2].replace(/^"|"$/g, '');
    return found;
  }

  // The SUBTITLES renditions of the group the first variant names (the
  // variants of a film all name the same one, or copies of it).
  function subtitleRenditions(master, base) {
    var lines = master.split(/\r?\n/), renditions = [], group = null, variant = null;
    lines.forEach(function (line, i) {
      if (/^#EXT-X-MEDIA:/.test(line)) {
        var rendition = attributes(line.slice(13));
        if (rendition.TYPE === 'SUBTITLES' && rendition.URI) renditions.push(rendition);
      } else if (/^#EXT-X-STREAM-INF:/.test(line) && variant === null) {
        group = attributes(line.slice(18)).SUBTITLES || null;
        for (var next = i + 1; next < lines.length && variant === null; next++) {
          if (lines[next] && lines[next][0] !== '#') variant = new URL(lines[next].trim(), base).href;
        }
      }
    });
    return {
      variant: variant,
      renditions: renditions.filter(function (each) { return !group || each['GROUP-ID'] === group; })
        .map(function (each) {
          return {name: each.NAME || each.LANGUAGE || '', language: each.LANGUAGE || '',
            isDefault: each.DEFAULT === 'YES', autoselect: each.AUTOSELECT === 'YES',
            address: new URL(each.URI, base).href};
        })
    };
  }

  // A media playlist's segments, each with its place in the film.
  function segmentsOf(playlist, base) {
    var segments = [], start = 0, length = null;
    playlist.split(/\r?\n/).forEach(function (line) {
      line = line.trim();
      if (/^#EXTINF:/.test(line)) {
        length = parseFloat(line.slice(8)) || 0;
      } else if (line && line[0] !== '#' && length !== null) {
        segments.push({address: new URL(line, base).href, start: start, end: start + length});
        start += length;
        length = null;
      }
    });
    return segments;
  }

  // The engine's clock for an MPEG-TS film starts at the first segment's
  // first PCR (tsdemux counts from it: a film whose PTS begin 0.7 s after
  // its PCR, as ffmpeg writes them, runs from 0 to its length plus 0.7 s),
  // so a cue's place on the element's clock needs that PCR, and the first
  // PTS for a WebVTT file without X-TIMESTAMP-MAP. Read from the start of
  // the first segment; null when it is not MPEG-TS.
  function firstClock(segmentAddress) {
    return get(segmentAddress, {Range: 'bytes=0-' + (TS_BYTES_READ - 1)}).then(function (answer) {
      return readAtMost(answer.body.getReader(), TS_BYTES_READ);
    }).then(function (bytes) {
      var pcr = null, pts = null;
      for (var at = 0; at + TS_PACKET <= bytes.length; at += TS_PACKET) {
        if (bytes[at] !== 0x47) return null;
        var payload = at + 4, control = (bytes[at + 3] >> 4) & 3;
        if (control & 2) {
          if (pcr === null && bytes[at + 4] > 0 && (bytes[at + 5] & 0x10)) pcr = pcrAt(bytes, at + 6);
          payload = at + 5 + bytes[at + 4];
        }
        var startsPes = (bytes[at + 1] & 0x40) && (control & 1) && bytes[payload] === 0 &&
          bytes[payload + 1] === 0 && bytes[payload + 2] === 1 && (bytes[payload + 7] & 0x80);
        if (startsPes) {
          var time = ptsAt(bytes, payload + 9);
          if (pts === null || time < pts) pts = time;
        }
      }
      return pcr === null || pts === null ? null : {pcr: pcr, pts: pts};
    });
  }
  function readAtMost(reader, limit) {
    var bytes = new Uint8Array(limit), length = 0;
    function more() {
      return reader.read().then(function (part) {
        if (part.done || length >= limit) {
          reader.cancel().catch(function () {});
          return bytes.subarray(0, length);
        }
        var taken = part.value.subarray(0, limit - length);
        bytes.set(taken, length);
        length += taken.length;
        return more();
      });
    }
    return more();
  }
  function pcrAt(bytes, at) {
    return bytes[at] * 33554432 + bytes[at + 1] * 131072 + bytes[at + 2] * 512 + bytes[at + 3] * 2 +
      (bytes[at + 4] >> 7);
  }
  function ptsAt(bytes, at) {
    return ((bytes[at] >> 1) & 7) * 1073741824 + bytes[at + 1] * 4194304 + (bytes[at + 2] >> 1) * 32768 +
      bytes[at + 3] * 128 + (bytes[at + 4] >> 1);
  }
  // How far after the element's 0 the film's first picture comes (its first
  // PTS past the PCR the engine's clock starts at): where ffmpeg's cues count
  // from, and what the film's time is measured from in its segments.
  function pictureLead(clock) {
    return clock ? ticksBetween(clock.pcr, clock.pts) / CLOCK : 0;
  }
  // b - a in 90 kHz ticks, across the 2^33 wrap.
  function ticksBetween(a, b) {
    var ticks = ((b - a) % WRAP + WRAP) % WRAP;
    return ticks > WRAP / 2 ? ticks - WRAP : ticks;
  }

  function seconds(timestamp) {
    var parts = timestamp.split(':').map(parseFloat);
    return parts.reduce(function (sum, part) { return sum * 60 + part; }, 0);
  }

  // A WebVTT segment's cues, placed on the element's clock. With
  // X-TIMESTAMP-MAP=MPEGTS:m,LOCAL:l a cue's time t is the film's PTS
  // m + (t - l); without one, as ffmpeg writes them, the cues count from the
  // film's first picture (HLS would have them count from PTS 0, which puts
  // every cue of such a film its first PTS early: 1.4 s for ffmpeg's).
  function cuesOf(text, clock) {
    var blocks = text.replace(/\r\n?/g, '\n').split(/\n{2,}/), shift = 0, cues = [];
    var map = /X-TIMESTAMP-MAP=([^\n]*)/.exec(blocks[0]);
    if (map && clock) {
      var local = /LOCAL:([0-9:.]+)/.exec(map[1]), mpegts = /MPEGTS:(\d+)/.exec(map[1]);
      shift = ticksBetween(clock.pcr, mpegts ? Number(mpegts[1]) : 0) / CLOCK - (local ? seconds(local[1]) : 0);
    } else {
      shift = pictureLead(clock);
    }
    blocks.slice(1).forEach(function (block) {
      var lines = block.split('\n');
      var at = lines.findIndex(function (line) { return line.indexOf('-->') >= 0; });
      var timing = at >= 0 && /^\s*([0-9:.]+)\s+-->\s+([0-9:.]+)(.*)$/.exec(lines[at]);
      if (!timing) return;
      cues.push({start: seconds(timing[1]) + shift, end: seconds(timing[2]) + shift,
        settings: timing[3].trim(), text: lines.slice(at + 1).join('\n').trim()});
    });
    return cues;
  }

  // A cue with the settings of its timing line the engine's VTTCue takes
  // (line, position, size, align, vertical).
  function makeCue(each) {
    var cue = new VTTCue(each.start, each.end, each.text);
    each.settings.split(/\s+/).forEach(function (setting) {
      var name = setting.split(':')[0], value = (setting.split(':')[1] || '').split(',')[0];
      try {
        if (name === 'line') {
          cue.snapToLines = !/%$/.test(value);
          cue.line = parseFloat(value);
        } else if (name === 'position' || name === 'size') {
          cue[name] = parseFloat(value);
        } else if (name === 'align' || name === 'vertical') {
          cue[name] = value;
        }
      } catch {
        // (a setting the engine refuses leaves the cue as it is)
      }
    });
    return cue;
  }

  // A track of the page's own (or its player's) for the rendition.
  function pageHasTrack(element, rendition, ours) {
    var tracks = element.textTracks;
    for (var i = 0; i < tracks.length; i++) {
      var track = tracks[i];
      if (ours.indexOf(track) < 0 && SHOWN_KINDS[track.kind] && track.label === rendition.name &&
        track.language === rendition.language) return true;
    }
    return false;
  }
  function pageShowsSubtitles(element) {
    var tracks = element.textTracks;
    for (var i = 0; i < tracks.length; i++) {
      if (SHOWN_KINDS[tracks[i].kind] && tracks[i].mode === 'showing') return true;
    }
    return false;
  }
  function pageLanguage() {
    return (document.documentElement.lang || navigator.language || '').toLowerCase().split('-')[0];
  }
  function shownFirst(rendition) {
    return rendition.isDefault ||
      (rendition.autoselect && rendition.language.toLowerCase().split('-')[0] === pageLanguage());
  }

  // One rendition's track, its segments fetched one at a time as the film's
  // time comes near them.
  function follow(element, rendition, segments, clock, given) {
    var track = addTextTrack.call(element, 'subtitles', rendition.name, rendition.language);
    given.tracks.push(track);
    track.mode = shownFirst(rendition) && !pageShowsSubtitles(element) && !given.shown ? 'showing' : 'disabled';
    if (track.mode === 'showing') given.shown = true;
    var fetched = new Set(), added = new Set(), fetching = false, quiet = false;
    var failures = new Map();         // segment -> {tries, next}: a network hiccup is not the end of its cues
    var lead = pictureLead(clock);
    function due(segment) {
      var failed = failures.get(segment);
      return !failed || (failed.tries < MOST_TRIES && Date.now() >= failed.next);
    }
    function wanted() {
      var now = element.currentTime - lead;
      return segments.find(function (segment) {
        return !fetched.has(segment) && due(segment) &&
          segment.end >= now - BEHIND_SECONDS && segment.start <= now + AHEAD_SECONDS;
      });
    }
    function failed(segment) {
      fetched.delete(segment);
      var failure = failures.get(segment) || {tries: 0};
      failure.tries += 1;
      failure.next = Date.now() + RETRY_SECONDS * 1000 * failure.tries;
      failures.set(segment, failure);
    }
    function fetchNext() {
      if (fetching || given.ended || quiet || track.mode === 'disabled') return;
      var segment = wanted();
      if (!segment) return;
      fetching = true;
      fetched.add(segment);
      getText(segment.address).then(function (text) {
        failures.delete(segment);
        cuesOf(text, clock).forEach(function (each) {
          // (a cue across a segment's end is in both segments)
          var key = each.start.toFixed(3) + ' ' + each.end.toFixed(3) + ' ' + each.text;
          if (added.has(key) || given.ended || quiet) return;
          added.add(key);
          track.addCue(makeCue(each));
        });
      }).catch(function () { failed(segment); }).then(function () {
        fetching = false;
        fetchNext();
      });
    }
    // A player that adds its own track of the rendition after this script
    // did keeps its own, and this one goes quiet.
    element.textTracks.addEventListener('addtrack', function () {
      if (quiet || !pageHasTrack(element, rendition, given.tracks)) return;
      quiet = true;
      track.mode = 'disabled';
      clearCues(track);
    });
    ['timeupdate', 'seeking', 'play'].forEach(function (name) { element.addEventListener(name, fetchNext); });
    track.addEventListener('change', fetchNext);
    element.textTracks.addEventListener('change', fetchNext);
    fetchNext();
  }

  function giveSubtitles(element, playlist) {
    var given = followed.get(element);
    if (given && given.playlist === playlist) return;
    if (given) leave(given);
    given = {playlist: playlist, tracks: [], shown: false, ended: false};
    followed.set(element, given);
    getText(playlist).then(function (master) {
      var found = subtitleRenditions(master, playlist);
      if (!found.renditions.length || !found.variant) return;
      return getText(found.variant).then(function (variant) {
        var first = segmentsOf(variant, found.variant)[0];
        return first ? firstClock(first.address).catch(function () { return null; }) : null;
      }).then(function (clock) {
        found.renditions.forEach(function (rendition) {
          if (given.ended || pageHasTrack(element, rendition, given.tracks)) return;
          getText(rendition.address).then(function (text) {
            var segments = segmentsOf(text, rendition.address);
            if (segments.length && !given.ended && !pageHasTrack(element, rendition, given.tracks)) {
              follow(element, rendition, segments, clock, given);
            }
          }).catch(function () {});
        });
      });
    }).catch(function () {});
  }

  // Another source: the tracks of the last one go quiet (a track the script
  // added cannot be taken out of the element).
  function leave(given) {
    given.ended = true;
    given.tracks.forEach(function (track) {
      track.mode = 'disabled';
      clearCues(track);
    });
  }
  function clearCues(track) {
    var wasMode = track.mode;
    if (wasMode === 'disabled') track.mode = 'hidden';  // (a disabled track's cues are null)
    while (track.cues && track.cues.length) track.removeCue(track.cues[0]);
    track.mode = wasMode;
  }

  function onMedia(event) {
    var element = event.target;
    if (!(element instanceof HTMLMediaElement)) return;
    var playlist = playlistOf(element);
    if (playlist) giveSubtitles(element, playlist);
  }
  document.addEventListener('loadstart', onMedia, true);
  document.addEventListener('loadedmetadata', onMedia, true);
})();
