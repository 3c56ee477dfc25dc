# Play pages of the web players film sites use, as their own documentation
# sets them up, for the players tests. Each page plays one source in one
# player, 480x270 at the top left of the page, with a strip below it
# (y 300 to 330) whose click asks the player, through its own API, for the
# whole screen. watch.js reports what the page's <video> element does.
#
# player_pages_install FOLDER: the players' scripts (from the build's npm
# folder, at the versions its lock file pins) and watch.js into FOLDER.
# player_page FOLDER ROW PLAYER SOURCE [SEEK_TO [PLAY_FOR]]: writes FOLDER/ROW.html.

PLAYER_NPM=$E2E_BUILD_DIR/tools/sample_service/player/node_modules

player_pages_install() {
  local out=$1 m=$PLAYER_NPM
  [ -f "$m/hls.js/dist/hls.min.js" ] || { echo "no players in $m: build first" >&2; return 1; }
  cp "$m/hls.js/dist/hls.min.js" "$m/dplayer/dist/DPlayer.min.js" "$m/video.js/dist/video.min.js" \
    "$m/video.js/dist/video-js.min.css" "$m/artplayer/dist/artplayer.js" "$m/plyr/dist/plyr.min.js" \
    "$m/plyr/dist/plyr.css" "$m/dashjs/dist/modern/umd/dash.all.min.js" \
    "$m/shaka-player/dist/shaka-player.compiled.js" "$m/mpegts.js/dist/mpegts.js" "$out/" || return 1
  cp "$m/xgplayer/dist/index.min.js" "$out/xgplayer.min.js" &&
    cp "$m/xgplayer/dist/index.min.css" "$out/xgplayer.min.css" &&
    cp "$m/xgplayer-hls/dist/index.min.js" "$out/xgplayer-hls.min.js" || return 1
  cat >"$out/watch.js" <<'WATCH'
// What the page's <video> element does, reported to the test three times a
// second as /report?row=..&phase=..: its time, how long it has played since it
// first played, readyState, error (the element's or the player's), paused, the
// picture's width, duration, seekable range, how many seeks it saw, whether
// the page has the whole screen and the viewport's size. Once it has played
// PLAY_FOR seconds with a picture and no error, the page seeks back
// through the player's API to SEEK_TO (a time, or 'window': 3 s back, within
// a live stream's window) and reports phase=seek with the target from then on.
var watch = {seek: null, fullscreen: null, failure: '', phase: 'play', target: -1, start: null, sent: 0,
  seeks: 0, seen: null, clicks: 0, fullscreenErrors: 0};
watch.fail = function (what) { watch.failure = what; };
watch.video = function () { return document.querySelector('video'); };
watch.range = function (ranges) {
  return ranges.length ? ranges.start(0).toFixed(2) + '-' + ranges.end(ranges.length - 1).toFixed(2) : 'none';
};
watch.report = function (video) {
  var state = video
    ? '&t=' + video.currentTime.toFixed(2) + '&played=' +
      (watch.start === null ? 0 : video.currentTime - watch.start).toFixed(2) + '&ready=' + video.readyState +
      '&error=' + (watch.failure || (video.error ? video.error.code : 0)) + '&paused=' + (video.paused ? 1 : 0) +
      '&w=' + video.videoWidth + '&d=' + video.duration.toFixed(2) + '&seekable=' + watch.range(video.seekable) +
      '&seeks=' + watch.seeks
    : '&novideo=1&error=' + (watch.failure || 0);
  new Image().src = '/report?row=' + document.title + '&phase=' + watch.phase + '&target=' +
    watch.target.toFixed(2) + state + '&fs=' + (document.fullscreenElement ? 1 : 0) + '&fse=' +
    (document.fullscreenElement ? document.fullscreenElement.tagName : '') + '&clicks=' + watch.clicks +
    '&fserr=' + watch.fullscreenErrors + '&vw=' + innerWidth + '&vh=' + innerHeight + '&n=' + (++watch.sent);
};
watch.tick = function () {
  var video = watch.video();
  if (video && video !== watch.seen) {
    watch.seen = video;
    video.addEventListener('seeking', function () { ++watch.seeks; });
  }
  if (video && watch.phase == 'play') {
    // (HAVE_CURRENT_DATA: the engine's own player reports no more than that
    // after a seek of its own at the start, while its time passes)
    var fine = !video.paused && video.readyState >= 2 && !watch.failure && !video.error;
    if (watch.start === null && fine && video.currentTime > 0) watch.start = video.currentTime;
    if (watch.start !== null && fine && video.currentTime - watch.start >= PLAY_FOR) {
      watch.target = SEEK_TO == 'window' ? video.currentTime - 3 : SEEK_TO;
      watch.phase = 'seek';
      (watch.seek || function (t) { video.currentTime = t; })(watch.target);
    }
  }
  watch.report(video);
};
// The strip below the player: a click (the person's gesture the browser asks
// for) hands the player the whole screen through its own API.
// (Counted, with the engine's refusals, for the test to tell a click that
// never arrived from one the page had.)
watch.goFullscreen = function () {
  ++watch.clicks;
  (watch.fullscreen || function () { document.getElementById('box').requestFullscreen(); })();
};
document.addEventListener('fullscreenerror', function () { ++watch.fullscreenErrors; });
addEventListener('error', function (e) { watch.fail('script-' + encodeURIComponent(e.message).slice(0, 60)); });
setInterval(watch.tick, 300);
WATCH
}

