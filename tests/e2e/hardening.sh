#!/usr/bin/env bash
# The program and its engine module, which take addresses, file names and
# pages' data from the network, are built hardened as Debian builds its
# programs: PIE, full RELRO (BIND_NOW), the stack protector, _FORTIFY_SOURCE's
# checked functions and, on x86-64, control-flow protection (lib/hardening_check.py
# says how each is read). install.sh checks the Debian package's files too.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"

case_hardened() {
  local report line
  command -v readelf >/dev/null && command -v objdump >/dev/null ||
    fail "readelf and objdump are missing (binutils, which tools/install-deps brings with g++)"
  report=$(python3 "$E2E_LIB/hardening_check.py" \
    "$E2E_BINARY" "$E2E_BUILD_DIR/tavik-web-engine.so" "$E2E_BUILD_DIR/gstreamer/libtaviksoundwait.so") || fail "not hardened: $report"
  while read -r line; do note "$line"; done <<<"$report"
}
e2e_case "the program and its engine module are built hardened" case_hardened
