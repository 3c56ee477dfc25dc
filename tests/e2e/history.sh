#!/usr/bin/env bash
# Keys and mouse buttons over the web view that a browser has: Alt+Left and
# Alt+Right, the mouse's back and forward buttons and the keyboard's own
# Back and Forward keys go through the view's history; F5, Ctrl+R and the
# Reload key reload. Backspace does not go back. In the edit box the same keys
# keep the box's behaviour. A key the page does not take reaches it once, and
# after Tab has left the page and Shift+Tab come back, the next key too.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/pages.bash"

# Three pages, each with a grey link to the next at (0, 0) to (200, 100) of
# the page; each reports how it was shown (navigate, reload, back_forward)
# and the keys it gets.
pages_make_dir
for n in 1 2 3; do
  cat >"$PAGES_DIR/p$n.html" <<PAGE
<!DOCTYPE html><html><head><meta charset="utf-8"><title>p$n</title><script>
var sent = 0, queue = [], sending = false;
// One report at a time: requests sent at once may reach the service in
// another order than the keys came.
function report(what) { queue.push('/report?page=p$n&' + what + '&n=' + (++sent)); sendNext(); }
function sendNext() {
  if (sending || !queue.length) return;
  sending = true;
  var image = new Image();
  image.onload = image.onerror = function () { sending = false; sendNext(); };
  image.src = queue.shift();
}
addEventListener('pageshow', function () {
  report('nav=' + performance.getEntriesByType('navigation')[0].type);
});
addEventListener('keydown', function (e) { report('key=' + e.key); });
</script></head><body style="margin:0">
<a href="/p$((n + 1))" style="display:block;width:200px;height:100px;background:#ccc">p$((n + 1))</a>
</body></html>
PAGE
done

# The reports after the first SINCE, modifier keys left out.
reports_since() {
  pages_reports | tail -n +$(($1 + 1)) | sed 's/&n=[0-9]*$//' | grep -v -E 'key=(Alt|Control|Shift)$' | tr '\n' ' '
}
# reports_are SINCE EXPECTED: the reports after the first SINCE are exactly EXPECTED.
reports_are() { [ "$(reports_since "$1")" = "$2" ] || why "reports '$(reports_since "$1")', expected '$2'"; }

view_point() { client_to_screen "$E2E_WIN" 300 150; } # blank page, right of the link

# Where the view's input goes; set by case_links.
x="" y=""

# The cases follow one another on one program: each starts where the one
# before left the view (p3 shown with the focus in the page, then history).
case_links() {
  local before n
  before=$(pages_report_count)
  search p1
  wait_until 15 reports_are "$before" "page=p1&nav=navigate " || fail "the first page: $E2E_WHY"
  for n in 2 3; do
    read -r x y < <(client_to_screen "$E2E_WIN" 100 90)
    before=$(pages_report_count)
    xdotool mousemove "$x" "$y" click 1
    wait_until 15 reports_are "$before" "page=p$n&nav=navigate " || fail "following the link to p$n: $E2E_WHY"
  done
}

# A key the page does not take reaches it once (then the next key). Tab
# from the page's link leaves the view; Shift+Tab comes back, and the next
# key reaches the page. (After case_links.)
case_keys_in_page() {
  local before keys="page=p3&key=x page=p3&key=y page=p3&key=Tab page=p3&key=Tab "
  read -r x y < <(view_point)
  xdotool mousemove "$x" "$y" click 1 # the focus into the page
  before=$(pages_report_count)
  xdotool key x y Tab Tab
  wait_until 15 reports_are "$before" "$keys" || fail "keys in the page: $E2E_WHY"
  xdotool key shift+Tab z
  wait_until 15 reports_are "$before" "${keys}page=p3&key=z " || fail "keys in the page: $E2E_WHY"
}

# input (xdotool words) | what the view shows next. Backspace in the page
# does nothing: right after it, the positive control F5 reloads the same page.
# (After case_links: p1, p2, p3 in the history, p3 shown.)
case_history_keys() {
  local rows=(
    "key alt+Left         | page=p2&nav=back_forward"
    "key alt+Left         | page=p1&nav=back_forward"
    "key alt+Right        | page=p2&nav=back_forward"
    "click 8              | page=p1&nav=back_forward"
    "click 9              | page=p2&nav=back_forward"
    "key XF86Back         | page=p1&nav=back_forward"
    "key XF86Forward      | page=p2&nav=back_forward"
    "key F5               | page=p2&nav=reload"
    "key ctrl+r           | page=p2&nav=reload"
    "key XF86Reload       | page=p2&nav=reload"
    "key BackSpace        | page=p2&key=Backspace"
    "key F5               | page=p2&nav=reload"
  )
  local row input expected before
  read -r x y < <(view_point)
  for row in "${rows[@]}"; do
    input=${row%%|*} expected=${row#*| }
    before=$(pages_report_count)
    xdotool mousemove "$x" "$y" $input
    wait_until 15 reports_are "$before" "$expected " || fail "$input: $E2E_WHY"
    note "$input -> $expected"
  done
}

# The requests after the log's first LOGGED lines, the pages' reports left out.
requests_since() { log_since "$1" | grep -v '^/report?' | tr '\n' ' '; }
requests_since_are() { [ "$(requests_since "$1")" = "$2" ]; }

# In the edit box: Backspace deletes, Alt+Left, F5 and Ctrl+R leave the
# view alone: the only request that follows is the search for the box's
# text. Then a click back into the page, and Alt+Left goes back again.
# (After case_history_keys: p2 shown, p1 before it.)
case_keys_in_edit_box() {
  local before logged
  read -r x y < <(client_to_screen "$E2E_WIN" 260 20)
  before=$(pages_report_count)
  logged=$(log_lines)
  xdotool mousemove "$x" "$y" click 1 key --clearmodifiers ctrl+a BackSpace
  xdotool type abc
  xdotool key BackSpace alt+Left F5 ctrl+r
  read -r x y < <(client_to_screen "$E2E_WIN" 396 20)
  xdotool mousemove "$x" "$y" click 1
  wait_until 15 requests_since_are "$logged" "/so.asp?k=ab " ||
    fail "keys in the edit box, then a search: the view requested '$(requests_since "$logged")', expected only the search for ab"
  read -r x y < <(view_point)
  xdotool mousemove "$x" "$y" click 1 key alt+Left
  wait_until 15 reports_are "$before" "page=p2&nav=back_forward " || fail "Alt+Left after the search: $E2E_WHY"
}

start_in_front() {
  start_program_via_proxy
  activate "$E2E_WIN"
}

pages_start
e2e_program_for_cases start_in_front
e2e_case "a search and two links lead through three pages" case_links
e2e_case "keys the page does not take reach it once; Tab leaves the view and Shift+Tab comes back" case_keys_in_page
e2e_case "back, forward and reload keys and mouse buttons move through the history; Backspace does not" \
  case_history_keys
e2e_case "in the edit box Backspace deletes and the history keys leave the view alone" case_keys_in_edit_box