# The page's head; ROW, SEEK_TO, PLAY_FOR.
player_page_start() {
  cat <<PAGE
<!DOCTYPE html><html><head><meta charset="utf-8"><title>$1</title>
<style>body{margin:0;background:#fff}#box{position:absolute;left:0;top:0;width:480px;height:270px;background:#000}
#fs{position:absolute;left:0;top:300px;width:480px;height:30px;background:#ddd;text-align:center;line-height:30px}</style>
<script>var SEEK_TO = $2, PLAY_FOR = $3;</script><script src="watch.js"></script>
PAGE
}

player_page_end() {
  echo '<div id="fs" onclick="watch.goFullscreen()">全屏</div></body></html>'
}

# The player's own set-up, from its documentation; PLAYER SOURCE.
player_page_body() {
  local source=$2
  case $1 in
    dplayer)
      cat <<PAGE
<script src="hls.min.js"></script><script src="DPlayer.min.js"></script></head><body><div id="box"></div>
<script>
var dp = new DPlayer({container: document.getElementById('box'), video: {url: '$source', type: 'hls'}});
dp.on('error', function () { watch.fail('dplayer'); });
// (it has no muted autoplay of its own: muted, a browser lets a page start it)
dp.video.muted = true;
dp.play();
watch.seek = function (t) { dp.seek(t); };
watch.fullscreen = function () { dp.fullScreen.request('browser'); };
</script>
PAGE
      ;;
    videojs)
      local type=application/x-mpegURL
      [[ $source == *.mpd ]] && type=application/dash+xml
      cat <<PAGE
<link href="video-js.min.css" rel="stylesheet"><script src="video.min.js"></script></head><body>
<div id="box"><video id="player" class="video-js" controls autoplay muted playsinline width="480" height="270">
<source src="$source" type="$type"></video></div>
<script>
var player = videojs('player');
player.on('error', function () { watch.fail('videojs-' + (player.error() ? player.error().code : '')); });
watch.seek = function (t) { player.currentTime(t); };
watch.fullscreen = function () { player.requestFullscreen(); };
</script>
PAGE
      ;;
    xgplayer)
      cat <<PAGE
<link href="xgplayer.min.css" rel="stylesheet"><script src="xgplayer.min.js"></script>
<script src="xgplayer-hls.min.js"></script></head><body><div id="box"></div>
<script>
var config = {el: document.getElementById('box'), url: '$source', width: 480, height: 270, autoplay: true,
  autoplayMuted: true, plugins: []};
// HLS through its plug-in wherever Media Source Extensions are, as its documentation has it.
if (/\.m3u8/.test(config.url) && HlsPlayer.isSupported()) config.plugins.push(HlsPlayer);
var player = new Player(config);
player.on('error', function () { watch.fail('xgplayer'); });
watch.seek = function (t) { player.seek(t); };
watch.fullscreen = function () { player.getFullscreen(); };
</script>
PAGE
      ;;
    artplayer)
      cat <<PAGE
