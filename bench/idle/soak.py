"""make soak: the real program in the desktop stand-in for an hour (SOAK_MINUTES), the
wallpaper changing every 10 s: rotation through three clips (the panel's own rotation,
in a build of the program whose rotation minute lasts 10 s, bench/idle/SoakMinute.cpp)
and, between its ticks, one of two sample web wallpapers picked in "图标列表框EX1"; the
shell restarts twice on the way. Every minute it samples the program's handles, GDI and USER objects
(under Wine, which counts neither, no GDI figure and its windows for the USER objects),
private bytes and threads, and the browser's process count, then prints the first and
last samples and the drift against the sample at five minutes (half way through a
shorter run). Bound: every figure within ±5 % of that sample, and no browser process left once
the program has ended."""
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wineproc as w  # noqa: E402

MINUTES = int(os.environ.get("SOAK_MINUTES") or "60")
SAMPLE_EVERY = 60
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


def report(samples, baseline_at):
    print(f"{'minute':>6} " + " ".join(f"{f:>10}" for f in FIGURES))
    for minute, values in samples:
        print(f"{minute:6d} " + " ".join(f"{values[f]:10d}" for f in FIGURES))
    base = next((v for m, v in samples if m >= baseline_at), samples[0][1])
    first, last = samples[0][1], samples[-1][1]
    ok = True
    print(f"\nfirst (minute {samples[0][0]}), baseline (minute {baseline_at}), last (minute {samples[-1][0]}):")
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

    restarts = {MINUTES * 60 // 3, MINUTES * 120 // 3}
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
            print(f"soak: shell restarted at minute {second / 60:.1f}", flush=True)
        if second % SAMPLE_EVERY == 0:
            values = sample()
            if values:
                samples.append((second // 60, values))
                print(f"soak: minute {second // 60}: " + ", ".join(f"{f} {values[f]}" for f in FIGURES), flush=True)

    w.close_program(program)
    time.sleep(10)
    left = w.browser_processes()
    w.end(shell)
    if not samples:
        print("soak: no samples")
        return 1
    ok = report(samples, min(5, max(1, MINUTES // 2)))
    print(f"  the rotation moved to another video {moves} times (every 10 s: about {MINUTES * 6 - 2})")
    print(f"  browser processes left after the program ended: {left}  {'ok' if left == 0 else 'OVER'}")
    shutil.rmtree(folder, ignore_errors=True)
    return 0 if ok and left == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
