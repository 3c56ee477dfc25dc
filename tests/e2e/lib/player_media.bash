# The media of the players tests, made with ffmpeg into a folder at build time
# (tests/CMakeLists.txt): a moving test picture with a tone, small and short,
# in every form film sites serve.
#
#   clip.mp4                 H.264/AAC, 16 s
#   clip.webm                VP9/Opus, 16 s
#   clip.flv                 H.264/AAC in FLV, 16 s (the audio starts 23 ms after the
#                            picture, so mpegts.js seeks there before the first frame)
#   dash/manifest.mpd        DASH, H.264/AAC in fMP4 segments of 2 s
#   hls-ts/index.m3u8        HLS, MPEG-TS segments of 2 s
#   hls-fmp4/index.m3u8      HLS, fMP4 segments (EXT-X-MAP)
#   hls-master/master.m3u8   HLS, a master playlist of two qualities (320x180, 640x360)
#   hls-aes/index.m3u8       HLS, AES-128 segments whose key is fetched over HTTP (key.key)
#   hls-gap/index.m3u8       HLS, a clip of another size inserted between discontinuities
#   live/segmentN.ts         2 s segments of a 40 s stream; player_answers.pl serves
#                            live/index.m3u8, a sliding window over them
#
# player_make_media FOLDER
player_make_media() {
  local out=$1 seconds=16
  mkdir -p "$out"/{dash,hls-ts,hls-fmp4,hls-master,hls-aes,hls-gap,live}
  # (the picture moves everywhere, so a player's picture is seen to move)
  local picture="testsrc2=size=320x180:rate=25" tone="sine=frequency=440:beep_factor=4"
  local input=(-hide_banner -loglevel error -y -f lavfi -i "$picture:duration=$seconds"
    -f lavfi -i "$tone:duration=$seconds")
  local h264=(-c:v libx264 -preset ultrafast -tune zerolatency -profile:v baseline -pix_fmt yuv420p
    -b:v 300k -g 50 -keyint_min 50 -sc_threshold 0 -c:a aac -b:a 48k -ac 2)
  local hls=(-f hls -hls_time 2 -hls_playlist_type vod)
  ffmpeg "${input[@]}" "${h264[@]}" -movflags +faststart "$out/clip.mp4" &&
    ffmpeg "${input[@]}" -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -b:v 300k -c:a libopus -b:a 48k \
      "$out/clip.webm" &&
    ffmpeg "${input[@]}" "${h264[@]}" "$out/clip.flv" &&
    ffmpeg "${input[@]}" "${h264[@]}" -f dash -seg_duration 2 -use_template 1 -use_timeline 0 \
      "$out/dash/manifest.mpd" &&
    ffmpeg "${input[@]}" "${h264[@]}" "${hls[@]}" "$out/hls-ts/index.m3u8" &&
    ffmpeg "${input[@]}" "${h264[@]}" "${hls[@]}" -hls_segment_type fmp4 "$out/hls-fmp4/index.m3u8" ||
    return 1

  # Two qualities of the same picture, and the master playlist naming both.
  ffmpeg "${input[@]}" -filter_complex '[0:v]split=2[low][high];[high]scale=640:360[big]' \
    -map '[low]' -map 1:a -map '[big]' -map 1:a "${h264[@]}" -b:v:1 800k \
    "${hls[@]}" -var_stream_map 'v:0,a:0 v:1,a:1' -master_pl_name master.m3u8 \
    -hls_segment_filename "$out/hls-master/q%v-%d.ts" "$out/hls-master/q%v.m3u8" || return 1

  # AES-128: the key is a file of the site, named in the playlist by address.
  head -c 16 /dev/urandom >"$out/hls-aes/key.key"
  printf '%s\n%s\n%s\n' key.key "$out/hls-aes/key.key" "$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')" \
    >"$out/hls-aes/key-info"
  ffmpeg "${input[@]}" "${h264[@]}" "${hls[@]}" -hls_key_info_file "$out/hls-aes/key-info" \
    "$out/hls-aes/index.m3u8" || return 1

  # A discontinuity: 4 s of the clip, 4 s of an advert twice the size (its own
  # timestamps from 0), then the clip again.
  ffmpeg "${input[@]}" "${h264[@]}" "${hls[@]}" -hls_segment_filename "$out/hls-gap/a%d.ts" \
    "$out/hls-gap/a.m3u8" &&
    ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc=size=640x360:rate=25:duration=4" \
      -f lavfi -i "sine=frequency=660:duration=4" "${h264[@]}" "${hls[@]}" \
      -hls_segment_filename "$out/hls-gap/b%d.ts" "$out/hls-gap/b.m3u8" || return 1
  {
    printf '#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXT-X-MEDIA-SEQUENCE:0\n'
    printf '#EXTINF:2.000000,\na%d.ts\n' 0 1
    printf '#EXT-X-DISCONTINUITY\n'
    printf '#EXTINF:2.000000,\nb%d.ts\n' 0 1
    printf '#EXT-X-DISCONTINUITY\n'
    printf '#EXTINF:2.000000,\na%d.ts\n' 2 3
    printf '#EXT-X-ENDLIST\n'
  } >"$out/hls-gap/index.m3u8"

  # The live stream's segments; the playlist is the service's.
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "$picture:duration=40" -f lavfi -i "$tone:duration=40" \
    "${h264[@]}" -f segment -segment_time 2 -segment_format mpegts "$out/live/segment%d.ts" &&
    player_make_subtitled_media "$out"
}