<script src="hls.min.js"></script><script src="artplayer.js"></script></head><body><div id="box"></div>
<script>
var art = new Artplayer({container: '#box', url: '$source', type: 'm3u8', autoplay: true, muted: true,
  fullscreen: true, customType: {
    m3u8: function (video, url, art) {
      if (Hls.isSupported()) {
        if (art.hls) art.hls.destroy();
        var hls = new Hls();
        hls.loadSource(url);
        hls.attachMedia(video);
        art.hls = hls;
        hls.on(Hls.Events.ERROR, function (e, data) { if (data.fatal) watch.fail('hls-' + data.details); });
      } else if (video.canPlayType('application/vnd.apple.mpegurl')) {
        video.src = url;
      } else {
        art.notice.show = 'Unsupported playback format: m3u8';
      }
    }}});
art.on('error', function () { watch.fail('artplayer'); });
watch.seek = function (t) { art.seek = t; };
watch.fullscreen = function () { art.fullscreen = true; };
</script>
PAGE
      ;;
    plyr)
      cat <<PAGE
<link href="plyr.css" rel="stylesheet"><script src="hls.min.js"></script><script src="plyr.min.js"></script>
</head><body><div id="box"><video id="player" playsinline controls muted autoplay></video></div>
<script>
var video = document.getElementById('player'), source = '$source';
if (Hls.isSupported()) {
  var hls = new Hls();
  hls.on(Hls.Events.ERROR, function (e, data) { if (data.fatal) watch.fail('hls-' + data.details); });
  hls.loadSource(source);
  hls.attachMedia(video);
} else {
  video.src = source;
}
var player = new Plyr(video, {autoplay: true, muted: true});
watch.seek = function (t) { player.currentTime = t; };
watch.fullscreen = function () { player.fullscreen.enter(); };
</script>
PAGE
      ;;
    hlsjs)
      cat <<PAGE
<script src="hls.min.js"></script></head><body>
<div id="box"><video id="video" width="480" height="270" controls muted autoplay playsinline></video></div>
<script>
var video = document.getElementById('video');
var hls = new Hls();
hls.on(Hls.Events.ERROR, function (e, data) { if (data.fatal) watch.fail('hls-' + data.details); });
hls.loadSource('$source');
hls.attachMedia(video);
</script>
PAGE
      ;;
    dashjs)
      cat <<PAGE
<script src="dash.all.min.js"></script></head><body>
<div id="box"><video id="video" width="480" height="270" controls muted autoplay playsinline></video></div>
<script>
var player = dashjs.MediaPlayer().create();
player.on(dashjs.MediaPlayer.events.ERROR, function () { watch.fail('dashjs'); });
player.initialize(document.getElementById('video'), '$source', true);
watch.seek = function (t) { player.seek(t); };
</script>
PAGE
      ;;
    shaka)
      cat <<PAGE
<script src="shaka-player.compiled.js"></script></head><body>
<div id="box"><video id="video" width="480" height="270" controls muted autoplay playsinline></video></div>
<script>
shaka.polyfill.installAll();
var player = new shaka.Player();
player.addEventListener('error', function (e) { watch.fail('shaka-' + e.detail.code); });
player.attach(document.getElementById('video')).then(function () { return player.load('$source'); })
  .catch(function (e) { watch.fail('shaka-' + e.code); });
</script>
PAGE
      ;;
    mpegts)
      cat <<PAGE
<script src="mpegts.js"></script></head><body>
<div id="box"><video id="video" width="480" height="270" controls muted autoplay playsinline></video></div>
<script>
var player = mpegts.createPlayer({type: 'flv', url: location.origin + '/$source'});
player.on(mpegts.Events.ERROR, function (type, detail) { watch.fail('mpegts-' + detail); });
player.attachMediaElement(document.getElementById('video'));
player.load();
player.play();
</script>
PAGE
      ;;
    video)
      cat <<PAGE
</head><body>
<div id="box"><video id="video" src="$source" width="480" height="270" controls muted autoplay playsinline></video></div>
PAGE
      ;;
    *) echo "player_page: no player '$1'" >&2; return 1 ;;
  esac
}

player_page() {
  local out=$1 row=$2 player=$3 source=$4 seek_to=${5:-1} play_for=${6:-2.5}
  { player_page_start "$row" "$seek_to" "$play_for" && player_page_body "$player" "$source" && player_page_end; } >"$out/$row.html"
}
