#!/usr/bin/env python3
"""korhost's share of the sample bicycle beside its references, in one run, the order alternated
from round to round:

  share        korhost share, spawn to exit, and the time from its result line to its exit, on the
               browser program korhost picks for a headless share (the headless shell when it is
               installed)
  share-full   the same on the full browser (KOR_CHROMIUM=chromium), as a share with --show runs
  big          the same for a model of TRIANGLES triangles generated here (mode 0, every triangle
               kept): the time from the result line to the exit must not grow with the model
  browser      the bare start of each program: PROGRAM --headless --dump-dom about:blank with a
               fresh profile and the flags of the host's viewer
  memory       a share on each program, untimed, with the peak of the proportional set size (PSS)
               of korhost and all its browser processes, sampled every few milliseconds, what each
               kind of process holds at that peak, and (as root) the peak of their pages counted
               once, which other browsers on the machine do not lower (share_memory.py)
  switches     with --switches S (repeatable): the memory of a share on the headless shell started
               with the extra switches S as well (through a small script that runs the shell), for
               trying what a switch saves; an empty S measures the script alone
  curl         curl-share.sh full: the share's network work (CAS form GET and POST, service check,
               token, extensions, the same multipart upload)
  repeated     SHARES shares in one korhost process: each share after the first
  curl-later   curl-share.sh later: what a later share sends (service check, token, extensions
               and upload, on the session of the first)
  compare      with --compare BUILD: the share, the big share and the repeated shares of another
               build (e.g. main), measured the same way

Prints medians with min..max per side, the load average of each round, and the ratios last, with
the load.
Usage: bench/korhost/share-vs-references.py [BUILD_DIR] [--rounds N] [--shares K] [--triangles N]
                                            [--compare BUILD_DIR] [--switches S ...]
"""
import argparse
import os
import secrets
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from share_memory import MemorySampler

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BICYCLE = os.path.join(ROOT, "resources", "products", "bicycle.json")
CURL_SHARE = os.path.join(ROOT, "bench", "korhost", "curl-share.sh")
GENERATED_PRODUCT = os.path.join(ROOT, "scripts", "lib", "generated-product.sh")
VIEWER_FLAGS = ["--headless", "--disable-software-rasterizer", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync", "--window-size=1100,800"]


def ms(seconds):
    return seconds * 1000.0


def timed_lines(args, env, memory=False):
    """Runs a program; answers (spawn to exit, [(time, line of its output or journal)]) in milliseconds from
    the spawn, and with `memory` the stopped MemorySampler of it and its descendants."""
    start = time.monotonic()
    child = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    sampler = MemorySampler(child.pid) if memory else None
    lines = []
    for raw in child.stdout:
        lines.append((ms(time.monotonic() - start), raw.decode(errors="replace").rstrip("\n")))
        # Sampled until the result: korhost then ends its browser at once, and the processes that
        # are still being torn down are no longer the share's.
        if sampler and lines[-1][1].startswith("media address:"):
            sampler.stop()
    status = child.wait()
    total = ms(time.monotonic() - start)
    if status != 0:
        sys.exit(f"{args[0]} failed with status {status}: {lines}")
    return (total, lines, sampler.stop()) if memory else (total, lines)


def program(name):
    """The path of a browser program as korhost finds it: the headless shell's own binary first (the
    package's command runs it through a shell), then PATH."""
    if name == "chromium-headless-shell" and os.access("/usr/lib/chromium/chromium-headless-shell", os.X_OK):
        return "/usr/lib/chromium/chromium-headless-shell"
    return shutil.which(name)


class Bench:
    def __init__(self, build, shares, compare, triangles, switches):
        self.build, self.shares, self.compare, self.triangles = build, shares, compare, triangles
        self.work = tempfile.mkdtemp(prefix="korhost-bench-")
        self.password = secrets.token_urlsafe(18)
        self.results = {}
        self.kinds = {}  # memory side: (peak PSS, PSS of each kind of process at it) of each run
        addresses = os.path.join(self.work, "addresses")
        env = dict(os.environ, KOR_DEVSERVER_PASSWORD=self.password)
        with open(addresses, "w") as out:
            self.server = subprocess.Popen([os.path.join(build, "bin", "devserver"), "--user", "demo", "--data-dir",
                                            os.path.join(self.work, "data")], env=env, stdout=out,
                                           stderr=subprocess.DEVNULL)
        for _ in range(100):
            with open(addresses) as f:
                found = dict(line.split()[:2] for line in f if len(line.split()) >= 2)
            if "CAS" in found and "COMMUNITY" in found:
                break
            time.sleep(0.1)
        self.cas, self.community = found["CAS"], found["COMMUNITY"]
        self.env = dict(os.environ, TQOLOER_URL=self.community, TQOLOER_CAS_URL=self.cas, KOR_LOGON_USER="demo",
                        KOR_LOGON_PASSWORD=self.password, KOR_LOGON_PROMPT="0", KORTemp=self.work)
        self.env.pop("http_proxy", None)
        self.env.pop("https_proxy", None)
        self.jar = os.path.join(self.work, "jar")
        self.token = os.path.join(self.work, "token")
        self.full = program("chromium")
        self.shell = program("chromium-headless-shell")
        if not self.full:
            sys.exit("chromium is needed: install the chromium package")
        if not self.shell:
            sys.exit("the headless shell is needed: install the chromium-headless-shell package")
        if os.environ.get("KOR_CHROMIUM"):
            sys.exit("unset KOR_CHROMIUM: the bench picks each browser program itself")
        self.switches = self.shells_with(switches)
        self.big = os.path.join(self.work, "big.json")
        if triangles:
            subprocess.run(["bash", "-c", 'source "$0"; write_sphere_product "$1" "$2"', GENERATED_PRODUCT,
                            str(triangles), self.big], check=True)

    def shells_with(self, switches):
        """{switches: a program of the headless shell's name that runs it with them as well}. The
        browser's own user runs it, so its folder is open to every user (the work folder is not)."""
        self.wrappers = tempfile.mkdtemp(prefix="korhost-bench-switches-")
        os.chmod(self.wrappers, 0o755)
        found = {}
        for number, extra in enumerate(switches):
            folder = os.path.join(self.wrappers, str(number))
            os.mkdir(folder, 0o755)
            path = os.path.join(folder, os.path.basename(self.shell))
            with open(path, "w") as out:
                words = " ".join(shlex.quote(word) for word in [self.shell, *shlex.split(extra)])
                out.write(f'#!/bin/sh\nexec {words} "$@"\n')
            os.chmod(path, 0o755)
            found[extra] = path
        return found

    def close(self):
        self.server.terminate()
        self.server.wait()
        shutil.rmtree(self.work, ignore_errors=True)
        shutil.rmtree(self.wrappers, ignore_errors=True)

    def record(self, name, value):
        self.results.setdefault(name, []).append(value)

    def korhost(self, build, names, product=BICYCLE, env=None, memory=False):
        # The memory runs show the journal's browser line, which names the program.
        args = [os.path.join(build, "bin", "korhost")] + (["-v"] if memory else []) + ["share", product]
        for name in names:
            args += ["--select", name]
        return timed_lines(args + ["--community", "1001", "--content-type", "3d_model"], env or self.env, memory)

    def full_browser_env(self):
        return dict(self.env, KOR_CHROMIUM=self.full)

    def share(self, build=None, label="share", big=False, full=False):
        if big:
            total, lines = self.korhost(build or self.build, ["root"], self.big,
                                        dict(self.env, PUBLISH_TO_QOLO_COMPRESSION="0"))
        else:
            total, lines = self.korhost(build or self.build, ["City bicycle"],
                                        env=self.full_browser_env() if full else None)
        # The result as it first shows: the journal's line or the output's, whichever comes first (an
        # output that is not flushed arrives only at the exit).
        result = next(t for t, line in lines if line.startswith("media id:") or
                      (line.startswith("korhost: media ") and " in community " in line))
        self.record(label, total)
        self.record(label + ": result line to exit", total - result)

    def uploaded_file(self):
        # The bytes korhost uploaded, for curl to send the same.
        for folder, _, files in os.walk(os.path.join(self.work, "data")):
            for name in files:
                if name.endswith(".kvmd"):
                    return os.path.join(folder, name)
        sys.exit("no uploaded file found in the devserver's data")

    def curl(self, mode):
        start = time.monotonic()
        subprocess.run([CURL_SHARE, mode, self.cas, self.community, "demo", self.password, self.file, self.jar,
                        self.token], check=True)
        self.record("curl" if mode == "full" else "curl-later", ms(time.monotonic() - start))

    def browser(self, full=False):
        profile = tempfile.mkdtemp(prefix="bench-chromium-")
        args = [self.full if full else self.shell] + VIEWER_FLAGS + [f"--user-data-dir={profile}"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        start = time.monotonic()
        subprocess.run(args + ["--dump-dom", "about:blank"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True)
        self.record("browser-full" if full else "browser", ms(time.monotonic() - start))
        shutil.rmtree(profile, ignore_errors=True)

    def memory(self, full=False, switches=None):
        env = self.full_browser_env() if full else None
        if switches is not None:
            env = dict(self.env, KOR_CHROMIUM=self.switches[switches])
        _, lines, sampled = self.korhost(self.build, ["City bicycle"], env=env, memory=True)
        started = next((line for _, line in lines if "browser started (" in line), "")
        expected = os.path.basename(self.full if full else self.shell)
        if f", {expected}, " not in started:
            sys.exit(f"the share did not run on {expected}: {started or lines}")
        label = "memory-full" if full else f"memory with [{switches}]" if switches is not None else "memory"
        self.record(label + ": peak PSS MiB", sampled.peak_pss / 1024.0)
        self.kinds.setdefault(label, []).append((sampled.peak_pss, sampled.kinds))
        if sampled.peak_once is not None:
            self.record(label + ": pages once MiB", sampled.peak_once / 1024.0)
            self.record(label + ": pages once from files MiB", sampled.once_from_files / 1024.0)

    def repeated(self, build=None, label="repeated"):
        _, lines = self.korhost(build or self.build, ["City bicycle"] * self.shares)
        starts = [t for t, line in lines if line.startswith("share ") and " of " in line]
        ends = [t for t, line in lines if line.startswith("media address:")]
        if len(starts) != self.shares or len(ends) != self.shares:
            sys.exit(f"the repeated shares did not all succeed: {lines}")
        self.record(label + ": first", ends[0] - starts[0])
        for begin, end in zip(starts[1:], ends[1:]):
            self.record(label + ": each later", end - begin)

    def run(self, rounds):
        self.share()  # warm-up: the files on disk, and the bytes for curl
        self.file = self.uploaded_file()
        self.curl("full")
        self.results.clear()
        self.kinds.clear()
        sides = [self.share, self.browser, lambda: self.curl("full"), lambda: self.share(label="share-full", full=True),
                 lambda: self.browser(full=True), self.repeated, lambda: self.curl("later"), self.memory,
                 lambda: self.memory(full=True)]
        sides += [lambda extra=extra: self.memory(switches=extra) for extra in self.switches]
        if self.triangles:
            sides.append(lambda: self.share(label="big", big=True))
        if self.compare:
            sides += [lambda: self.share(self.compare, "compare"), lambda: self.repeated(self.compare, "compare repeated")]
            if self.triangles:
                sides.append(lambda: self.share(self.compare, "compare big", big=True))
        for number in range(rounds):
            load = os.getloadavg()[0]
            order = sides[number % len(sides):] + sides[:number % len(sides)]
            if number % 2:
                order.reverse()
            for side in order:
                side()
            self.record("load average (1 min)", load)

    def report(self):
        def line(name):
            values = self.results.get(name)
            if not values:
                return None
            return statistics.median(values), min(values), max(values), len(values)

        for name in self.results:
            median, low, high, count = line(name)
            print(f"{name:32} median {median:8.1f}  ({low:.1f}..{high:.1f}, {count} runs)")
        share = line("share")[0]
        browser = line("browser")[0]
        full = line("share-full")[0]
        browser_full = line("browser-full")[0]
        curl = line("curl")[0]
        later = line("repeated: each later")[0]
        curl_later = line("curl-later")[0]
        memory = line("memory: peak PSS MiB")[0]
        memory_full = line("memory-full: peak PSS MiB")[0]
        loads = self.results["load average (1 min)"]
        print()
        print(f"load average (1 min) over the rounds: {min(loads):.1f}..{max(loads):.1f} on {os.cpu_count()} cores")
        shell, full_name = os.path.basename(self.shell), os.path.basename(self.full)
        print(f"share ({shell}) minus its bare start: {share - browser:+.1f} ms (goal at most +100)")
        print(f"share ({full_name}) minus its bare start: {full - browser_full:+.1f} ms")
        print(f"share ({shell}) over curl doing its network work: {share / curl:.2f} (goal at most 3.5)")
        print(f"share ({full_name}) over curl doing its network work: {full / curl:.2f}")
        print(f"share on {shell} over share on {full_name}: {share / full:.2f}; bare starts {browser / browser_full:.2f}")
        print(f"peak PSS of korhost and its browser: {memory:.0f} MiB on {shell}, {memory_full:.0f} MiB on "
              f"{full_name}: {100.0 * memory / memory_full:.0f} % (goal under 60 %)")
        if line("memory: pages once MiB"):
            once = line("memory: pages once MiB")[0]
            once_full = line("memory-full: pages once MiB")[0]
            print(f"the same with each page counted once, which other browsers on the machine do not lower: "
                  f"{once:.0f} MiB on {shell}, {once_full:.0f} MiB on {full_name}: {100.0 * once / once_full:.0f} % "
                  f"(goal under 60 %); of them mapped from files (code, read-only data and each exec'd process's "
                  f"relocated data): {line('memory: pages once from files MiB')[0]:.0f} and "
                  f"{line('memory-full: pages once from files MiB')[0]:.0f} MiB")
        else:
            print("pages counted once: not measured (only root reads the physical pages)")
        for label, name in (("memory", shell), ("memory-full", full_name)):
            runs = sorted(self.kinds[label], key=lambda run: run[0])
            kinds = runs[len(runs) // 2][1]
            print(f"at the median peak PSS on {name}: " +
                  ", ".join(f"{kind} {kib / 1024.0:.0f}" for kind, kib in sorted(kinds.items(), key=lambda k: -k[1]))
                  + " MiB")
        for extra in self.switches:
            with_them = line(f"memory with [{extra}]: peak PSS MiB")[0]
            said = f"with [{extra}]: peak PSS {with_them:.0f} MiB ({with_them - memory:+.1f} on {shell} without them)"
            if line("memory: pages once MiB"):
                once_with = line(f"memory with [{extra}]: pages once MiB")[0]
                said += f", pages once {once_with:.0f} MiB ({once_with - once:+.1f})"
            print(said)
        print(f"result line to exit: {line('share: result line to exit')[0]:.1f} ms (goal under 30)")
        if self.triangles:
            print(f"result line to exit at {self.triangles} triangles: {line('big: result line to exit')[0]:.1f} ms "
                  f"(goal under 30, as for the bicycle)")
        if self.compare:
            print(f"compare build: share {line('compare')[0]:.1f} ms, result line to exit "
                  f"{line('compare: result line to exit')[0]:.1f} ms" +
                  (f", at {self.triangles} triangles {line('compare big: result line to exit')[0]:.1f} ms"
                   if self.triangles else "") +
                  f"; each later share {line('compare repeated: each later')[0]:.1f} ms, over curl doing what a "
                  f"later share sends {line('compare repeated: each later')[0] / curl_later:.2f}")
        print(f"each later share over curl doing the full network work: {later / curl:.2f}")
        print(f"each later share over curl doing what a later share sends: {later / curl_later:.2f} (goal at most 1.5)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default="build-release")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--shares", type=int, default=5)
    parser.add_argument("--triangles", type=int, default=1000000,
                        help="triangles of the generated big model (0: no big share)")
    parser.add_argument("--compare", help="another build directory whose korhost share is measured beside")
    parser.add_argument("--switches", action="append", default=[],
                        help="extra switches of the headless shell, as on a command line: the memory of a share with "
                             "them is measured beside (repeatable)")
    options = parser.parse_args()
    bench = Bench(os.path.abspath(options.build), options.shares,
                  os.path.abspath(options.compare) if options.compare else None, options.triangles, options.switches)
    try:
        bench.run(options.rounds)
        bench.report()
    finally:
        bench.close()


if __name__ == "__main__":
    main()
