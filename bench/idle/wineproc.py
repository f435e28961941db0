"""The program under Wine as Linux sees it: which processes are ours, what they cost,
and starting and ending the pieces. Shared by the idle and soak benchmarks; runs inside
scripts/bench.sh's environment (WINEPREFIX, DISPLAY, a running wineserver)."""
import os
import shutil
import subprocess
import time

TICKS = os.sysconf("SC_CLK_TCK")
BUILD = os.environ["LUMIVANE_BUILD"]
DIST = os.environ["LUMIVANE_DIST"]
PREFIX = os.environ["WINEPREFIX"]
HERE = os.path.join(BUILD, "bench", "idle")


def _read(path, binary=False):
    try:
        with open(path, "rb") as f:
            data = f.read()
        return data if binary else data.decode("utf-8", "replace")
    except OSError:
        return b"" if binary else ""


def _ours(pid):
    """Processes of this benchmark's Wine prefix (other helpers run their own)."""
    env = _read(f"/proc/{pid}/environ", binary=True)
    return ("WINEPREFIX=" + PREFIX).encode() in env.split(b"\0")


def classify(pid):
    exe = os.path.basename(os.readlink(f"/proc/{pid}/exe")) if os.path.exists(f"/proc/{pid}/exe") else ""
    cmd = _read(f"/proc/{pid}/cmdline").replace("\0", " ")
    if "chrom" in exe:
        return "chromium"
    if "Lumivane.exe" in cmd or "quiet-panel.exe" in cmd:
        return "program"
    if "desktop-shell.exe" in cmd:
        return "stand-in"
    if "cover-window.exe" in cmd or "program-probe.exe" in cmd:
        return "helper"
    if exe.startswith("wine") or ".exe" in cmd:
        return "wine"
    return None


def processes():
    """{pid: kind} for every process of ours that counts."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        pid = int(entry)
        try:
            if not _ours(pid):
                continue
            kind = classify(pid)
        except OSError:
            continue
        if kind:
            found[pid] = kind
    return found


def cpu_ticks(pid):
    stat = _read(f"/proc/{pid}/stat")
    if not stat:
        return 0
    fields = stat[stat.rindex(")") + 2:].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def thread_ticks(pid):
    """{thread name: cpu ticks} of one process; Wine names its own threads, the others
    carry the program's name, the first of them (the user-interface thread) marked apart."""
    out = {}
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return out
    for tid in tasks:
        stat = _read(f"/proc/{pid}/task/{tid}/stat")
        if not stat:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        if int(tid) == pid:
            name += " (main)"
        fields = stat[stat.rindex(")") + 2:].split()
        out[name] = out.get(name, 0) + int(fields[11]) + int(fields[12])
    return out


def measure(seconds, threads_of=None):
    """Percent of one core per kind over the interval, processes that came or went
    counted for the time they were there. With threads_of, also per thread name of the
    processes of that kind, over the same interval: (per kind, per thread)."""
    start = {pid: (kind, cpu_ticks(pid)) for pid, kind in processes().items()}
    watched = [pid for pid, (kind, _) in start.items() if kind == threads_of]
    start_threads = {pid: thread_ticks(pid) for pid in watched}
    time.sleep(seconds)
    end = {pid: (kind, cpu_ticks(pid)) for pid, kind in processes().items()}
    used = {}
    for pid, (kind, ticks) in end.items():
        used[kind] = used.get(kind, 0) + ticks - start.get(pid, (kind, 0))[1]
    figures = {kind: 100.0 * t / TICKS / seconds for kind, t in used.items()}
    if threads_of is None:
        return figures
    used_threads = {}
    for pid in watched:
        for name, ticks in thread_ticks(pid).items():
            used_threads[name] = used_threads.get(name, 0) + ticks - start_threads[pid].get(name, 0)
    return figures, {name: 100.0 * t / TICKS / seconds for name, t in used_threads.items() if t > 0}


def wine(*args, wait=True, cwd=None):
    command = ["wine", *args]
    if wait:
        return subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                              encoding="utf-8", errors="replace")
    return subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def probe(*args):
    return wine(os.path.join(HERE, "program-probe.exe"), *args)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def stage_run_directory(folder, wallpaper=None):
    """A copy of the run directory without tools, with Settings.ini choosing a sample:
    "video", "web" or none."""
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(DIST, folder, dirs_exist_ok=True, ignore=shutil.ignore_patterns("tools", "Settings.ini", "Lumivane.log*", "Cache",
                                                                "UserData"))
    if wallpaper:
        win = windows_path(folder)
        mode, last = ("1", win + "\\dongtai\\海浪 Waves.mp4") if wallpaper == "video" else (
            "0", win + "\\weidong\\aurora\\index.html")
        text = f"[Catalog]\r\n动态壁纸={mode}\r\nCatalog={last}\r\n音量=0\r\n"
        with open(os.path.join(folder, "Settings.ini"), "wb") as f:
            f.write(text.encode("gbk"))


def start_shell():
    shell = wine(os.path.join(DIST, "tools", "desktop-shell.exe"), wait=False)
    time.sleep(3)
    return shell


def start_program(folder):
    return wine(os.path.join(folder, "Lumivane.exe"), wait=False, cwd=folder)


def end(process, timeout=10):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()


def close_program(process):
    probe("close")
    try:
        process.wait(15)
    except subprocess.TimeoutExpired:
        end(process)


def browser_processes():
    return sum(1 for kind in processes().values() if kind == "chromium")
