# Pages of the players tests for what a person meets watching a whole film:
# a film that starts with its sound on the person's click, and subtitles.
# Written into the players' site (players.bash) beside the players' pages.
#
# person_pages_install FOLDER: the link pages, the film page and subs.js.
# person_subtitle_page FOLDER ROW PLAYER SOURCE [OFF_AFTER]: FOLDER/ROW.html,
# a page of player_pages.bash's kind (or dplayer_hls: DPlayer without its own
# subtitle option; video_track: a plain <video> with a `default` <track>, the
# strip giving its container the whole screen; video_track_element: the same,
# giving the <video> element) whose film has subtitles (subs/film.vtt, or
# SOURCE's own rendition), reported by subs.js.

person_pages_install() {
  local out=$1
  # A results page's play link (the whole top left of the page, blue): to the
  # film page in the view, in a page's window (target=_blank), or to a page
  # that has the film page in a frame, as film sites put their players.
  local target address
  for target in view window frame; do
    address="sound_film.html?row=clicked_$target"
    [ "$target" != frame ] || address=frame_film.html
    cat >"$out/link_$target.html" <<PAGE
<!DOCTYPE html><html><head><meta charset="utf-8"><title>link_$target</title>
<style>body{margin:0}a{position:absolute;left:0;top:0;width:480px;height:270px;background:#2040c0;color:#fff}</style>
</head><body><a href="$address" $([ $target = window ] && echo 'target="_blank"')>播放</a>
<script>new Image().src = '/report?row=link_$target&phase=loaded';</script></body></html>
PAGE
  done
  echo '<!DOCTYPE html><title>frame_film</title><iframe src="sound_film.html?row=clicked_frame" width="400" height="300"></iframe>' \
    >"$out/frame_film.html"
  # The play link inside a frame, which it navigates (a site's player frame
  # whose own link starts the film).
  cat >"$out/link_inframe.html" <<'PAGE'
<!DOCTYPE html><html><head><meta charset="utf-8"><title>link_inframe</title><style>body{margin:0}</style></head>
<body><iframe src="frame_link.html" width="480" height="270" style="border:0;position:absolute;left:0;top:0"></iframe>
<script>new Image().src = '/report?row=link_inframe&phase=loaded';</script></body></html>
PAGE
  cat >"$out/frame_link.html" <<'PAGE'
<!DOCTYPE html><html><head><meta charset="utf-8"><style>body{margin:0}a{position:absolute;left:0;top:0;width:480px;height:270px;background:#2040c0;color:#fff}</style>
</head><body><a href="sound_film.html?row=clicked_inframe">播放</a></body></html>
PAGE
  # The film page: its film starts itself with its sound (autoplay, and
  # play() as players call it); beside it a muted film that starts itself,
  # which any page may (the control of "nothing started").
  cat >"$out/sound_film.html" <<'PAGE'
<!DOCTYPE html><html><head><meta charset="utf-8"><title>sound_film</title></head><body>
<video id="film" src="clip.mp4" width="320" height="180" autoplay></video>
<video id="muted" src="clip.webm" width="160" height="90" autoplay muted loop></video>
<script>
var row = new URLSearchParams(location.search).get('row') || document.title;
var film = document.getElementById('film'), muted = document.getElementById('muted'), refused = '';
film.play().catch(function (e) { refused = e.name; });
setInterval(function () {
  new Image().src = '/report?row=' + row + '&phase=sound&paused=' + (film.paused ? 1 : 0) + '&muted=' +
    (film.muted ? 1 : 0) + '&t=' + film.currentTime.toFixed(2) + '&refused=' + refused + '&control=' +
    muted.currentTime.toFixed(2);
}, 300);
</script></body></html>
PAGE
  # What the page's <video> shows of its text tracks: each track's kind and
  # mode, the showing one's label and language, the text of the cue shown (or
  # of DPlayer's own subtitle box), the element's time and whether the page
  # has the whole screen. With OFF_AFTER set, once a cue has shown that long
  # the page switches the track off as the native controls' menu does, then
  # pauses and plays again: the track must stay off.
  cat >"$out/subs.js" <<'SUBS'
var subs = {shownSince: null, off: 0};
subs.tick = function () {
  var video = document.querySelector('video');
  if (!video) return;
  var modes = [], shown = '', showing = '', i, track;
  for (i = 0; i < video.textTracks.length; i++) {
    track = video.textTracks[i];
    modes.push(track.kind + '-' + track.mode);
    if (track.mode === 'showing') showing = track.label + '/' + track.language;
    if (track.mode === 'showing' && track.activeCues && track.activeCues.length) shown = track.activeCues[0].text;
  }
  var own = document.querySelector('.dplayer-subtitle');
  if (own && own.textContent) shown = own.textContent;
  if (shown && subs.shownSince === null) subs.shownSince = Date.now();
  if (window.OFF_AFTER && subs.shownSince !== null && !subs.off && Date.now() - subs.shownSince > OFF_AFTER * 1000) {
    for (i = 0; i < video.textTracks.length; i++) video.textTracks[i].mode = 'disabled';
    subs.off = 1;
    video.pause();
    video.play();
  }
  new Image().src = '/report?row=' + document.title + '&phase=subs&modes=' + modes.join(',') + '&shown=' +
    encodeURIComponent(shown) + '&track=' + encodeURIComponent(showing) + '&off=' + subs.off + '&t=' +
    video.currentTime.toFixed(2) + '&paused=' + (video.paused ? 1 : 0) + '&fs=' + (document.fullscreenElement ? 1 : 0);
};
setInterval(subs.tick, 300);
SUBS
}

# The cues in colours the test finds on the screen, found nowhere in the
# test picture (whose bars and band are of full colours): blue on tan.
PERSON_CUE_STYLE='<style>video::cue{color:#3050a0;background:#c89664}</style><script src="subs.js"></script>'

person_subtitle_page_body() {
  local player=$1 source=$2
  case $player in
    video_track | video_track_element)
      cat <<PAGE
$PERSON_CUE_STYLE</head><body><div id="box">
<video id="video" src="$source" width="480" height="270" controls muted autoplay loop playsinline>
<track kind="subtitles" srclang="zh" label="中文" src="subs/film.vtt" default></video></div>
PAGE
      # (the strip gives the <video> element itself the whole screen)
      [ "$player" = video_track ] ||
        echo '<script>watch.fullscreen = function () { document.getElementById("video").requestFullscreen(); };</script>'
      ;;
    dplayer)
      cat <<PAGE
<script src="subs.js"></script><script src="hls.min.js"></script><script src="DPlayer.min.js"></script></head>
<body><div id="box"></div>
<script>
var dp = new DPlayer({container: document.getElementById('box'), video: {url: '$source'},
  subtitle: {url: 'subs/film.vtt', type: 'webvtt'}});
dp.on('error', function () { watch.fail('dplayer'); });
dp.video.muted = true;
dp.play();
watch.seek = function (t) { dp.seek(t); };
watch.fullscreen = function () { dp.fullScreen.request('browser'); };
</script>
PAGE
      ;;
    # (DPlayer as player_pages.bash sets it up, with no subtitle option: it
    # hands the element the playlist)
    dplayer_hls) printf '%s' "$PERSON_CUE_STYLE" && player_page_body dplayer "$source" ;;
    *) printf '%s' "$PERSON_CUE_STYLE" && player_page_body "$player" "$source" ;;
  esac
}

person_subtitle_page() {
  local out=$1 row=$2 player=$3 source=$4 off_after=${5:-0}
  {
    player_page_start "$row" 1 60 && echo "<script>var OFF_AFTER = $off_after;</script>" &&
      person_subtitle_page_body "$player" "$source" && player_page_end
  } >"$out/$row.html"
}
