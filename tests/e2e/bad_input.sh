#!/usr/bin/env bash
# Awkward film names through the real edit box: only spaces, characters beyond
# the two-byte code page (emoji, Mongolian, CJK Extension B), a very long name,
# pasted control characters and line breaks, right-to-left marks. For each the
# box's text is read back, and one click of "搜索" must make exactly one results
# request, whose k= value is the box's text as escaped GB18030 bytes, and
# nothing else besides the results page's own load report.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"

log=$SERVICE_LOG

start_service sample

# query_value: the UTF-8 text on stdin as the query value the program must send:
# its GB18030 bytes, every byte outside A-Z a-z 0-9 - . _ ~ written as %XX.
# Fails when the text has no GB18030 form.
query_value() {
  iconv -f UTF-8 -t GB18030 | od -An -v -tx1 | awk '
    BEGIN { for (i = 0; i < 256; i++) byte[sprintf("%02x", i)] = i }
    {
      for (f = 1; f <= NF; f++) {
        n = byte[$f]
        if ((n >= 65 && n <= 90) || (n >= 97 && n <= 122) || (n >= 48 && n <= 57) ||
            n == 45 || n == 46 || n == 95 || n == 126)
          printf "%c", n
        else
          printf "%%%s", toupper($f)
      }
    }'
}

# shorten TEXT: TEXT itself, or its ends and length when it is long.
shorten() {
  local text=$1
  if [ "${#text}" -le 120 ]; then printf '%s' "$text"
  else printf '%s...%s (%d characters)' "${text:0:60}" "${text: -40}" "${#text}"; fi
}