# The subtitled media of the players tests' subtitle rows, into FOLDER:
#
#   subs/film.vtt            WebVTT, a cue every 2 s ("字幕 N") through the 16 s clips
#   hls-subs/master.m3u8     HLS, H.264/AAC in MPEG-TS with a WebVTT subtitle rendition
#                            (EXT-X-MEDIA TYPE=SUBTITLES, DEFAULT=YES, LANGUAGE="zh")
#   hls-subs/mapped.m3u8     the same film, its rendition's cues a minute later with
#                            X-TIMESTAMP-MAP=MPEGTS:<the film's first PTS>,LOCAL:00:01:00.000,
#                            so each shows at the same moment as master.m3u8's
#
# player_make_subtitled_media FOLDER
player_make_subtitled_media() {
  local out=$1 seconds=16 i
  mkdir -p "$out"/{subs,hls-subs}
  {
    printf 'WEBVTT\n'
    for ((i = 0; i < seconds; i += 2)); do
      printf '\n00:00:%02d.000 --> 00:00:%02d.000\n字幕 %d\n' "$i" $((i + 2)) $((i / 2 + 1))
    done
  } >"$out/subs/film.vtt"
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=320x180:rate=25:duration=$seconds" \
    -f lavfi -i "sine=frequency=440:beep_factor=4:duration=$seconds" -i "$out/subs/film.vtt" \
    -map 0:v -map 1:a -map 2:s -c:v libx264 -preset ultrafast -profile:v baseline -pix_fmt yuv420p \
    -b:v 300k -g 50 -keyint_min 50 -sc_threshold 0 -c:a aac -b:a 48k -ac 2 -c:s webvtt \
    -f hls -hls_time 2 -hls_playlist_type vod \
    -var_stream_map 'v:0,a:0,s:0,sgroup:subs,language:zh,name:film,default:yes' \
    -master_pl_name master.m3u8 -hls_segment_filename "$out/hls-subs/q%v-%d.ts" "$out/hls-subs/q%v.m3u8" &&
    player_map_subtitles "$out/hls-subs"
}

# player_map_subtitles FOLDER: mapped.m3u8 beside master.m3u8 (ffmpeg writes
# its WebVTT segments without X-TIMESTAMP-MAP, their cues counted from the
# film's first picture).
player_map_subtitles() {
  local out=$1 first_pts segment
  first_pts=$(ffprobe -v error -show_entries stream=start_time -of csv=p=0 "$out/qfilm-0.ts" |
    awk 'NF && (first == "" || $1 < first) { first = $1 } END { print first }') || return 1
  [ -n "$first_pts" ] || return 1
  sed 's/qfilm_vtt.m3u8/mapped_vtt.m3u8/' "$out/master.m3u8" >"$out/mapped.m3u8" &&
    sed 's/^qfilm\([0-9]*\)\.vtt$/mapped\1.vtt/' "$out/qfilm_vtt.m3u8" >"$out/mapped_vtt.m3u8" || return 1
  for segment in "$out"/qfilm[0-9]*.vtt; do
    awk -v mpegts="$(awk -v s="$first_pts" 'BEGIN { printf "%d", s * 90000 + 0.5 }')" '
      function later(time, parts, n) {
        n = split(time, parts, ":")
        time = (n == 3 ? parts[1] * 3600 : 0) + parts[n - 1] * 60 + parts[n] + 60
        return sprintf("%02d:%02d:%06.3f", int(time / 3600), int(time / 60) % 60, time - int(time / 60) * 60)
      }
      NR == 1 { print; print "X-TIMESTAMP-MAP=MPEGTS:" mpegts ",LOCAL:00:01:00.000"; next }
      $2 == "-->" { $1 = later($1); $3 = later($3) }
      { print }' "$segment" >"${segment/qfilm/mapped}" || return 1
  done
}
