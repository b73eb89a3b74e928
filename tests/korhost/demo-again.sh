#!/bin/sh
# scripts/demo run as a person runs it again on a terminal: nothing is left to build, the share
# goes through, the page waits for Enter. Passes when it exits 0 with the media address; the data
# folder the demo keeps for the person is removed afterwards.
cd "$1" || exit 1
# Only as the second run it stands for: with sources newer than the last build that did work it
# would build (skipped, 77). Ninja's dry run cannot tell, as it always re-checks the globbed folders.
newer=$(find CMakeLists.txt cmake host LUMPublishCommon platform devserver examples resources \
  -newer build/.ninja_log -type f 2>/dev/null | head -n 1)
if [ ! -x build/bin/korhost ] || [ -n "$newer" ]; then
  echo "build/ is not up to date (${newer:-no korhost}): the demo would build it; skipped"
  exit 77
fi
out=$(printf '\n' | script -qec scripts/demo /dev/null 2>&1)
status=$?
data=$(printf '%s\n' "$out" | sed -n 's/.*--data-dir \([^ ]*\) .*/\1/p' | tail -n 1)
case $data in /*/lum-demo-*) rm -rf -- "$data" ;; esac
printf '%s\n' "$out" | grep -q 'media address: http://127[.]0[.]0[.]2:[0-9]*/media/[0-9]*' && [ "$status" -eq 0 ] && exit 0
printf '%s\n' "$out"
echo "scripts/demo exited $status" >&2
exit 1
