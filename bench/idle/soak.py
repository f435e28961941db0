"""make soak: the real program in the desktop stand-in for an hour (SOAK_MINUTES), the
wallpaper changing every 10 s: rotation through three clips (the panel's own rotation,
in a build of the program whose rotation minute lasts 10 s, bench/idle/SoakMinute.cpp)
and, between its ticks, one of two sample web wallpapers picked in "图标列表框EX1"; the
shell restarts twice on the way. Every minute it samples the program's handles, GDI and USER objects
(under Wine, which counts neither, no GDI figure and its windows for the USER objects),
private bytes and threads, and the browser's process count, then prints the first and
last samples and the drift against the baseline: the first sample from minute five on (half
way through a shorter run) that is not near a shell restart. The restarts fall half way
between two samples, and a sample within 45 s after one is left out: the engines and the
browser are still coming back then. The handles are also counted by type, with the files the
program holds open, at the baseline and at the end, so a drift says what grew. Bound: every
figure within ±5 % of the baseline, and no browser process left once the program has ended."""
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wineproc as w  # noqa: E402

MINUTES = int(os.environ.get("SOAK_MINUTES") or "60")
SAMPLE_EVERY = 60
SETTLING_AFTER_RESTART = 45  # s
FIGURES = ("handles", "gdi", "user", "private", "threads", "browsers")
CLIPS = ("海浪 Waves.mp4", "aurora-loop.mkv", "bubbles.webm")
# Centres of the first two cells of the web list, in its client area.
WEB_CELLS = ((84, 84), (248, 84))


def sample():
    answer = w.probe("stats").stdout.split()
    if len(answer) != 5:
        return None
    values = dict(zip(FIGURES, (int(v) for v in answer)))  # gdi -1: Wine does not count them
    values["browsers"] = w.browser_processes()
    return values


def stage_soak_program(folder):
    """The program with a rotation minute of 10 s, rotation on at one minute."""
    shutil.copy(os.path.join(w.HERE, "soak-program", "Lumivane.exe"), os.path.join(folder, "Lumivane.exe"))
    with open(os.path.join(folder, "Settings.ini"), "ab") as f:
        f.write("自动更换壁纸=1\r\n更换间隔=1\r\n".encode("gbk"))


def handles_by_type():
    """({type: count}, {file name: count}) of the program's handles, from the probe."""
    types, files = {}, {}
    for text in w.probe("handles").stdout.splitlines():
        kind, _, rest = text.strip().partition(" ")
        if kind == "file":
            files[rest] = files.get(rest, 0) + 1
        elif rest.isdigit():
            types[kind] = int(rest)
    return types, files


def print_handle_growth(before, after):
    (types0, files0), (types1, files1) = before, after
    grown = {t: types1.get(t, 0) - types0.get(t, 0) for t in set(types0) | set(types1)}
    print("  handles by type, baseline -> last: " + ", ".join(
        f"{t} {types0.get(t, 0)} -> {types1.get(t, 0)}" for t in sorted(grown) if grown[t]) or "no type changed")
    for name in sorted(set(files0) | set(files1)):
        if files1.get(name, 0) != files0.get(name, 0):
            print(f"    file handles on {name}: {files0.get(name, 0)} -> {files1.get(name, 0)}")


def report(samples, baseline_at):
    print(f"{'minute':>6} " + " ".join(f"{f:>10}" for f in FIGURES))
    for minute, values in samples:
        print(f"{minute:6d} " + " ".join(f"{values[f]:10d}" for f in FIGURES))
    base_minute, base = next(((m, v) for m, v in samples if m >= baseline_at), samples[0])
    first, last = samples[0][1], samples[-1][1]
    ok = True
    print(f"\nfirst (minute {samples[0][0]}), baseline (minute {base_minute}), last (minute {samples[-1][0]}):")
    for f in FIGURES:
        if base[f] < 0:
            print(f"  {f:9s} not reported here (Wine does not count GDI objects)")
            continue
        drift = 0.0 if base[f] == 0 else 100.0 * (last[f] - base[f]) / base[f]
        within = abs(drift) <= 5.0 if f != "browsers" else last[f] <= max(base[f], 1)
        ok &= within
        print(f"  {f:9s} first {first[f]:>10d}   baseline {base[f]:>10d}   last {last[f]:>10d}"
              f"   drift {drift:+6.1f} %  {'ok' if within else 'OVER (bound ±5 %)'}")
    return ok


def main():
    shell = w.start_shell()
    folder = os.path.join(w.HERE, "soak")
    w.stage_run_directory(folder, "video")
    dongtai = os.path.join(folder, "dongtai")
    for name in os.listdir(dongtai):
        if name not in CLIPS:
            os.remove(os.path.join(dongtai, name))
    stage_soak_program(folder)
    program = w.start_program(folder)
    time.sleep(15)
    print(f"soak: {MINUTES} minutes; rotation every 10 s, a web wallpaper picked every 30 s", flush=True)

    # Half way between two samples, so that none falls on one.
    restarts = {MINUTES * 60 // 3 // SAMPLE_EVERY * SAMPLE_EVERY + SAMPLE_EVERY // 2,
                MINUTES * 120 // 3 // SAMPLE_EVERY * SAMPLE_EVERY + SAMPLE_EVERY // 2}
    baseline_at = min(5, max(1, MINUTES // 2))
    last_restart = -SETTLING_AFTER_RESTART
    handles_at_baseline = None
    samples = []
    start = time.monotonic()
    second = 0
    web = 0
    moves, last_video = 0, None
    while second < MINUTES * 60:
        second += 1
        time.sleep(max(0.0, start + second - time.monotonic()))
        if program.poll() is not None:
            print(f"soak: the program ended at {second} s", flush=True)
            break
        if second % 10 == 5:
            answer = w.probe("selection", "超级列表框1").stdout.strip()
            if answer.isdigit() and answer != last_video:
                moves += last_video is not None
                last_video = answer
        if second % 30 == 15:
            x, y = WEB_CELLS[web % 2]
            w.probe("click", "图标列表框EX1", str(x), str(y))
            web += 1
        if second in restarts:
            w.probe("restart-shell")
            last_restart = second
            print(f"soak: shell restarted at minute {second / 60:.1f}", flush=True)
        if second % SAMPLE_EVERY == 0:
            if second - last_restart < SETTLING_AFTER_RESTART:
                print(f"soak: minute {second // 60}: not sampled, {second - last_restart} s after a shell restart",
                      flush=True)
                continue
            values = sample()
            if values:
                samples.append((second // 60, values))
                print(f"soak: minute {second // 60}: " + ", ".join(f"{f} {values[f]}" for f in FIGURES), flush=True)
                if handles_at_baseline is None and second // 60 >= baseline_at:
                    handles_at_baseline = handles_by_type()
    handles_at_end = handles_by_type() if program.poll() is None else None

    w.close_program(program)
    time.sleep(10)
    left = w.browser_processes()
    w.end(shell)
    if not samples:
        print("soak: no samples")
        return 1
    ok = report(samples, baseline_at)
    if handles_at_baseline and handles_at_end:
        print_handle_growth(handles_at_baseline, handles_at_end)
    print(f"  the rotation moved to another video {moves} times (every 10 s: about {MINUTES * 6 - 2})")
    print(f"  browser processes left after the program ended: {left}  {'ok' if left == 0 else 'OVER'}")
    shutil.rmtree(folder, ignore_errors=True)
    return 0 if ok and left == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
