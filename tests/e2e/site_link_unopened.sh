#!/usr/bin/env bash
# The site link with nothing on the desktop to open http addresses or HTML
# documents: a click opens nothing and the link stays (or turns back) blue.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/site_link.bash"
e2e_dispatch "$@"

# The only application of the test's desktop takes PNG pictures.
e2e_case "with no application for web pages, a click on the link opens nothing and says so" \
  run_fresh 1024x768 check_case no-handler "image/png;" image/png nothing
e2e_case "a visited link that then fails to open" run_fresh 1024x768 check_visited_then_failed
