# What the scripts/run tests share, sourced by them: free loopback ports,
# the failure line, and the WARDEX_* variables that put a whole run (data,
# settings, ports, passwords) into the test's own work folder.

# A loopback port nothing listens on.
free_port() {
  local port
  # Below the kernel's range for outgoing connections' local ports
  # (32768 up), so that no connection made meanwhile takes it.
  while :; do
    port=$(( (RANDOM % 12000) + 20000 ))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
}

fail() { echo "FAIL: $*" >&2; exit 1; }

# none_left PATTERN: true once no process's command line holds PATTERN; a
# stopped run's last processes take their time to end on a loaded machine.
# False after two minutes.
none_left() {
  local _
  for _ in $(seq 1 1200); do
    pgrep -f "$1" >/dev/null || return 0
    sleep 0.1
  done
  ! pgrep -f "$1" >/dev/null
}

# world_env WORK BUILD_DIR CLIPS_DIR NAME: NAME starts the admin password.
world_env() {
  local work=$1 build=$2 clips=$3 name=$4
  export WARDEX_BUILD_DIR=$build
  export WARDEX_RUN_DIR=$work/run
  export WARDEX_CLIPS_DIR=$clips
  export WARDEX_DB_DATA=$work/db
  export WARDEX_DB_INI=$work/database.ini
  export WARDEX_SERVER_DB_INI=$work/server-database.ini
  export WARDEX_DB_PORT=$(free_port)
  export WARDEX_DEVICE_PORT=$(free_port)
  export WARDEX_DEVICE_SEARCH_PORT=$(free_port)
  export WARDEX_SERVER_PORT=$(free_port)
  export WARDEX_CLOUD_REGION_PORT=$(free_port)
  export WARDEX_CLOUD_SEARCH_PORT=$(free_port)
  export WARDEX_CLOUD_INI=$work/cloud.ini
  # The client's settings (its last server among them) too: the user's own
  # stay as they are.
  export XDG_CONFIG_HOME=$work/config
  # Given passwords: nothing is written beside the programs.
  export WARDEX_ADMIN_PASSWORD=$name-$RANDOM$RANDOM
  export WARDEX_STORAGE_PASSWORD=$(head -c 2048 /dev/urandom | tr -dc 'a-z' | head -c 14)
  export WARDEX_CLOUD_DEVICE_PASSWORD=cloud-$RANDOM$RANDOM
}
