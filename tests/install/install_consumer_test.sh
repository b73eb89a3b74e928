#!/usr/bin/env bash
# install_consumer_test.sh BUILD_DIR CONSUMER_SOURCE DEVSERVER [CONSUMER_CXX_FLAGS [MODULE_SOURCE]]
set -euo pipefail
build_dir=$1 consumer_source=$2 devserver=$3 consumer_flags=${4:-} module_source=${5:-}

work=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n "$server_pid" ]] && { kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT

cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
for f in include/LUMPublishCommon/platform/KORUnicodeString.h include/LUMPublishCommon/webclient/KORLUMQoLoServices.h \
  include/LUMPublishCommon/classic/KORLUMPublishCmd.h include/LUMPublishCommon/platform/KORStateCommand.h; do
  [[ -f "$work/prefix/$f" ]] || { echo "not installed: $f" >&2; exit 1; }
done

ls "$work"/prefix/lib*/cmake/LUMPublishCommon/LUMPublishCommonConfig.cmake >/dev/null \
  || ls "$work"/prefix/lib/*/cmake/LUMPublishCommon/LUMPublishCommonConfig.cmake >/dev/null

# The consumer sees the installed tree only: no source include path, no build-tree package.
cmake -S "$consumer_source" -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_FLAGS="$consumer_flags" -DCMAKE_EXE_LINKER_FLAGS="$consumer_flags" >/dev/null
cmake --build "$work/consumer" >/dev/null

# The example module, built the same way: against the installed tree alone.
if [[ -n "$module_source" ]]; then
  cmake -S "$module_source" -B "$work/module" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
    -DCMAKE_CXX_FLAGS="$consumer_flags" -DCMAKE_MODULE_LINKER_FLAGS="$consumer_flags" >/dev/null
  cmake --build "$work/module" >/dev/null
  module="$work/module/libLUMPublishOnQOLOERCom.so"
  [[ -f "$module" ]] || { echo "module not built" >&2; exit 1; }
  # Every symbol it needs resolves against the installed libraries when it is loaded (it enters
  # its factory in the host's dictionary as it loads). A sanitized module needs a sanitized host.
  if [[ -z "$consumer_flags" ]]; then
    LD_LIBRARY_PATH="$work/prefix/lib" python3 -c 'import ctypes, sys; ctypes.CDLL(sys.argv[1], mode=ctypes.RTLD_LOCAL)' "$module"
  fi
  echo "module: built against the installed tree"
fi

password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
KOR_DEVSERVER_PASSWORD=$password "$devserver" --user demo --data-dir "$work/data" >"$work/ready" 2>"$work/devserver.log" &
server_pid=$!
for _ in $(seq 100); do
  [[ $(wc -l <"$work/ready") -ge 2 ]] && break
  sleep 0.1
done
cas_url=$(awk '$1 == "CAS" { print $2 }' "$work/ready")
community_url=$(awk '$1 == "COMMUNITY" { print $2 }' "$work/ready")
[[ -n "$cas_url" && -n "$community_url" ]] || { echo "devserver did not start" >&2; cat "$work/devserver.log" >&2; exit 1; }

output=$(TQOLOER_URL=$community_url TQOLOER_CAS_URL=$cas_url KOR_LOGON_USER=demo KOR_LOGON_PASSWORD=$password \
  LD_LIBRARY_PATH="$work/prefix/lib" "$work/consumer/qolo-session" --extension kvmd)
echo "$output"
grep -q '^login: *S_OK' <<<"$output"
grep -q 'extension kvmd *3d_model' <<<"$output"
if grep -q "$password" <<<"$output"; then echo "password printed" >&2; exit 1; fi

# korhost as a person installs it: the program runs from the prefix, man shows its page without a
# warning, and bash-completion finds its script where the prefix's data folder is searched.
"$work/prefix/bin/korhost" --version | grep -q '^korhost [0-9]'
man_warnings=$(MANWIDTH=80 man --warnings -l "$work/prefix/share/man/man1/korhost.1" 2>&1 >/dev/null)
[[ -z "$man_warnings" ]] || { echo "man warns: $man_warnings" >&2; exit 1; }
for f in share/zsh/vendor-completions/_korhost share/fish/vendor_completions.d/korhost.fish; do
  [[ -f "$work/prefix/$f" ]] || { echo "not installed: $f" >&2; exit 1; }
done
if [[ -f /usr/share/bash-completion/bash_completion ]]; then
  found=$(XDG_DATA_DIRS="$work/prefix/share" bash --norc -c \
    '. /usr/share/bash-completion/bash_completion; __load_completion korhost && complete -p korhost')
  [[ "$found" == "complete -F _korhost korhost" ]] || { echo "bash-completion does not find korhost's script" >&2; exit 1; }
fi
echo "korhost: installed with its manual page and completion scripts"
