#!/usr/bin/env bash
# Hole punching through real NAT in network namespaces:
#   run-nat-tests.sh SCENARIO CLOUDSIM TEST_PROGRAM CLIP
# SCENARIO: cone (app and device each behind a masquerading router),
# symmetric (both routers map every destination to another port) or
# blocked (UDP between the two routers dropped by the cloud).
#
#   wa (app) 192.168.10.2 -- wra (NAT) 10.99.1.2 --\
#                                                   wc (cloud, router) 10.99.0.1
#   wd (device) 192.168.20.2 -- wrb (NAT) 10.99.2.2 -/
#   wx (third party) 192.168.30.2 -- wra (another LAN port, routed, no NAT)
#
# The cloud services listen on 10.99.0.1 in wc; the device runs in wd and
# the test program in wa. Like a home router, each NAT drops what arrives
# unasked from outside: a datagram that finds no mapping leaves no state
# behind that would make the router pick another port later.
# Needs root (network namespaces, veth, nftables); without it the script
# says so and ends with 77 (skipped).
set -uo pipefail

scenario=${1:?scenario}
cloudsim=${2:?cloudsim program}
program=${3:?test program}
clip=${4:?clip}

skip() {
  echo "SKIPPED: $*"
  exit 77
}

[ "$(id -u)" -eq 0 ] || skip "needs root to build network namespaces"
command -v ip >/dev/null || skip "needs ip (iproute2)"
command -v nft >/dev/null || skip "needs nft (nftables)"
command -v nsenter >/dev/null || skip "needs nsenter (util-linux)"
[ -r "$clip" ] || skip "no test clip $clip"

tag=w$$
ns_cloud=${tag}c ns_ra=${tag}ra ns_app=${tag}a ns_rb=${tag}rb ns_dev=${tag}d ns_third=${tag}x
namespaces=("$ns_cloud" "$ns_ra" "$ns_app" "$ns_rb" "$ns_dev" "$ns_third")
work=$(mktemp -d)
pids=()

