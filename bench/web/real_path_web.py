"""The web wallpaper on the user's path beside the same page in an ordinary Chromium window,
one after the other on the same X server: Lumivane.exe in the desktop stand-in with the
animated 1920x1080 page as its wallpaper (the program, its browser, the X server and
compositor apart), then Chromium showing the page in a window of its own. Prints CPU
seconds per second of each part and the ratios to the bounds: everything the wallpaper
costs at most 2x the ordinary window, the program at most 15 % of a core. Runs inside
scripts/bench.sh's environment (WINEPREFIX, DISPLAY, a running Wine server)."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "idle"))
sys.path.insert(0, os.path.join(here, "..", "video"))
import cpu  # noqa: E402
import wineproc as w  # noqa: E402

PAGE = os.path.join(here, "animated-1080p.html")
SETTLE = 15  # s after the browser's renderer appears: the page loaded, frames flowing
WINDOW = 20  # s measured
TICKS = os.sysconf("SC_CLK_TCK")


def parts(before, after, seconds):
    """CPU s per s by part: program, chromium, X, and the rest of Wine (stand-in apart)."""
    def sample(text):
        return {k.rsplit(":", 1)[0]: int(k.rsplit(":", 1)[1]) for k in text.split(",") if ":" in k}
    before, after = sample(before), sample(after)
    out = {"program": 0, "chromium": 0, "X": 0, "wine": 0}
    for key, ticks in after.items():
        label = key.split("/", 2)[2]
        grown = max(0, ticks - before.get(key, 0))
        if label.startswith("Lumivane.exe/"):
            out["program"] += grown
        elif label.startswith("chromium/"):
            out["chromium"] += grown
        elif label.startswith("X/"):
            out["X"] += grown
        elif not label.startswith("desktop-shell"):
            out["wine"] += grown
    return {k: v / TICKS / seconds for k, v in out.items()}


def renderer_running(browser_folder):
    marker = "--user-data-dir=" + browser_folder
    for pid in os.listdir("/proc"):
        try:
            command = open(f"/proc/{pid}/cmdline").read() if pid.isdigit() else ""
        except OSError:
            continue
        if "--type=renderer" in command and marker in command:
            return True
    return False


def measure(browser_folder):
    c0, t0 = cpu.sample(w.PREFIX, browser_folder=browser_folder), time.time()
    time.sleep(WINDOW)
    c1, t1 = cpu.sample(w.PREFIX, browser_folder=browser_folder), time.time()
    return parts(c0, c1, t1 - t0)


def program_path():
    folder = os.path.join(w.HERE, "web-real-path")
    w.stage_run_directory(folder)
    page_folder = os.path.join(folder, "weidong", "bench-animated")
    os.makedirs(page_folder, exist_ok=True)
    shutil.copy(PAGE, os.path.join(page_folder, "index.html"))
    with open(os.path.join(page_folder, "project.json"), "w") as f:
        json.dump({"title": "bench", "file": "index.html", "type": "web"}, f)
    text = f"[Catalog]\r\n动态壁纸=0\r\nCatalog={w.windows_path(os.path.join(page_folder, 'index.html'))}\r\n音量=0\r\n"
    with open(os.path.join(folder, "Settings.ini"), "wb") as f:
        f.write(text.encode("gbk"))
    shell = w.start_shell()
    program = w.start_program(folder)
    for _ in range(600):
        if renderer_running(folder):
            break
        time.sleep(0.1)
    time.sleep(SETTLE)
    figures = measure(folder)
    w.close_program(program)
    w.end(shell)
    return figures


def ordinary_window():
    profile = tempfile.mkdtemp(prefix="lv-bench-ordinary-")
    args = ["chromium", "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
            "--mute-audio", f"--user-data-dir={profile}", "--window-position=0,0", "--window-size=1920,1080",
            "--kiosk", "file://" + PAGE]
    if os.geteuid() == 0:
        args.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
    # A home of its own: the Wine prefix's may not exist.
    browser = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=dict(os.environ, HOME=profile))
    time.sleep(SETTLE)
    figures = measure(profile)
    browser.terminate()
    try:
        browser.wait(10)
    except subprocess.TimeoutExpired:
        browser.kill()
    shutil.rmtree(profile, ignore_errors=True)
    return figures


def main():
    ours = program_path()
    theirs = ordinary_window()
    total_ours = sum(ours.values())
    total_theirs = sum(theirs.values())
    print("web wallpaper on the user's path against an ordinary Chromium window, animated 1920x1080 page,"
          f" CPU s per s over {WINDOW} s:")
    print(f"  program {ours['program']:.3f} (bound 0.150 {'ok' if ours['program'] <= 0.15 else 'OVER'}),"
          f" its browser {ours['chromium']:.3f}, X server {ours['X']:.3f}, Wine {ours['wine']:.3f}: all {total_ours:.3f}")
    print(f"  ordinary window: Chromium {theirs['chromium']:.3f}, X server {theirs['X']:.3f}: all {total_theirs:.3f}")
    if total_theirs > 0:
        ratio = total_ours / total_theirs
        print(f"  the wallpaper costs {ratio:.2f}x the ordinary window (bound 2.00x {'ok' if ratio <= 2 else 'OVER'})")


if __name__ == "__main__":
    main()
