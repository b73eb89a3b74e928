#!/bin/sh
# Runs the web-client benchmarks of a build (it builds nothing) and prints their ratios: login
# against curl, how long the first use of the shared client blocks, and, last, the upload against
# curl. The upload runs against the devserver and against an nginx started here from a generated
# configuration, on a free loopback port, with all its files in a scratch folder; no system
# service is touched. In each round of the upload the side that goes first alternates, the
# client's login is timed apart (curl is handed its session), nginx's log shows that it read each
# upload whole, and both processes' peak memory is printed.
#   bench/webclient/run-upload-bench.sh [BUILD_DIR] [bench_webclient_upload arguments: MiB... --rounds N]
set -eu
case "${1:-}" in
  -h|--help)
    sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
    echo "Environment: none read; PATH must hold curl and nginx (nginx-light)."
    exit 0 ;;
esac
build=${1:-build}
[ $# -gt 0 ] && shift
bin="$build/bin"
for program in bench_webclient_upload bench_webclient_upload_once; do
  if [ ! -x "$bin/$program" ]; then
    echo "missing $bin/$program: build the project first (cmake --build $build)" >&2
    exit 1
  fi
done
command -v curl >/dev/null || { echo "curl is needed for the comparison" >&2; exit 1; }

scratch=""
nginx_pid=""
cleanup() {
  if [ -n "$nginx_pid" ]; then
    kill "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
  fi
  [ -n "$scratch" ] && rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# nginx that reads every upload body whole into memory before it answers the fixed upload answer,
# and answers the service check and the token fetch of a login with a CAS session at hand.
write_nginx_config() {  # port
  {
    [ "$(id -u)" -eq 0 ] && echo "user nobody nogroup;"
    cat <<EOF
# One worker: every upload lands in the same memory, kept from the warm-up upload on.
worker_processes 1;
pid $scratch/nginx.pid;
lock_file $scratch/nginx.lock;
error_log $scratch/error.log warn;
load_module /usr/lib/nginx/modules/ngx_http_echo_module.so;
events { worker_connections 64; }
http {
  log_format upload '\$request_method \$uri \$status \$request_length';
  access_log $scratch/access.log upload;
  client_body_temp_path $scratch/body;
  proxy_temp_path $scratch/proxy;
  fastcgi_temp_path $scratch/fastcgi;
  scgi_temp_path $scratch/scgi;
  uwsgi_temp_path $scratch/uwsgi;
  client_max_body_size 0;
  client_body_buffer_size 2047m;
  client_body_in_single_buffer on;
  server {
    listen 127.0.0.1:$1;
    location = /api/passport/login { add_header Qolo-Auth-Ok 1; return 200 ''; }
    location = /api/index/tk { add_header X-QOLO bench-token; return 200 ''; }
    location = /api/media/addmedia/include_documents/true {
      echo_read_request_body;
      default_type application/json;
      echo -n '{"result":{"mediaUploaded":{"id_media":"1","media_type":"model"},"message":"Media uploaded"}}';
    }
    location / { return 404; }
  }
}
EOF
  } >"$scratch/nginx.conf"
}

start_nginx() {
  command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || return 1
  nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
  [ -f /usr/lib/nginx/modules/ngx_http_echo_module.so ] || return 1
  scratch=$(mktemp -d)
  chmod 711 "$scratch"  # the workers run as nobody when we are root
  tries=0
  while [ $tries -lt 20 ]; do
    tries=$((tries + 1))
    port=$(( $(od -An -N2 -tu2 /dev/urandom) % 30000 + 20000 ))
    write_nginx_config "$port"
    rm -f "$scratch/error.log"  # a port found taken on an earlier try is no error of this run
    # Its allocator keeps the memory of a body it freed (no mapping of its own for a large
    # block, no trimming), so the next body lands in memory already in use: receiving into fresh
    # memory, page by page on one thread, would make the server the slower side of the exchange.
    GLIBC_TUNABLES=glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=17179869184 \
      "$nginx_bin" -p "$scratch" -c "$scratch/nginx.conf" -e "$scratch/error.log" -g 'daemon off;' &
    nginx_pid=$!
    waited=0
    while [ $waited -lt 50 ]; do
      if ! kill -0 "$nginx_pid" 2>/dev/null; then break; fi  # the port was taken: try another
      if curl --silent --output /dev/null "http://127.0.0.1:$port/api/passport/login"; then
        nginx_address="http://127.0.0.1:$port/"
        return 0
      fi
      sleep 0.1
      waited=$((waited + 1))
    done
    kill "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
    nginx_pid=""
  done
  return 1
}

if [ -x "$bin/bench_webclient_login" ]; then
  echo "== login with a live CAS session"
  "$bin/bench_webclient_login" --benchmark_min_time=0
fi
if [ -x "$bin/bench_webclient_shared_first_use" ]; then
  echo "== first use of the shared client while the server answers slowly"
  "$bin/bench_webclient_shared_first_use" 2000
fi
echo "== upload"
if start_nginx; then
  echo "nginx $("$nginx_bin" -v 2>&1 | sed 's/.*version: //') on $nginx_address"
  status=0
  "$bin/bench_webclient_upload" --nginx "$nginx_address" --nginx-log "$scratch/access.log" "$@" || status=$?
  if [ -s "$scratch/error.log" ]; then
    echo "nginx error log (the figures above may be wrong):"
    cat "$scratch/error.log"
  fi
  exit "$status"
else
  echo "nginx with its echo module (nginx-light) is missing or did not start: devserver only" >&2
  "$bin/bench_webclient_upload" "$@"
fi
