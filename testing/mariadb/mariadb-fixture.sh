#!/usr/bin/env bash
# Private MariaDB server for the tests (and benchmarks).
#   mariadb-fixture.sh start STATE_DIR SCHEMA_FILE
#   mariadb-fixture.sh stop STATE_DIR
#   mariadb-fixture.sh restart STATE_DIR [DOWN_SECONDS]
#   mariadb-fixture.sh halt STATE_DIR | resume STATE_DIR
# start: stops a server left behind by an earlier run of this STATE_DIR, makes a
# fresh data folder under /tmp, starts mariadbd on a free 127.0.0.1 port,
# creates the user "tarvel" with a new password (the tests' administrator,
# who makes their databases, roles and accounts) and the database
# "surveillancesystem" with the schema and its rights (rights.sql beside the
# schema), and writes STATE_DIR/mariadb-fixture.ini (mode 0600) for the tests
# to read.
# stop: ends that server (by its pid) and removes its data folder.
# restart: ends that server (by its pid), waits DOWN_SECONDS (default 0) and
# starts it again on the same data folder and port; halt and resume are its
# two halves.
set -euo pipefail

action=${1:?start or stop}
state=${2:?state folder}
ini="$state/mariadb-fixture.ini"
me=$(id -un)

server_of() {
  # The pid recorded in STATE_DIR, if it still runs a mariadbd on our folder.
  local pid datadir
  [ -f "$state/pid" ] && [ -f "$state/datadir" ] || return 1
  pid=$(cat "$state/pid")
  datadir=$(cat "$state/datadir")
  [ -r "/proc/$pid/cmdline" ] || return 1
  tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q -- "--datadir=$datadir" || return 1
  echo "$pid"
}

halt_server() {
  local pid i
  if pid=$(server_of); then
    kill -TERM "$pid" 2>/dev/null || true
    for i in $(seq 1 300); do
      [ -d "/proc/$pid" ] || break
      sleep 0.1
    done
    [ -d "/proc/$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  fi
}

stop_server() {
  halt_server
  if [ -f "$state/datadir" ]; then
    local datadir
    datadir=$(cat "$state/datadir")
    case "$datadir" in
      /tmp/wardex-mariadb.*) rm -rf "$datadir" ;;
    esac
  fi
  rm -f "$state/pid" "$state/datadir" "$ini"
}

free_port() {
  # A port nobody answers on; should another take it before the server binds,
  # the start is tried again on a new port. Ports below the kernel's
  # ephemeral range: a restart binds the same port again, and an outgoing
  # connection of another test must not be able to hold it meanwhile.
  local port i low
  low=$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || echo 32768)
  [ "${low:-0}" -gt 12000 ] || low=32768
  for i in $(seq 1 50); do
    port=$(( (RANDOM % (low - 11000)) + 10000 ))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

client() {
  mariadb --no-defaults --socket="$datadir/sock" -u"$me" "$@"
}

