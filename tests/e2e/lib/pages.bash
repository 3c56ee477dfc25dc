# A stand-in film site for the tests of what happens inside the view: an HTTP
# proxy that answers a search for NAME (/so.asp?k=NAME) and the path /NAME
# with the page PAGES_DIR/NAME.html, /NAME.webm with that video, and
# /report?... (what a page tells the test) with 204. Every request target is
# logged, one a line, in SERVICE_LOG. Loaded by the scripts that use it.

PAGES_DIR=$E2E_TMP/pages

# pages_make_dir: PAGES_DIR made, for the pages written before pages_start.
pages_make_dir() { mkdir -p "$PAGES_DIR"; }
# pages_start: the site on a free port (start_service's variables).
pages_start() {
  pages_make_dir
  start_service stand-in --log-as target folder "$PAGES_DIR"
}

# The reports pages made so far (what follows /report?), one a line.
pages_reports() { sed -n 's|^/report?||p' "$SERVICE_LOG"; }
pages_report_count() { pages_reports | wc -l; }
pages_last_report() { pages_reports | tail -n 1; }
