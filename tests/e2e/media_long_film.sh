#!/usr/bin/env bash
# A long film's memory stays level: a Media Source buffer drops what was
# played as more comes, as a browser's does, so that a player that keeps all
# it played (hls.js's default) is not stopped by the memory ceiling. A page
# feeds a film through Media Source faster than it plays: the players tests'
# 16 s DASH clip (25 frames a second) appended again and again, each time
# 16 s later; it plays from 60 s while it appends up to 112 s, trying an
# append the buffer refuses as over quota again half a second later, as
# players do. The engine's own bound counts frames (1,800 a buffer, 72 s of
# this clip): past it, what lies more than a few seconds behind the film's
# time goes. (The soak, a 10-minute film at 20 Mbit/s through every path, is
# bench/run --sections soak.) The element autoplays, as film pages' do: without
# autoplay the engine here opened no Media Source for it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/players.bash"

FILM_SITE=$E2E_TMP/site
# The page: appends rounds 0-3 (0-64 s), seeks to 60 s and plays, appends
# rounds 4-6 (to 112 s), then reports "done"; reports as
# /report?row=fed&t=..&start=..&end=..&ranges=..&appended=..&refused=..&error=..&state=..
write_page() {
  cat >"$FILM_SITE/fed.html" <<'PAGE'
<!DOCTYPE html><html><head><meta charset="utf-8"><title>fed</title></head><body>
<video id="v" muted autoplay playsinline width="480" height="270"></video>
<script>
var video = document.getElementById('v'), appended = 0, refused = 0, state = 'start', failure = '';
function report() {
  var b = video.buffered, ranges = [];
  for (var i = 0; i < b.length; i++) ranges.push(b.start(i).toFixed(1) + '-' + b.end(i).toFixed(1));
  new Image().src = '/report?row=fed&t=' + video.currentTime.toFixed(2) +
    '&start=' + (b.length ? b.start(0).toFixed(2) : -1) + '&end=' + (b.length ? b.end(b.length - 1).toFixed(2) : -1) +
    '&ranges=' + ranges.join(',') + '&appended=' + appended + '&refused=' + refused +
    '&error=' + (video.error ? video.error.code : 0) + '&state=' + state + failure;
}
setInterval(report, 300);
function get(file) { return fetch('dash/' + file).then(function (r) { return r.arrayBuffer(); }); }
function pause(ms) { return new Promise(function (ok) { setTimeout(ok, ms); }); }
var source = new MediaSource();
video.src = URL.createObjectURL(source);
source.addEventListener('sourceopen', async function () {
  state = 'open';
  try {
    var buffer = source.addSourceBuffer('video/mp4; codecs="avc1.42c00d"');
    source.duration = 200;
    var append = function (data) {
      return new Promise(function (ok, fail) {
        buffer.addEventListener('updateend', ok, {once: true});
        buffer.addEventListener('error', function () { fail(new Error('append error')); }, {once: true});
        buffer.appendBuffer(data);
      });
    };
    var segments = [];
    for (var i = 1; i <= 8; i++) segments.push(await get('chunk-stream0-0000' + i + '.m4s'));
    await append(await get('init-stream0.m4s'));
    var round = async function (n) {
      for (var s = 0; s < segments.length; s++) {
        buffer.timestampOffset = 16 * n;
        for (var tries = 0; ; tries++) {
          try { await append(segments[s]); appended++; break; } catch (e) {
            if (e.name != 'QuotaExceededError' || tries == 40) throw e;
            refused++;
            await pause(500);
          }
        }
      }
    };
    for (var n = 0; n < 4; n++) await round(n);
    state = 'seeking';
    video.currentTime = 60;
    await new Promise(function (ok) { video.addEventListener('seeked', ok, {once: true}); });
    video.play();
    state = 'playing';
    for (var n = 4; n < 7; n++) await round(n);
    state = 'done';
  } catch (e) {
    state = 'failed';
    failure = '&failure=' + encodeURIComponent(e.name + ' ' + e.message).slice(0, 80);
  }
  report();
});
</script></body></html>
PAGE
}

# The page of the garbage case: it keeps 320 MB of array buffers alive (what
# a film's buffers and its player hold) and throws 8 MB more away every 200 ms
# for 30 s, as a player's fetched and copied segments are thrown away, at
# some five times a 20 Mbit/s film's rate (thrown away four times faster, on
# a loaded machine the collector, which runs beside the page, fell behind and
# the web process reached 860 MiB); reports as
# /report?row=garbage&state=..&made=..
write_garbage_page() {
  cat >"$FILM_SITE/garbage.html" <<'PAGE'
<!DOCTYPE html><html><head><meta charset="utf-8"><title>garbage</title></head><body>
<script>
var MB = 1024 * 1024, live = [], made = 0, state = 'start';
function touched(size) {
  var bytes = new Uint8Array(size);
  for (var i = 0; i < size; i += 4096) bytes[i] = 1;
  return bytes;
}
setInterval(function () { new Image().src = '/report?row=garbage&state=' + state + '&made=' + made; }, 300);
for (var i = 0; i < 40; i++) live.push(touched(8 * MB));
state = 'throwing';
var started = Date.now(), thrower = setInterval(function () {
  if (Date.now() - started < 30000) { touched(8 * MB); made++; return; }
  clearInterval(thrower);
  state = 'done';
}, 200);
</script></body></html>
PAGE
}