start_server() {
  local port=$1 pid i
  setsid mariadbd --no-defaults --datadir="$datadir" --socket="$datadir/sock" \
    --port="$port" --bind-address=127.0.0.1 --user="$me" \
    --pid-file="$datadir/mariadbd.pid" --log-error="$datadir/error.log" \
    --skip-name-resolve --max-connections=300 --max-allowed-packet=256M \
    --innodb-buffer-pool-size=256M --innodb-flush-log-at-trx-commit=0 \
    --innodb-doublewrite=0 --character-set-server=utf8mb4 \
    --collation-server=utf8mb4_unicode_ci --innodb-use-native-aio=0 \
    </dev/null >"$datadir/stdout.log" 2>&1 &
  pid=$!
  echo "$pid" >"$state/pid"
  for i in $(seq 1 300); do
    if ! [ -d "/proc/$pid" ]; then
      return 1
    fi
    if mariadb-admin --no-defaults --socket="$datadir/sock" -u"$me" ping >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

case "$action" in
  start)
    schema=${3:?schema file}
    # Tests read the schema again from the ini, from folders of their own.
    [ -r "$schema" ] && [ -s "$schema" ] || { echo "mariadb fixture: no schema at $schema" >&2; exit 1; }
    schema=$(realpath "$schema")
    rights=$(dirname "$schema")/rights.sql
    [ -r "$rights" ] || { echo "mariadb fixture: no rights at $rights" >&2; exit 1; }
    mkdir -p "$state"
    stop_server
    # The system tables' set-up has once failed on a busy machine over a
    # temporary table of its own: it gets a fresh folder and another try.
    installed=0
    for attempt in 1 2 3; do
      datadir=$(mktemp -d /tmp/wardex-mariadb.XXXXXX)
      echo "$datadir" >"$state/datadir"
      if mariadb-install-db --no-defaults --datadir="$datadir" --user="$me" \
        --auth-root-authentication-method=socket >"$datadir/install.log" 2>&1; then
        installed=1
        break
      fi
      cat "$datadir/install.log" >&2
      rm -rf "$datadir"
    done
    [ "$installed" -eq 1 ] || { echo "mariadb fixture: the system tables could not be set up" >&2; exit 1; }
    started=0
    for attempt in 1 2 3 4 5; do
      port=$(free_port)
      if start_server "$port"; then
        started=1
        break
      fi
      pid=$(cat "$state/pid"); kill -KILL "$pid" 2>/dev/null || true
      sleep 0.2
    done
    if [ "$started" -ne 1 ]; then
      echo "mariadb fixture: the server did not start" >&2
      tail -n 30 "$datadir/error.log" >&2 || true
      exit 1
    fi
    password=$(head -c 24 /dev/urandom | base64 | tr -d '/+=')
    client <<SQL
CREATE DATABASE surveillancesystem CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
CREATE USER 'tarvel'@'127.0.0.1' IDENTIFIED BY '$password';
CREATE USER 'tarvel'@'localhost' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'tarvel'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO 'tarvel'@'localhost' WITH GRANT OPTION;
SQL
    # Anonymous accounts would stand before the users' own accounts.
    client -N -e "SELECT Host FROM mysql.global_priv WHERE User = ''" | while read -r host; do
      client -e "DROP USER ''@'$host'"
    done
    client surveillancesystem <"$schema"
    client surveillancesystem <"$rights"
    tables=$(client -N -e "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'surveillancesystem'")
    if [ "${tables:-0}" -lt 1 ]; then
      echo "mariadb fixture: the schema $schema made no table" >&2
      stop_server
      exit 1
    fi
    umask 077
    cat >"$ini.tmp" <<INI
host=127.0.0.1
port=$port
user=tarvel
password=$password
database=surveillancesystem
schema=$schema
rights=$rights
INI
    mv "$ini.tmp" "$ini"
    echo "mariadb fixture: server on 127.0.0.1:$port, data in $datadir"
    ;;
  restart)
    [ -f "$state/datadir" ] && [ -f "$ini" ] || { echo "mariadb fixture: no server in $state" >&2; exit 1; }
    datadir=$(cat "$state/datadir")
    port=$(sed -n 's/^port=//p' "$ini")
    halt_server
    sleep "${3:-0}"
    start_server "$port" || { echo "mariadb fixture: the server did not start again" >&2; tail -n 20 "$datadir/error.log" >&2; exit 1; }
    echo "mariadb fixture: server restarted on 127.0.0.1:$port"
    ;;
  halt)
    halt_server
    echo "mariadb fixture: halted"
    ;;
  resume)
    [ -f "$state/datadir" ] && [ -f "$ini" ] || { echo "mariadb fixture: no server in $state" >&2; exit 1; }
    datadir=$(cat "$state/datadir")
    port=$(sed -n 's/^port=//p' "$ini")
    start_server "$port" || { echo "mariadb fixture: the server did not start again" >&2; tail -n 20 "$datadir/error.log" >&2; exit 1; }
    echo "mariadb fixture: server resumed on 127.0.0.1:$port"
    ;;
  stop)
    stop_server
    echo "mariadb fixture: stopped"
    ;;
  *)
    echo "usage: $0 start STATE_DIR SCHEMA_FILE | stop STATE_DIR | restart STATE_DIR [DOWN_SECONDS] | halt STATE_DIR | resume STATE_DIR" >&2
    exit 2
    ;;
esac
