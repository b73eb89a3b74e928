"""The memory of a process and every process below it (korhost and its browser), sampled while it runs.

Two measures of the same processes:
  PSS          the proportional set size, summed: a page mapped by several processes is split among
               them, those of other programs on the machine too. The browser's code is one file
               shared by every browser running that program, so the figure falls when other
               browsers of the same program run beside it.
  pages once   every page of the processes counted once, whoever else maps it: what they hold on a
               machine where nothing else runs, the same however busy the machine is. It needs the
               physical page numbers of /proc/PID/pagemap, which only root reads. Split into the
               pages mapped from files (the programs' code and read-only data, and each exec'd
               process's own relocated copy of the data it points with) and the memory the
               processes allocated: switches of the browser can change only the second.
"""
import array
import os
import threading

PAGE_KIB = os.sysconf("SC_PAGE_SIZE") // 1024
PRESENT = 1 << 63
FRAME_MASK = (1 << 55) - 1


def descendants(root):
    """The process and every process below it."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                # The name in parentheses may hold spaces; the parent is the second field after it.
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo += children.get(pid, [])
    return found


def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def kind(pid):
    """What the process is: "korhost", "browser", or the browser helper's type ("renderer",
    "gpu-process", "zygote", "network" and the other utilities' services)."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            words = [w.decode(errors="replace") for w in f.read().split(b"\0") if w]
    except OSError:
        return "gone"
    # A browser helper rewrites its command line into one text.
    if len(words) == 1:
        words = words[0].split(" ")
    if not words:
        return "gone"
    if os.path.basename(words[0]) == "korhost":
        return "korhost"
    option = {w.split("=", 1)[0]: w.split("=", 1)[1] for w in words if w.startswith("--") and "=" in w}
    helper = option.get("--type")
    if helper == "utility":
        return option.get("--utility-sub-type", "utility").split(".")[0]
    return helper or "browser"


def from_a_file(path):
    """Whether a mapping's path names a file: shared memory (/memfd:..., /dev/shm) is allocated
    memory by another name."""
    return path.startswith("/") and not path.startswith(("/memfd:", "/dev/"))


def frames(pid):
    """The physical pages the process has, as page frame numbers: (those mapped from files, the
    rest); empty when they cannot be read."""
    found, from_files = set(), set()
    try:
        with open(f"/proc/{pid}/smaps") as maps, open(f"/proc/{pid}/pagemap", "rb", buffering=0) as pagemap:
            mapping = None
            for line in maps:
                fields = line.split()
                if "-" in fields[0] and not fields[0].endswith(":"):
                    start, end = (int(x, 16) for x in fields[0].split("-"))
                    mapping = (start, end, len(fields) > 5 and from_a_file(fields[5]))
                elif fields[0] == "Rss:" and int(fields[1]) > 0 and mapping:
                    # Only the mappings with pages in memory: the browser reserves far more than it uses.
                    start, end, file_backed = mapping
                    pagemap.seek(start // (PAGE_KIB * 1024) * 8)
                    entries = array.array("Q", pagemap.read((end - start) // (PAGE_KIB * 1024) * 8))
                    (from_files if file_backed else found).update(e & FRAME_MASK for e in entries if e & PRESENT)
    except OSError:
        pass
    found.discard(0)  # what a user other than root reads for every page
    from_files.discard(0)
    return from_files, found


def pages_once_kib(pids):
    """The pages of the processes counted once, in KiB: (all, those mapped from files)."""
    from_files, allocated = set(), set()
    for pid in pids:
        files, rest = frames(pid)
        from_files |= files
        allocated |= rest
    return len(from_files | allocated) * PAGE_KIB, len(from_files) * PAGE_KIB


class MemorySampler:
    """Samples the processes from `pid` down until stopped: `peak_pss` in KiB with the PSS of each
    kind of process at that moment (`kinds`), and `peak_once`, the peak of their pages counted once
    with `once_from_files` of them mapped from files (None when this user cannot read physical
    pages)."""

    def __init__(self, pid):
        self.pid, self.done = pid, threading.Event()
        self.peak_pss, self.kinds = 0, {}
        self.peak_once = self.once_from_files = 0 if os.geteuid() == 0 else None
        self.threads = [threading.Thread(target=self.sample_pss, daemon=True)]
        if self.peak_once is not None:
            # Counting pages takes a tenth of a second or so: on its own thread, so that the PSS
            # keeps its fine steps.
            self.threads.append(threading.Thread(target=self.sample_once, daemon=True))
        for thread in self.threads:
            thread.start()

    def sample_pss(self):
        while not self.done.is_set():
            kinds = {}
            for pid in descendants(self.pid):
                name = kind(pid)
                kinds[name] = kinds.get(name, 0) + pss_kib(pid)
            total = sum(kinds.values())
            if total > self.peak_pss:
                self.peak_pss, self.kinds = total, kinds
            self.done.wait(0.005)

    def sample_once(self):
        while not self.done.is_set():
            total, from_files = pages_once_kib(descendants(self.pid))
            if total > self.peak_once:
                self.peak_once, self.once_from_files = total, from_files

    def stop(self):
        self.done.set()
        for thread in self.threads:
            thread.join()
        return self
