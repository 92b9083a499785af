#!/usr/bin/env bash
# scripts/run as a new user meets it: one command brings the whole world up
# (database seeded with the device's 16 channels and the 4x4 view, the device
# with its control socket, the server host, the simulated cloud); the printed
# command reaches the device; Ctrl-C leaves no process behind. Then --empty:
# a database of its own with no users, while the usual data folder stays as
# it was. Last, a first run without a clip folder says it makes the clips.
#   run-world.sh SOURCE_DIR BUILD_DIR CLIPS_DIR
set -euo pipefail
src=${1:?source folder}
build=${2:?build folder}
clips=${3:?clips folder}
work=$(mktemp -d /tmp/wardex-run-world.XXXXXX)
runner=""
cleanup() {
  if [ -n "$runner" ]; then kill -INT -- "-$runner" 2>/dev/null || true; wait "$runner" 2>/dev/null || true; fi
  WARDEX_DB_DATA=$work/db "$src/scripts/db" stop >/dev/null 2>&1 || true
  pkill -KILL -f "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "${BASH_SOURCE[0]}")/world-env.sh"
world_env "$work" "$build" "$clips" run-world
unset DISPLAY

# start_run LOG [ARGS]: the run in a process group of its own, as a terminal
# would hold it; true once it says everything runs.
start_run() {
  local log=$1
  shift
  # Job control: the run gets a process group of its own and takes Ctrl-C as
  # from a terminal (without it a background job ignores SIGINT).
  set -m
  "$src/scripts/run" --no-build "$@" >"$log" 2>&1 &
  set +m
  runner=$!
  for _ in $(seq 1 900); do
    grep -q "are running" "$log" && return 0
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.1
  done
  return 1
}

# stop_run: Ctrl-C to the whole group, as a terminal sends it.
stop_run() {
  kill -INT -- "-$runner"
  # Generous: the run stops the database server too, slow on a loaded machine.
  for _ in $(seq 1 1200); do
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$runner" 2>/dev/null && fail "the run did not end on Ctrl-C"
  wait "$runner" 2>/dev/null || true
  runner=""
}

sql() {
  mariadb --no-defaults --socket="$1/sock" -u"$(id -un)" -N surveillancesystem -e "$2"
}

start_run "$work/first.log" || fail "the run did not come up: $(cat "$work/first.log")"
grep -q "127.0.0.1:$WARDEX_DB_PORT," "$work/first.log" || fail "run names another database port: $(cat "$work/first.log")"
# The secrets are patterns in a file, so that a search for them carries none
# on its own command line.
secrets=$work/secrets
(umask 077
 printf '%s\n' "$WARDEX_ADMIN_PASSWORD" "$WARDEX_STORAGE_PASSWORD" "$WARDEX_CLOUD_DEVICE_PASSWORD" >"$secrets"
 sed -n 's/^password=//p' "$WARDEX_DB_INI" >>"$secrets")
[ "$(wc -l <"$secrets")" -eq 4 ] || fail "the database settings name no password"
grep -q -F -f "$secrets" "$work/first.log" "$work/run/logs/"* && fail "a password was printed"

# No secret on any command line: any user of the computer may read them.
grep -q -x -F -f <(printf 'device_password=%s\n' "$WARDEX_CLOUD_DEVICE_PASSWORD") "$WARDEX_CLOUD_INI" ||
  fail "the cloud settings lack the given device password"
# The run's processes are known by their command lines (the client has no
# arguments of its own): the database, device, server host, cloud and, once
# it started, the client. (grep says 2 for processes that ended meanwhile.)
run_processes() {
  (grep -l -a -F -e "$work" -e "$build/bin/Wardex" /proc/[0-9]*/cmdline 2>/dev/null || true) | wc -l
}
for _ in $(seq 1 300); do
  [ "$(run_processes)" -ge 5 ] && break
  sleep 0.1
done
seen=$(run_processes)
[ "$seen" -ge 5 ] || fail "only $seen of the run's processes were found"
leaks=$(grep -l -a -F -f "$secrets" /proc/[0-9]*/cmdline 2>/dev/null || true)
for leak in $leaks; do
  fail "a secret on the command line of ${leak%/cmdline}: $(tr '\0' ' ' <"$leak")"
done

# Seeded: the device's 16 channels, the storage account, a 4x4 view.
[ "$(sql "$WARDEX_DB_DATA" "SELECT COUNT(*) FROM channel")" -ge 16 ] || fail "fewer than 16 channels seeded"
[ "$(sql "$WARDEX_DB_DATA" "SELECT COUNT(*) FROM userinfo WHERE UserName='hhyxkyccyf'")" = 1 ] ||
  fail "no storage account"
[ "$(sql "$WARDEX_DB_DATA" "SELECT COUNT(*) FROM viewinfo WHERE ViewLayoutType=8")" = 1 ] || fail "no 4x4 view"

# The printed command reaches the device and is answered.
command=$(sed -n 's/^run:   //p' "$work/first.log" | head -n 1)
[ -n "$command" ] || fail "no device command printed: $(cat "$work/first.log")"
answer=$(bash -c "$command")
[ "$answer" = ok ] || fail "the device answered \"$answer\" to: $command"

# The README's alarm example: the first channel's alarm is stored as the
# seeding left it, and its end time once the device stops reporting it (10 s
# after the last report). "none" while no row is there, "" while it is open.
alarm_end() {
  sql "$WARDEX_DB_DATA" "SELECT COALESCE(MAX(a.EndTime), 'none') FROM alarminfo a JOIN channel c
    ON a.ChannelGuid = c.Guid WHERE c.DisplayName = 'Simulated device_1'"
}
device_sock=$WARDEX_RUN_DIR/device.sock
[ "$(echo 'alarm 0 2000' | socat - UNIX-CONNECT:"$device_sock")" = ok ] || fail "the device took no alarm command"
for _ in $(seq 1 150); do [ -z "$(alarm_end)" ] && break; sleep 0.2; done
[ -z "$(alarm_end)" ] || fail "no open alarm of the first channel: $(alarm_end)"
[ "$(echo 'alarm-stop 0' | socat - UNIX-CONNECT:"$device_sock")" = ok ] || fail "the device took no alarm-stop"
for _ in $(seq 1 200); do case "$(alarm_end)" in ''|none) sleep 0.2 ;; *) break ;; esac; done
case "$(alarm_end)" in ''|none) fail "the alarm's end time was not written" ;; esac
[ "$(sql "$WARDEX_DB_DATA" "SELECT COUNT(*) FROM alarminfo")" = 1 ] || fail "more than one alarm row"