# visible TEXT: TEXT with its control characters written as ^X.
visible() {
  local text=$1 code control
  for code in $(seq 1 31) 127; do
    printf -v control "\\x$(printf %02x "$code")"
    [[ $text == *"$control"* ]] || continue
    text=${text//"$control"/^$(printf "\\x$(printf %02x $(((code + 64) % 128)))")}
  done
  printf '%s' "$text"
}

# The results requests (so.asp, any host) among log lines FROM+1.., shortened.
results_requests_since() {
  awk -v from="$1" 'NR > from && tolower($3) ~ /\/so\.asp/ { print $2, $3, $4 }' "$log" |
    while IFS= read -r line; do shorten "$line"; echo; done
}

# check_requests FROM TO TARGET: the log lines FROM+1..TO, made by one click,
# are exactly one GET of TARGET from the search host plus the results page's
# load reports. Prints what is wrong, nothing when all is right.
check_requests() {
  awk -v from="$1" -v to="$2" -v target="$3" -v host="Host=$SEARCH_HOST" \
    -v beacon="$(beacon results)" '
    NR > from && NR <= to {
      if ($2 == "GET" && $3 == target && $4 == host) { hits++; next }
      if ($2 == "GET" && index($3, beacon) == 1 && $4 == host) next
      print "  unexpected request: " substr($0, 1, 160) (length($0) > 160 ? "..." : "")
    }
    END { if (hits != 1) print "  requests for the expected target: " hits + 0 }' "$log"
}

# The guard of query_value itself: worked out by hand from the GB18030 tables
# (U+1F600 and U+20000 are four-byte sequences whose second and fourth bytes
# are ASCII digits and stay unescaped).
guards=(
  '   |%20%20%20'
  '😀|%949%FC6'
  '𠀀|%952%826'
  $'a\tb|a%09b'
  $'第一行\n第二行|%B5%DA%D2%BB%D0%D0%0A%B5%DA%B6%FE%D0%D0'
)
case_guard() {
  local guard text hand got
  for guard in "${guards[@]}"; do
    text=${guard%%|*} hand=${guard#*|}
    got=$(printf '%s' "$text" | query_value)
    [ "$got" = "$hand" ] || fail "query_value of '$text' gives $got, worked out by hand: $hand"
  done
}

printf -v long '%32767s' ''
long=${long// /a}

# Name | how it goes into the box | text | what the box must then hold ("=": the
# text itself, "?": whatever it keeps) | value worked out by hand, or "-".
# Control characters are not pinned to a box behaviour; the request must carry
# what the box holds. (Seen: the box keeps pasted tabs, line breaks, CR and other
# controls; a lone line break is drawn as nothing, so "第一行第二行" is shown
# while the request carries %0A between the lines.)
rows=(
  'only spaces'         type  '   '                          '='  '%20%20%20'
  'emoji'               paste '😀'                           '='  '%949%FC6'
  'Mongolian (not 936)' paste 'ᠠᠡ'                           '='  '-'
  'CJK Ext. B'          paste '𠀀'                           '='  '%952%826'
  'mixed with Chinese'  paste '卧虎😀藏龙 𪚥🎬!'             '='  '-'
  '32767 x a'           paste "$long"                        '='  '-'
  'tab'                 paste $'a\tb'                        '?'  '-'
  'line break'          paste $'第一行\n第二行'              '?'  '-'
  'CR LF'               paste $'x\r\ny'                      '?'  '-'
  'C0 controls, DEL'    paste $'a\x01b\x07c\x1bd\x7fe'       '?'  '-'
  'RLM, RLO in Latin'   paste $'abc\u200Fdef\u202Eghi'       '='  '-'
  'RLO, RLM at ends'    paste $'\u202E\u200Fmovie\u202C\u200F' '=' '-'
  'BOM, NBSP, ZWJ'      paste $'\uFEFFa\u00A0b\u200Dc'       '='  '-'
)

box="$E2E_TMP/box.txt"
# Each row's click, "FROM|TARGET|NAME" a line (FROM: the log's lines before
# it), for the last case.
clicks="$E2E_TMP/clicks"
: >"$clicks"

# bad_input_row NAME HOW TEXT KEEPS HAND: the text into the box, then a click
# on 搜索 requests exactly what the box holds.
bad_input_row() {
  local name=$1 how=$2 text=$3 keeps=$4 hand=$5 held value target from loaded
  if [ "$how" = type ]; then set_text "$text"; else paste_text "$text"; fi
  read_box "$box" || fail "$name: the edit box's text could not be read back"
  held=$(cat "$box"; printf x) held=${held%x}
  if [ "$keeps" = '=' ] && [ "$held" != "$text" ]; then
    fail "$name: pasted '$(shorten "$text")' ($(printf '%s' "$text" | od -An -tx1 | head -c 120)), the box holds '$(shorten "$held")' ($(od -An -tx1 "$box" | head -c 120))"
  fi
  value=$(query_value <"$box") || fail "$name: the box's text has no GB18030 form"
  [ "$hand" = - ] || [ "$value" = "$hand" ] || fail "$name: expected value $value, by hand $hand"
  target="$SEARCH_PREFIX$value"

  from=$(log_lines)
  loaded=$(loaded_count results)
  click_control button
  echo "$from|$target|$name" >>"$clicks"
  wait_requests "$target" 1 ||
    fail "$name: no request for $(shorten "$target"); results requests made: $(results_requests_since "$from")"
  wait_loaded results $((loaded + 1)) || fail "$name: the results page did not load"
  note "box '$(visible "$(shorten "$held")")' requested as k=$(shorten "$value")"
}

# A last plain search ends the last row's requests; each click's requests are
# the log lines up to the next click. (Of the rows that ran before it.)
case_one_request_a_click() {
  local end_from entries j entry from rest target name to wrong
  end_from=$(log_lines)
  set_text 'end'
  click_control button
  wait_requests "${SEARCH_PREFIX}end" 1 || fail "no request for the last search"
  mapfile -t entries <"$clicks"
  [ "${#entries[@]}" -gt 0 ] || fail "no row ran before this case"
  for ((j = 0; j < ${#entries[@]}; j++)); do
    entry=${entries[j]} from=${entry%%|*} rest=${entry#*|} target=${rest%|*} name=${rest##*|}
    to=$end_from
    ((j + 1 < ${#entries[@]})) && to=${entries[j + 1]%%|*}
    wrong=$(check_requests "$from" "$to" "$target")
    [ -z "$wrong" ] || fail "$name: one click, other requests than the one expected:"$'\n'"$wrong"
  done
}

e2e_case "query_value agrees with ${#guards[@]} values worked out by hand" case_guard
e2e_program_for_cases start_program_via_proxy
for ((i = 0; i < ${#rows[@]}; i += 5)); do
  e2e_case "${rows[i]}: the box's text is requested as it holds it" \
    bad_input_row "${rows[i]}" "${rows[i + 1]}" "${rows[i + 2]}" "${rows[i + 3]}" "${rows[i + 4]}"
done
e2e_case "every click made exactly one results request and nothing else" case_one_request_a_click
