#!/usr/bin/env bash
# The site link at the far right (seen when maximised) opens its address with
# the desktop's default handler for http addresses, or failing that with the
# default application for HTML documents. A recording script stands in for
# the user's browser. The link is purple under the pointer and dark red once
# the pointer has left after a click that opened it. The browser gets the
# person's environment, not what the program set for itself.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/site_link.bash"
e2e_dispatch "$@"

# name | types the recorder claims | types it is the default for | the
# person's GDK_BACKEND (one that leaves out X11, as some set for a Wayland session)
cases=(
  "scheme-and-html  x-scheme-handler/http;text/html;  x-scheme-handler/http,text/html"
  "scheme-only      x-scheme-handler/http;            x-scheme-handler/http            wayland"
  "html-only        text/html;                        text/html"
)
for row in "${cases[@]}"; do
  read -r name mime_types defaults backend <<<"$row"
  e2e_case "$name: the desktop's application for $defaults opens the site${backend:+ (GDK_BACKEND=$backend)}" \
    run_fresh 1024x768 check_case "$name" "$mime_types" "$defaults" opened $backend
done
