#!/usr/bin/env bash
# install_consumer_test.sh BUILD_DIR CONSUMER_SOURCE DEVSERVER [CONSUMER_CXX_FLAGS [MODULE_SOURCE [FLOW_SOURCE]]]
set -euo pipefail
build_dir=$1 consumer_source=$2 devserver=$3 consumer_flags=${4:-} module_source=${5:-} flow_source=${6:-}

work=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n "$server_pid" ]] && { kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT

cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
for f in include/LUMPublishCommon/platform/KORUnicodeString.h include/LUMPublishCommon/webclient/KORLUMQoLoServices.h \
  include/LUMPublishCommon/classic/KORLUMPublishCmd.h include/LUMPublishCommon/platform/KORStateCommand.h \
  include/LUMPublishCommon/LUMPublishCommonVersion.h bin/korhost; do
  [[ -f "$work/prefix/$f" ]] || { echo "not installed: $f" >&2; exit 1; }
done

ls "$work"/prefix/lib*/cmake/LUMPublishCommon/LUMPublishCommonConfig.cmake >/dev/null \
  || ls "$work"/prefix/lib/*/cmake/LUMPublishCommon/LUMPublishCommonConfig.cmake >/dev/null

# pkg-config: the version it names is the headers' and the library's, and a program builds and
# runs from its flags alone.
pc_file=$(find "$work/prefix" -name LUMPublishCommon.pc | head -n 1)
[[ -n "$pc_file" ]] || { echo "not installed: LUMPublishCommon.pc" >&2; exit 1; }
pc_dir=$(dirname "$pc_file")
pc_version=$(PKG_CONFIG_PATH=$pc_dir pkg-config --modversion LUMPublishCommon)
cat >"$work/version.cpp" <<'CODE'
#include <cstdio>
#include <cstring>
#include <LUMPublishCommon/LUMPublishCommonVersion.h>
int main() {
  std::printf("%s %s\n", LUMPUBLISHCOMMON_VERSION, LUMPublishCommonVersion());
  return std::strcmp(LUMPUBLISHCOMMON_VERSION, LUMPublishCommonVersion()) == 0 ? 0 : 1;
}
CODE
# shellcheck disable=SC2046,SC2086
c++ -std=c++20 $consumer_flags "$work/version.cpp" -o "$work/version" $(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs LUMPublishCommon)
versions=$("$work/version")
[[ "$versions" == "$pc_version $pc_version" ]] || { echo "versions differ: pkg-config $pc_version, header and library $versions" >&2; exit 1; }
echo "pkg-config: LUMPublishCommon $pc_version"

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

# The installed korhost tells its version and the module's, as it loads it.
korhost="$work/prefix/bin/korhost"
version_text=$("$korhost" --version)
echo "$version_text"
grep -qx "module LUMPublishCommon $pc_version, .*libLUMPublishCommon.so.*" <<<"$version_text"

[[ -n "$flow_source" ]] || exit 0
# The whole flow: the example module built against the installed tree alone, run by the installed
# korhost from its build folder: sign-in, types and limits, upload, edit, each told in a notice.
cmake -S "$flow_source" -B "$work/flow" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_FLAGS="$consumer_flags" -DCMAKE_MODULE_LINKER_FLAGS="$consumer_flags" >/dev/null
cmake --build "$work/flow" >/dev/null
chmod go-w "$work" "$work/flow" "$work/flow/libLUMQoloMediaFlow.so"  # whatever the umask: the loader trusts only these
printf 'first line of the report\n' >"$work/report.pdf"
run_flow() {  # MODULE_FOLDER: korhost run's status; its output in $work/run.out and .err
  local status=0
  TQOLOER_URL=$community_url TQOLOER_CAS_URL=$cas_url KOR_LOGON_USER=demo KOR_LOGON_PASSWORD=$password \
    KOR_MODULE_PATH=$1 "$korhost" run --module LUMQoloMediaFlow KORLUMQoloMediaFlowCmd File="$work/report.pdf" \
    CommunityID=1001 Title="Quarterly report" >"$work/run.out" 2>"$work/run.err" || status=$?
  cat "$work/run.out" "$work/run.err"
  if grep -q "$password" "$work/run.out" "$work/run.err"; then echo "password printed" >&2; exit 1; fi
  return "$status"
}
run_flow "$work/flow" || { echo "korhost run failed" >&2; exit 1; }
grep -q '^command KORLUMQoloMediaFlowCmd of module LUMQoloMediaFlow ended$' "$work/run.out"
# The notice's lines, each on its own, the later ones indented under the first.
grep -q '^korhost: Published: Signed in\.$' "$work/run.err"
grep -q '^korhost:   The server accepts .*; pdf files are document, ' "$work/run.err"
grep -q '^korhost:   Uploaded as media [0-9]* (document)\.$' "$work/run.err"
grep -q '^korhost:   Named "Quarterly report" and published\.$' "$work/run.err"
media=$(curl -sf "${community_url}api/media/list?community_id=1001")
python3 -c 'import json, sys
items = json.loads(sys.argv[1])["result"]["media"]
assert any(m["title"] == "Quarterly report" and m["published"] for m in items), items' "$media"
echo "korhost run: the example module signed in, uploaded, named and published"

# A module in a folder other users can write is refused, in the words the guide quotes.
mkdir "$work/open"
cp "$work/flow/libLUMQoloMediaFlow.so" "$work/open/"
chmod 777 "$work/open"
if run_flow "$work/open"; then echo "a module in a folder others can write was loaded" >&2; exit 1; fi
grep -qF "korhost: error: cannot load the module LUMQoloMediaFlow: refusing to load $work/open/libLUMQoloMediaFlow.so: its folder '$work/open' can be written by other users; remove their write permission (chmod go-w) to load it" "$work/run.err"
echo "korhost run: a module in a folder others can write is refused"