fed_finished() {
  local state
  state=$(players_last_field fed state)
  [[ $state == done || $state == failed ]]
}
fed_passes() { awk -v t="$(players_last_field fed t)" 'BEGIN { exit !(t >= 61) }'; }

plays_from_the_seek() {
  [ "$(players_last_field fed state)" = done ] ||
    fail "the page: $(players_last_field fed state) $(players_last_field fed failure)"
  [ "$(players_last_field fed error)" = 0 ] || fail "the element's error: $(players_last_field fed error)"
  wait_until 20 fed_passes || fail "the film's time stays at $(players_last_field fed t)"
}

drops_what_was_played() {
  note "buffered $(players_last_field fed ranges) at $(players_last_field fed t) s;" \
    "$(players_last_field fed appended) appends, $(players_last_field fed refused) refused"
  awk -v start="$(players_last_field fed start)" -v end="$(players_last_field fed end)" \
    'BEGIN { exit !(start >= 30 && end - start <= 72) }' ||
    fail "the buffer holds $(players_last_field fed start)-$(players_last_field fed end)"
}

# The largest resident memory of the program's web processes, in MiB.
web_resident_mib() {
  local pid largest=0 resident
  for pid in $(descendants "$E2E_PID"); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = WebKitWebProces ] || continue
    resident=$(awk '/^VmRSS:/ { print int($2 / 1024) }' "/proc/$pid/status" 2>/dev/null) || continue
    [ "${resident:-0}" -le "$largest" ] || largest=$resident
  done
  echo "$largest"
}

# A page's garbage goes before it piles up: the collector lets the heap grow
# by a half of what lives before it collects (the web process peaked at
# 624-693 MiB, with six busy processes beside it or none), where one that
# lets it double first, paced by the memory of a machine of several GiB, let
# it reach 903-1016.
garbage_goes() {
  search garbage
  wait_until 60 eval '[ "$(players_last_field garbage state)" = throwing ]' || fail "the page did not start: $(players_last garbage)"
  # (the page throws for 30 s; a page that stops reporting does not hold the case)
  local peak=0 resident until=$((SECONDS + 60))
  while [ "$(players_last_field garbage state)" = throwing ] && [ "$SECONDS" -lt "$until" ]; do
    resident=$(web_resident_mib)
    [ "$resident" -le "$peak" ] || peak=$resident
    sleep 0.2
  done
  [ "$(players_last_field garbage state)" = done ] || fail "the page stopped: $(players_last garbage)"
  note "$(players_last_field garbage made) buffers of 8 MB thrown away; the web process at most $peak MiB"
  [ "$(players_last_field garbage made)" -ge 100 ] || fail "the page threw only $(players_last_field garbage made) buffers away"
  [ "$peak" -le "$GARBAGE_MOST_MIB" ] || fail "the web process reached $peak MiB (at most $GARBAGE_MOST_MIB)"
}
GARBAGE_MOST_MIB=780

keeps_what_lies_ahead() {
  awk -v end="$(players_last_field fed end)" 'BEGIN { exit !(end >= 111.5) }' ||
    fail "the buffer ends at $(players_last_field fed end)"
}

mkdir -p "$FILM_SITE"
[ -f "$PLAYERS_MEDIA/made" ] || fail "no media in $PLAYERS_MEDIA: build first"
cp -rs "$(cd "$PLAYERS_MEDIA" && pwd)/dash" "$FILM_SITE/" || fail "the media cannot be linked"
write_page
write_garbage_page
start_service stand-in --keep-alive --log-as target \
  script "$E2E_SOURCE_DIR/tests/e2e/lib/player_answers.pl" "$FILM_SITE"
start_program_via_proxy
search fed
wait_until 90 fed_finished || fail "the page did not finish feeding: $(players_last_field fed state) at $(players_last_field fed t) s"

e2e_case "a Media Source film fed faster than it plays plays on from where it was sought" plays_from_the_seek
e2e_case "what was played is dropped as more comes: the buffer holds at most 72 s (1,800 frames), from 30 s on" \
  drops_what_was_played
e2e_case "what lies ahead is kept: the buffer reaches the last append's end (112 s)" keeps_what_lies_ahead
e2e_case "a page's garbage goes before it piles up: 320 MB kept, 8 MB thrown away every 200 ms" garbage_goes
