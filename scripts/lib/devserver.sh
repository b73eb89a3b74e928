# Sourced by the scripts and benchmarks that share against a development server of their own.
#
# start_devserver BIN DIR: starts BIN/devserver on loopback with the user "demo" and a fresh random
# password, its data and log under DIR, and waits until it has told its addresses. Sets password,
# server_pid, cas_url and community_url; the caller ends server_pid. Fails with the server's log
# when it did not start.
start_devserver() {
  local bin=$1 dir=$2
  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  KOR_DEVSERVER_PASSWORD=$password "$bin/devserver" --user demo --data-dir "$dir/data" \
    >"$dir/servers" 2>"$dir/devserver.log" &
  server_pid=$!
  for _ in $(seq 100); do [[ $(wc -l <"$dir/servers") -ge 2 ]] && break; sleep 0.1; done
  cas_url=$(awk '$1 == "CAS" { print $2 }' "$dir/servers")
  community_url=$(awk '$1 == "COMMUNITY" { print $2 }' "$dir/servers")
  [[ -n $cas_url && -n $community_url ]] || { echo "devserver did not start:" >&2; cat "$dir/devserver.log" >&2; return 1; }
}
