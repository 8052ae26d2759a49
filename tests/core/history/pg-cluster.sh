#!/usr/bin/env bash
# Starts or stops a throw-away PostgreSQL cluster for the valve history's tests:
#   pg-cluster.sh start STATE   creates it in a new temporary folder, listening only on a Unix
#                               socket in that folder, and writes the folder's path to STATE
#   pg-cluster.sh stop STATE    stops it and removes the folder
# PostgreSQL refuses to run as root; as root the cluster runs as the postgres system user.
set -euo pipefail
action=${1:?start or stop}
state=${2:?state file}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ]; then
  echo "pg-cluster: no PostgreSQL server under /usr/lib/postgresql (Debian package postgresql)" >&2
  exit 1
fi
run=()
if [ "$(id -u)" = 0 ]; then run=(runuser -u postgres --); fi

stop() {
  local dir
  dir=$(cat "$state")
  if [ -d "$dir/data" ]; then
    "${run[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  case "$dir" in /tmp/pl-pg.*) rm -rf "$dir" ;; esac
  rm -f "$state"
}

case "$action" in
start)
  # The server must not keep the test runner's pipes or files open (ctest waits for them to
  # close): only standard input, output and error reach it.
  for fd in /proc/self/fd/*; do
    n=${fd##*/}
    if [ "$n" -gt 2 ] 2>/dev/null; then eval "exec $n>&-" 2>/dev/null || true; fi
  done
  if [ -f "$state" ]; then stop; fi
  dir=$(mktemp -d /tmp/pl-pg.XXXXXX)
  chmod 755 "$dir"
  if [ "$(id -u)" = 0 ]; then chown postgres: "$dir"; fi
  if ! "${run[@]}" "$bin/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 --no-sync >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    rm -rf "$dir"
    exit 1
  fi
  # Only the socket in the folder: nothing another user or test run could reach or collide with.
  if ! "${run[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 120 \
      -o "-c listen_addresses='' -k $dir -c fsync=off -c max_connections=60" start >/dev/null; then
    cat "$dir/server.log" >&2
    rm -rf "$dir"
    exit 1
  fi
  echo "$dir" >"$state"
  ;;
stop)
  if [ -f "$state" ]; then stop; fi
  ;;
*)
  echo "usage: pg-cluster.sh start|stop STATE" >&2
  exit 1
  ;;
esac