# Ctrl-C: nothing of the run is left.
stop_run
none_left "$work" || fail "processes left after Ctrl-C: $(pgrep -af "$work")"
grep -q "ended" "$work/first.log" && fail "a component was reported as ended: $(cat "$work/first.log")"

# --empty: no users, and the usual data folder untouched.
before=$(cd "$WARDEX_DB_DATA" && find . -type f -printf '%p %s %T@\n' | sort | sha256sum)
start_run "$work/empty.log" --empty || fail "the empty run did not come up: $(cat "$work/empty.log")"
[ "$(sql "$work/run/empty/db-data" "SELECT COUNT(*) FROM userinfo")" = 0 ] || fail "the empty run has users"
grep -q "seeded" "$work/empty.log" && fail "the empty run seeded: $(cat "$work/empty.log")"
stop_run
after=$(cd "$WARDEX_DB_DATA" && find . -type f -printf '%p %s %T@\n' | sort | sha256sum)
[ "$before" = "$after" ] || fail "the usual data folder changed during the empty run"
none_left "$work" || fail "processes left after the empty run: $(pgrep -af "$work")"

# A first run: no clip folder yet. The run says it makes the clips (stopped
# there: making them all takes minutes) instead of ending without a word.
export WARDEX_CLIPS_DIR=$work/first-clips
set -m
"$src/scripts/run" --no-build >"$work/fresh.log" 2>&1 &
set +m
runner=$!
for _ in $(seq 1 600); do
  grep -q "making the simulated device's test clips" "$work/fresh.log" && break
  kill -0 "$runner" 2>/dev/null || fail "a first run ended before it made its clips: $(cat "$work/fresh.log")"
  sleep 0.1
done
grep -q "making the simulated device's test clips" "$work/fresh.log" ||
  fail "a first run said nothing of its clips: $(cat "$work/fresh.log")"
stop_run
none_left "$work" || fail "processes left after the first run's Ctrl-C: $(pgrep -af "$work")"
echo "run-world: all checks passed"
