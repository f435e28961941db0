"""What the program costs while nobody can see its wallpaper, next to its bounds: covered
video and web wallpapers, a video paused by the user, and the Wine processes counted
apart (with an idle prefix that has only the desktop stand-in running)."""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wineproc as w  # noqa: E402

SETTLE = 15       # s for the program to start and its wallpaper to show
WEB_SETTLE = 25   # s, the browser starts too
WINDOW = 20       # s measured
# The program wakes for a few microseconds at a time and is charged by the 10 ms tick
# it happens to run in: where its figure meets a bound, a longer window.
IDLE_WINDOW = 40


def line(label, figures, bounds=None):
    bounds = bounds or {}
    parts = []
    for kind in ("program", "chromium", "wine", "stand-in"):
        value = figures.get(kind, 0.0)
        bound = f" (bound {bounds[kind]} %)" if kind in bounds else ""
        verdict = "" if kind not in bounds else ("  ok" if value <= bounds[kind] else "  OVER")
        parts.append(f"{kind} {value:5.2f} %{bound}{verdict}")
    print(f"{label:32s} " + "   ".join(parts), flush=True)


def threads_line(threads, bound):
    """The program's threads apart, measured with its figure: Wine names the threads it
    starts inside the program (winealsa_timer wakes every 10 ms while a sound client
    exists, even stopped, so a paused or covered video holds none)."""
    busiest = sorted(threads.items(), key=lambda item: -item[1])[:5]
    print(f"{'':32s} program's busiest threads: " + ", ".join(f"{n} {v:.2f} %" for n, v in busiest), flush=True)
    wine_threads = sum(v for n, v in threads.items() if n.startswith("wine"))
    own = sum(threads.values()) - wine_threads
    total = own + wine_threads
    print(f"{'':32s} program with Wine's threads inside it {total:.2f} % (bound {bound} %)"
          f" {'ok' if total <= bound else 'OVER'}: its own threads {own:.2f} %, Wine's {wine_threads:.2f} %",
          flush=True)


def covered(folder, settle, label, bounds, reference_label):
    program = w.start_program(folder)
    time.sleep(settle)
    line(reference_label, w.measure(10))
    cover = w.wine(os.path.join(w.HERE, "cover-window.exe"), "full", wait=False)
    time.sleep(3)
    figures, threads = w.measure(IDLE_WINDOW, threads_of="program")
    line(label, figures, bounds)
    threads_line(threads, bounds["program"])
    w.end(cover)
    time.sleep(2)
    return program, figures


def main():
    print(f"percent of one core, {WINDOW} s windows ({IDLE_WINDOW} s where a bound is); program = Lumivane.exe,"
          " wine = wineserver and Wine's own processes, stand-in = the desktop shell stand-in", flush=True)
    shell = w.start_shell()
    idle = w.measure(WINDOW)
    line("idle prefix (stand-in only)", idle)

    folder = os.path.join(w.HERE, "run")
    w.stage_run_directory(folder, "video")
    bounds = {"program": 0.3}
    program, video = covered(folder, SETTLE, "covered, video wallpaper", bounds, "shown, video playing")
    print(f"{'':32s} Wine beyond the idle prefix: {video.get('wine', 0) - idle.get('wine', 0):+.2f} %")
    pressed = w.probe("press", "按钮1").returncode == 0
    if pressed:
        time.sleep(3)
        figures, threads = w.measure(IDLE_WINDOW, threads_of="program")
        line("paused by the user, video", figures, bounds)
        threads_line(threads, bounds["program"])
    else:
        print("paused by the user, video        (the panel has no \"按钮1\" yet: not measured)")
    w.close_program(program)

    w.stage_run_directory(folder, "web")
    program, web = covered(folder, WEB_SETTLE, "covered, web wallpaper", {"program": 0.3, "chromium": 2.0},
                           "shown, web wallpaper")
    print(f"{'':32s} Wine beyond the idle prefix: {web.get('wine', 0) - idle.get('wine', 0):+.2f} %")
    w.close_program(program)

    # The panel with a video playing behind the stand-in's icons, then with nothing to
    # show: its paints and timers, counted in-process.
    quiet_panel("video", "a video playing")
    w.end(shell)
    quiet_panel(None, "")


def quiet_panel(wallpaper, what):
    """The panel run in-process from a fresh copy of the run directory (engines of an
    earlier build would not match)."""
    folder = os.path.join(w.HERE, "panel-run")
    w.stage_run_directory(folder, wallpaper)
    os.remove(os.path.join(folder, "Lumivane.exe"))
    exe = shutil.copy(os.path.join(w.HERE, "panel", "quiet-panel.exe"), folder)
    try:
        result = subprocess.run(["wine", exe] + ([what] if what else []), cwd=folder, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True, encoding="utf-8", errors="replace", timeout=120)
        print(result.stdout, end="", flush=True)
    except subprocess.TimeoutExpired:
        print(f"shown panel, {what or 'nothing changing'}: the panel did not finish in 120 s (see its Lumivane.log in"
              f" {folder})", flush=True)

if __name__ == "__main__":
    main()
