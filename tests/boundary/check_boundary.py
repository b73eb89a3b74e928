#!/usr/bin/env python3
"""Reads the sources and fails on an include that crosses the boundary between module and host:
the module never reaches into host/; the host includes no module header other than the contract
(with the exceptions listed below); korhost includes no test control; the contract includes
nothing but the standard library and itself. Usage: check_boundary.py SOURCE_ROOT"""
import pathlib
import re
import sys

# korhost runs the classic flow's single web calls (log on, one extension) and the media edit
# that names a shared item through the module's exported client, as any consumer module would.
HOST_MAY_INCLUDE = {
    ("host/app/flows/KorhostWebCalls.cpp", "LUMPublishCommon/webclient/KORLUMQoLoServices.h"),
    ("host/app/flows/KorhostMediaNaming.cpp", "LUMPublishCommon/webclient/KORLUMQoLoServices.h"),
}

STANDARD_HEADERS = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine csetjmp
csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception
execution expected filesystem format forward_list fstream functional future initializer_list iomanip
ios iosfwd iostream istream iterator latch limits list locale map memory memory_resource mutex new
numbers numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set
shared_mutex source_location span sstream stack stdexcept stop_token streambuf string string_view
syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set
utility valarray variant vector version
""".split())

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inl"}


def includes(path):
    text = path.read_text(encoding="utf-8", errors="replace")
    for match in INCLUDE.finditer(text):
        line = text.count("\n", 0, match.start()) + 1
        yield line, match.group(1), match.group(2)


def sources(root, folder):
    base = root / folder
    if not base.is_dir():
        return []
    return sorted(p for p in base.rglob("*") if p.suffix in SOURCE_SUFFIXES and p.is_file())


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    faults = []

    def fault(path, line, text):
        faults.append(f"{path.relative_to(root)}:{line}: {text}")

    for path in sources(root, "LUMPublishCommon"):
        for line, bracket, name in includes(path):
            beside = (path.parent / name).resolve()
            if name.startswith("host/") or (bracket == '"' and beside.is_relative_to(root / "host")):
                fault(path, line, f"the module includes a host file: {name}")

    for path in sources(root, "host"):
        relative = path.relative_to(root).as_posix()
        for line, _, name in includes(path):
            if not name.startswith("LUMPublishCommon/") or name.startswith("LUMPublishCommon/platform/"):
                continue
            if (relative, name) not in HOST_MAY_INCLUDE:
                fault(path, line, f"the host includes a module header: {name}")

    # korhost stands on the frame's host controls; the test controls are for tests alone.
    for path in sources(root, "host/app"):
        for line, _, name in includes(path):
            if name.endswith("TestControls.h"):
                fault(path, line, f"korhost includes a test control: {name}")

    contract = root / "platform/include/LUMPublishCommon/platform"
    if not contract.is_dir():
        faults.append("platform/include/LUMPublishCommon/platform: missing")
    for path in sources(root, "platform"):
        for line, bracket, name in includes(path):
            if bracket == '"' and (path.parent / name).is_file():
                continue
            if bracket == "<" and (name in STANDARD_HEADERS or
                                   (name.startswith("LUMPublishCommon/platform/") and (contract / name[26:]).is_file())):
                continue
            fault(path, line, f"the contract includes what is not its own or the standard library's: {name}")

    for text in faults:
        print(text, file=sys.stderr)
    if faults:
        print(f"boundary: {len(faults)} include(s) cross the boundary", file=sys.stderr)
        return 1
    print("boundary: module, host and contract keep to their sides")
    return 0


if __name__ == "__main__":
    sys.exit(main())
