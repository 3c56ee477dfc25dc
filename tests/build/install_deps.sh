#!/usr/bin/env bash
# tools/install-deps against a stand-in apt-get (first on the path; sudo too,
# for a run as another user than root) that fails its first N fetches of the
# package lists with apt's words and status. A fetch that fails now and then
# is tried again, saying so in one line each, and the installation goes on; one
# that never succeeds ends the set-up with apt's own message and status, once.
set -euo pipefail
source_dir=${TAVIK_SOURCE_DIR:?TAVIK_SOURCE_DIR must name the source directory}

fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
apt_error="E: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease  Temporary failure resolving 'deb.debian.org'"
cat >"$work/bin/apt-get" <<STAND_IN
#!/usr/bin/env bash
for argument; do
  case "\$argument" in
    update)
      echo update >>"$work/calls"
      if [ "\$(grep -c update "$work/calls")" -le "\$FAILED_FETCHES" ]; then
        echo "$apt_error" >&2
        exit 100
      fi
      exit 0 ;;
    install) echo "install \$*" >>"$work/calls"; exit 0 ;;
  esac
done
exit 2
STAND_IN
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/apt-get" "$work/bin/sudo"

# run FAILED_FETCHES: the set-up of one package that is surely missing; its
# output in $work/out, its status in $status, the stand-in's calls in $work/calls.
missing_package=tavik-search-test-no-such-package
run() {
  : >"$work/calls"
  status=0
  env PATH="$work/bin:$PATH" FAILED_FETCHES="$1" INSTALL_DEPS_UPDATE_PAUSE=0 \
    "$source_dir/tools/install-deps" --sections run "$missing_package" >"$work/out" 2>&1 || status=$?
}
count() { grep -c -F -- "$1" "$2" || true; }

# (fetches failed, the set-up's status, fetches made, installs made, retry lines, apt's errors shown)
while read -r failed want_status want_fetches want_installs want_retries want_errors; do
  run "$failed"
  got="$status $(count update "$work/calls") $(count install "$work/calls") $(count 'trying again' "$work/out") $(count "$apt_error" "$work/out")"
  want="$want_status $want_fetches $want_installs $want_retries $want_errors"
  [ "$got" = "$want" ] || fail "with $failed failed fetches: status, fetches, installs, retry lines, apt errors shown are $got, not $want; output:
$(cat "$work/out")"
  echo "ok: $failed failed fetches: status $status, $want_fetches fetches, $want_installs installs, $want_retries retry lines, apt's error shown $want_errors times"
done <<'CASES'
0 0 1 1 0 0
2 0 3 1 2 0
9 100 4 0 3 1
CASES

run 2
grep -q "install.*$missing_package" "$work/calls" || fail "the missing package was not installed: $(cat "$work/calls")"
retry_line=$(grep 'trying again' "$work/out" | head -n 1)
[ "$retry_line" = "Fetching the package lists failed (attempt 1 of 4); trying again in 0 s" ] ||
  fail "the retry line reads: $retry_line"
echo "ok: each retry is one line: $retry_line"