cleanup() {
  local pid ns
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  for ns in "${namespaces[@]}"; do ip netns del "$ns" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*"
  [ -f "$work/test.log" ] && grep -A8 -E 'Failure|Expected|error:' "$work/test.log" | grep -v '^DEBUG\|^WARNING'
  for log in "$work"/*.log; do
    [ -f "$log" ] && { echo "--- $log"; tail -n 40 "$log"; }
  done
  exit 1
}

in_ns() {
  local ns=$1
  shift
  nsenter --net="/run/netns/$ns" "$@"
}

# Starts a program in a namespace in the background and records its pid:
# nsenter enters the namespace and becomes the program, so the pid is the
# program's own and cleanup ends it (a backgrounded shell function would
# record only the subshell, leaving the program running).
start_in_ns() {  # ns log program args...
  local ns=$1 log=$2
  shift 2
  nsenter --net="/run/netns/$ns" "$@" </dev/null >"$log" 2>&1 &
  pids+=($!)
}

for ns in "${namespaces[@]}"; do
  ip netns add "$ns" || skip "cannot make network namespace $ns"
  in_ns "$ns" ip link set lo up
done

# Each veth pair is made with its ends already in their namespaces: no name
# ever appears in the namespace this script started in.
link() {  # ns_a if_a addr_a ns_b if_b addr_b
  ip link add "$2" netns "$1" type veth peer name "$5" netns "$4" || fail "veth $2-$5"
  in_ns "$1" ip addr add "$3" dev "$2"
  in_ns "$4" ip addr add "$6" dev "$5"
  in_ns "$1" ip link set "$2" up
  in_ns "$4" ip link set "$5" up
}
link "$ns_cloud" ca0 10.99.1.1/24 "$ns_ra" ca1 10.99.1.2/24
link "$ns_cloud" cb0 10.99.2.1/24 "$ns_rb" cb1 10.99.2.2/24
link "$ns_ra" aa0 192.168.10.1/24 "$ns_app" aa1 192.168.10.2/24
link "$ns_rb" bb0 192.168.20.1/24 "$ns_dev" bb1 192.168.20.2/24
link "$ns_ra" xa0 192.168.30.1/24 "$ns_third" xa1 192.168.30.2/24
in_ns "$ns_cloud" ip addr add 10.99.0.1/32 dev lo
in_ns "$ns_ra" ip route add default via 10.99.1.1
in_ns "$ns_rb" ip route add default via 10.99.2.1
in_ns "$ns_app" ip route add default via 192.168.10.1
in_ns "$ns_dev" ip route add default via 192.168.20.1
in_ns "$ns_third" ip route add default via 192.168.30.1
for ns in "$ns_cloud" "$ns_ra" "$ns_rb"; do
  in_ns "$ns" sysctl -qw net.ipv4.ip_forward=1 || fail "ip_forward in $ns"
done

masquerade=masquerade
[ "$scenario" = symmetric ] && masquerade="masquerade fully-random"
for pair in "$ns_ra ca1" "$ns_rb cb1"; do
  set -- $pair
  in_ns "$1" nft -f - <<NFT || fail "nftables in $1"
table ip nat {
  chain postrouting {
    type nat hook postrouting priority srcnat; policy accept;
    oifname "$2" $masquerade
  }
}
table ip filter {
  chain input {
    type filter hook input priority filter; policy accept;
    iifname "$2" ct state new drop
  }
}
NFT
done
if [ "$scenario" = blocked ]; then
  in_ns "$ns_cloud" nft -f - <<'NFT' || fail "nftables in the cloud"
table ip filter {
  chain forward {
    type filter hook forward priority filter; policy accept;
    ip saddr 10.99.1.2 ip daddr 10.99.2.2 meta l4proto udp drop
    ip saddr 10.99.2.2 ip daddr 10.99.1.2 meta l4proto udp drop
  }
}
NFT
fi

# The device's login, as the set-up writes it for the simulated cloud.
export WARDEX_CLOUD_INI=$work/cloud.ini
(umask 077; printf '[cloud]\ndevice_user=admin\ndevice_password=admin\nlan_broadcast=192.168.10.255\nrelay_access=482915736\n' >"$WARDEX_CLOUD_INI")

start_in_ns "$ns_cloud" "$work/cloud.log" "$cloudsim" --address 10.99.0.1 --region-port 9988
for _ in $(seq 1 100); do grep -q "cloud ready" "$work/cloud.log" && break; sleep 0.05; done
line=$(grep "cloud ready" "$work/cloud.log") || fail "the cloud did not start"
gateway=$(sed -n 's/.* gateway \([0-9.:]*\) .*/\1/p' <<<"$line")
stun=$(sed -n 's/.* stun \([0-9.:]*\)$/\1/p' <<<"$line")

device=WDXNAT0000001
start_in_ns "$ns_dev" "$work/device.log" "$cloudsim" --no-cloud --device "$device" --device-address 0.0.0.0 \
  --gateway "$gateway" --stun "$stun" --clip "$clip"
for _ in $(seq 1 200); do grep -q "device $device" "$work/device.log" && break; sleep 0.05; done
grep -q "device $device ready" "$work/device.log" || fail "the device did not log in"

in_ns "$ns_app" env WARDEX_NAT_SCENARIO="$scenario" WARDEX_NAT_REGION=10.99.0.1 WARDEX_NAT_DEVICE="$device" \
  WARDEX_NAT_CLIP="$clip" WARDEX_NAT_APP_PUBLIC=10.99.1.2 WARDEX_NAT_DEVICE_PUBLIC=10.99.2.2 \
  WARDEX_NAT_APP_ADDRESS=192.168.10.2 WARDEX_NAT_THIRD_PARTY="/run/netns/$ns_third" \
  "$program" --gtest_brief=1 >"$work/test.log" 2>&1
status=$?
grep -E '^\[  (PASSED|FAILED|SKIPPED) ' "$work/test.log"
[ $status -eq 0 ] || fail "the test program failed in scenario $scenario"
grep -qE '^\[  PASSED  \] [1-9][0-9]* test' "$work/test.log" || fail "scenario $scenario ran no test"
echo "PASSED: scenario $scenario"
