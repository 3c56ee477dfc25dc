# Sourced by the end-to-end helpers.

# holds_for SECONDS command args...: true when the command succeeds at every
# look over the whole time, for a "nothing changes" check that must watch as
# long as its positive case would wait for the change. Clock time, so that
# slow looks on a loaded machine do not stretch it.
holds_for() {
  local seconds=$1
  shift
  local until=$((${EPOCHREALTIME/./} + seconds * 1000000))
  while [ "${EPOCHREALTIME/./}" -lt "$until" ]; do
    "$@" || return 1
    sleep 0.05
  done
  "$@"
}
