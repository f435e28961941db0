"""One playback on the user's path: Lumivane.exe in the desktop stand-in, the clip chosen
in Settings.ini, drawn behind the stand-in's icons. Writes the same figures as inner.sh
("<t0> <c0> <t1> <c1> <t2> <c2> <t3> <c3> <peak_kb>") to <here>/<label>.txt; the pause is
the user's (the panel's "按钮1"). Runs with the bench prefix's Wine server running."""
import os
import shutil
import sys
import time

here, label, clip, play, pause = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4]), float(sys.argv[5])
sys.path.insert(0, os.path.join(os.environ["LUMIVANE_SOURCE"], "bench", "idle"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cpu  # noqa: E402
import wineproc as w  # noqa: E402

PAST_START = 4  # s after the presenter thread appears: the first pictures, the sound device


def presenting(pid):
    """The video's presenter thread runs: the splash and the panel's start are over."""
    try:
        return any("lv_video_presen" in open(f"/proc/{pid}/task/{tid}/comm").read()
                   for tid in os.listdir(f"/proc/{pid}/task"))
    except OSError:
        return False


def program_pid():
    return next((pid for pid, kind in w.processes().items() if kind == "program"), None)


def peak_kb(pid):
    for text in open(f"/proc/{pid}/status"):
        if text.startswith("VmHWM:"):
            return int(text.split()[1])
    return 0


folder = os.path.join(here, "real-path-run")
w.stage_run_directory(folder)
dongtai = os.path.join(folder, "dongtai")
for name in os.listdir(dongtai):
    os.remove(os.path.join(dongtai, name))
shutil.copy(clip, dongtai)
text = (f"[Catalog]\r\n动态壁纸=1\r\nCatalog={w.windows_path(os.path.join(dongtai, os.path.basename(clip)))}\r\n"
        "音量=30\r\n")
with open(os.path.join(folder, "Settings.ini"), "wb") as f:
    f.write(text.encode("gbk"))

shell = w.start_shell()
program = w.start_program(folder)
pid = None
for _ in range(600):
    pid = pid or program_pid()
    if pid and presenting(pid):
        break
    time.sleep(0.1)
time.sleep(PAST_START)
samples = []
t0, c0 = time.time(), cpu.sample(w.PREFIX)
time.sleep(play)
t1, c1 = time.time(), cpu.sample(w.PREFIX)
pressed = w.probe("press", "按钮1").returncode == 0
time.sleep(1)
t2, c2 = time.time(), cpu.sample(w.PREFIX)
time.sleep(pause)
t3, c3 = time.time(), cpu.sample(w.PREFIX)
peak = peak_kb(pid) if pid else 0
w.close_program(program)
w.end(shell)
if pid and pressed:
    with open(os.path.join(here, label + ".txt"), "w") as f:
        f.write(f"{t0} {c0} {t1} {c1} {t2} {c2} {t3} {c3} {peak}\n")
else:
    print(f"bench/video: the program did not {'start' if not pid else 'pause'} ({label})", file=sys.stderr)
