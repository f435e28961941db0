"""CPU ticks per thread of every Wine process of one prefix (and of the browsers started
from it), and of the X server and compositor of this display, as "pid/tid/label:ticks"
words (label: process/thread, the X server's as "X/...", a browser's as "chromium/...").
Run as a script: prints the words for the prefix given."""
import os
import sys


def _read(path, binary=False):
    with open(path, "rb") as f:
        data = f.read()
    return data if binary else data.decode("utf-8", "replace")


def _display_number(display):
    return display.split(":", 1)[1].split(".", 1)[0] if display and ":" in display else None


def _is_x_of_this_display(pid, number):
    """Xvfb serving this display, or a compositor drawing on it."""
    command = _read(f"/proc/{pid}/cmdline").split("\0")
    name = os.path.basename(command[0]) if command else ""
    if name in ("Xvfb", "Xephyr", "Xorg"):
        return f":{number}" in command
    if name == "xcompmgr":
        environment = _read(f"/proc/{pid}/environ", binary=True).split(b"\0")
        return any(e.startswith(b"DISPLAY=") and _display_number(e[8:].decode()) == number for e in environment)
    return False


def _threads(pid, process_label):
    words = []
    for tid in os.listdir(f"/proc/{pid}/task"):
        stat = _read(f"/proc/{pid}/task/{tid}/stat")
        name = stat.split("(", 1)[1].rsplit(")", 1)[0]
        fields = stat.rsplit(")", 1)[1].split()
        label = (process_label + "/" + name).replace(" ", "_").replace(",", "_").replace(":", "_")
        words.append(f"{pid}/{tid}/{label}:{int(fields[11]) + int(fields[12])}")
    return words


def sample(prefix, display=None, browser_folder=None):
    """browser_folder: a browser whose --user-data-dir lies inside it counts as ours too
    (Chromium's zygote gives its children an environment without the prefix)."""
    wanted = ("WINEPREFIX=" + prefix).encode()
    marker = "--user-data-dir=" + browser_folder if browser_folder else None
    number = _display_number(display if display is not None else os.environ.get("DISPLAY", ""))
    words = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            if number and _is_x_of_this_display(pid, number):
                words += _threads(pid, "X")
                continue
            if marker and marker in _read(f"/proc/{pid}/cmdline").replace("\0", " "):
                words += _threads(pid, "chromium")
                continue
            if wanted not in _read(f"/proc/{pid}/environ", binary=True).split(b"\0"):
                continue
            binary = os.readlink(f"/proc/{pid}/exe")
            if "chrom" in os.path.basename(binary):
                words += _threads(pid, "chromium")  # the web wallpaper's browser, a Unix program
                continue
            if "wine" not in binary:
                continue  # this script's own helpers inherit the prefix too
            exe = _read(f"/proc/{pid}/stat").split("(", 1)[1].rsplit(")", 1)[0]
            words += _threads(pid, exe)
        except OSError:
            pass
    return ",".join(words) or "none"


if __name__ == "__main__":
    print(sample(sys.argv[1]))
