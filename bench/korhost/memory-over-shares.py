#!/usr/bin/env python3
"""korhost's memory over many shares in one process: SHARES shares of the sample bicycle with one
korhost (one --select each, the page and the sign-in of the first serving the next), against a
devserver of its own. Prints korhost's resident memory (VmRSS, and its anonymous part RssAnon)
at the shares of the marks, then the growth per share between marks: what a host that stays up
keeps of each share. The browser's memory is its own and is not counted.

Usage: bench/korhost/memory-over-shares.py [BUILD_DIR] [--shares N]
"""
import argparse
import os
import re
import secrets
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BICYCLE = os.path.join(ROOT, "resources", "products", "bicycle.json")


def resident(pid):
    values = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            name, _, rest = line.partition(":")
            if name in ("VmRSS", "RssAnon"):
                values[name] = int(rest.split()[0])
    return values


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build"))
    parser.add_argument("--shares", type=int, default=1000)
    options = parser.parse_args()
    work = tempfile.mkdtemp(prefix="korhost-memory-")
    password = secrets.token_urlsafe(18)
    addresses = os.path.join(work, "addresses")
    with open(addresses, "w") as out:
        server = subprocess.Popen([os.path.join(options.build, "bin", "devserver"), "--user", "demo", "--data-dir",
                                   os.path.join(work, "data")], env=dict(os.environ, KOR_DEVSERVER_PASSWORD=password),
                                  stdout=out, stderr=subprocess.DEVNULL)
    try:
        found = {}
        for _ in range(100):
            with open(addresses) as f:
                found = dict(line.split()[:2] for line in f if len(line.split()) >= 2)
            if "CAS" in found and "COMMUNITY" in found:
                break
            time.sleep(0.1)
        else:
            sys.exit("the devserver did not start")
        env = dict(os.environ, TQOLOER_URL=found["COMMUNITY"], TQOLOER_CAS_URL=found["CAS"], KOR_LOGON_USER="demo",
                   KOR_LOGON_PASSWORD=password, KOR_LOGON_PROMPT="0", KORTemp=work)
        for name in ("http_proxy", "https_proxy"):
            env.pop(name, None)
        args = [os.path.join(options.build, "bin", "korhost"), "share", BICYCLE]
        for _ in range(options.shares):
            args += ["--select", "City bicycle"]
        args += ["--community", "1001", "--content-type", "3d_model"]
        marks = sorted({1, 10, 100} | set(range(options.shares // 10, options.shares + 1, max(1, options.shares // 10))))
        marks = [m for m in marks if 1 <= m <= options.shares]
        korhost = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        seen = []
        start = time.monotonic()
        for line in korhost.stderr:
            match = re.match(rb"korhost: share (\d+) of", line)
            if match and int(match.group(1)) in marks:
                seen.append((int(match.group(1)), time.monotonic() - start, resident(korhost.pid)))
        korhost.wait()
        print(f"{options.shares} shares in one korhost: exit status {korhost.returncode}, "
              f"{time.monotonic() - start:.1f} s")
        print("share    seconds  VmRSS kB  RssAnon kB")
        for share, seconds, memory in seen:
            print(f"{share:5d}  {seconds:9.1f}  {memory['VmRSS']:8d}  {memory['RssAnon']:10d}")
        for (a, _, ma), (b, _, mb) in zip(seen, seen[1:]):
            if b - a >= 50:
                print(f"shares {a}..{b}: {(mb['VmRSS'] - ma['VmRSS']) / (b - a) * 1024:7.0f} bytes a share")
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
