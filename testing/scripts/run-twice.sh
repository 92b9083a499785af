#!/usr/bin/env bash
# scripts/run and scripts/db as a user meets them: a second run while the
# first is going fails with a clear line and leaves the first one's database
# alone; the port is the same everywhere; the data folder, the socket and
# database.ini are closed to other users; no anonymous test database.
#   run-twice.sh SOURCE_DIR BUILD_DIR CLIPS_DIR
set -euo pipefail
src=${1:?source folder}
build=${2:?build folder}
clips=${3:?clips folder}
work=$(mktemp -d /tmp/wardex-run-twice.XXXXXX)
first=""
cleanup() {
  if [ -n "$first" ]; then kill -TERM "$first" 2>/dev/null || true; wait "$first" 2>/dev/null || true; fi
  "$src/scripts/db" stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "${BASH_SOURCE[0]}")/world-env.sh"
world_env "$work" "$build" "$clips" run-twice

setsid "$src/scripts/run" --no-build >"$work/first.log" 2>&1 &
first=$!
for _ in $(seq 1 600); do
  grep -q "are running" "$work/first.log" && break
  kill -0 "$first" 2>/dev/null || break
  sleep 0.1
done
grep -q "are running" "$work/first.log" || fail "first run did not come up: $(cat "$work/first.log")"
grep -q "127.0.0.1:$WARDEX_DB_PORT[ ,]" "$work/first.log" || fail "run names another database port: $(cat "$work/first.log")"

# The second run: same ports, so its device cannot listen.
if WARDEX_RUN_DIR=$work/run2 "$src/scripts/run" --no-build >"$work/second.log" 2>&1; then
  fail "second run exited 0: $(cat "$work/second.log")"
fi
grep -q "simulated device did not start" "$work/second.log" || fail "no clear line: $(cat "$work/second.log")"
grep -q "are running" "$work/second.log" && fail "second run claims to run: $(cat "$work/second.log")"
"$src/scripts/db" status >/dev/null || fail "the second run stopped the first run's database"
kill -0 "$first" || fail "the first run ended"

# One port everywhere.
[ "$("$src/scripts/db" port)" = "$WARDEX_DB_PORT" ] || fail "db port disagrees"
"$src/scripts/db" status | grep -q "127.0.0.1:$WARDEX_DB_PORT\$" || fail "status: $("$src/scripts/db" status)"
grep -q "^port=$WARDEX_DB_PORT\$" "$WARDEX_DB_INI" || fail "database.ini names another port"
(unset WARDEX_DB_PORT; [ "$("$src/scripts/db" port)" = "$(sed -n 's/^port=//p' "$WARDEX_DB_INI")" ]) ||
  fail "without the variable the file's port is not used"

# Closed to other users, and no anonymous database.
[ "$(stat -c %a "$WARDEX_DB_DATA")" = 700 ] || fail "data folder mode $(stat -c %a "$WARDEX_DB_DATA")"
[ "$(stat -c %a "$WARDEX_DB_INI")" = 600 ] || fail "database.ini mode $(stat -c %a "$WARDEX_DB_INI")"
[ "$(stat -c %a "$WARDEX_CLOUD_INI")" = 600 ] || fail "cloud.ini mode $(stat -c %a "$WARDEX_CLOUD_INI")"
chmod 644 "$WARDEX_DB_INI"
"$src/scripts/db" start >/dev/null
[ "$(stat -c %a "$WARDEX_DB_INI")" = 600 ] || fail "start on a running server left database.ini $(stat -c %a "$WARDEX_DB_INI")"
databases=$(mariadb --no-defaults --socket="$WARDEX_DB_DATA/sock" -u"$(id -un)" -N -e "SHOW DATABASES")
echo "$databases" | grep -qx test && fail "the anonymous test database exists"

# Ending the first run stops what it started.
kill -TERM "$first"
wait "$first" 2>/dev/null || true
first=""
"$src/scripts/db" status >/dev/null && fail "the first run left its database running"
echo "run-twice: all checks passed"
