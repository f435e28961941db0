#!/usr/bin/env python3
"""What the ways of taking a web wallpaper's rendered frames cost the browser, side by side
on one animated 1920x1080 page at one cap, natively, over the DevTools pipe as the bridge
drives it; the reference is the same page in an ordinary Chromium window on this X display
(the browser and the X server both counted). Then the browser's memory (PSS) for one page
with the switches the bridge uses and with switches that cut it.
Usage: capture_options.py PAGE [CAP]"""
import os, subprocess, sys, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pacing_methods import Browser, Paced, WIDTH, HEIGHT, acknowledge_frames, begin_frames, cpu_seconds, open_page, process_tree  # noqa: E402

CHROMIUM = '/usr/lib/chromium/chromium'
# As the bridge starts the browser (engines/browser/transfer/Launcher.cpp), less the pipes.
BRIDGE_SWITCHES = ['--headless=new', '--no-default-browser-check', '--disable-background-networking',
                   '--disable-component-update', '--disable-sync', '--disable-quic', '--disable-extensions',
                   '--disable-default-apps', '--disable-breakpad', '--js-flags=--max-old-space-size=512']
# Switches tried for memory beside the bridge's. One page's PSS comes out near 340 MB or
# near 440 MB from one start to the next with the same switches, and none of these moved
# that; a renderer limit would put the pages of several monitors into one process.
MEMORY_SWITCHES = ['--disable-features=SpareRendererForSitePerProcess', '--in-process-gpu',
                   '--aggressive-cache-discard', '--disk-cache-size=1']


def pss_mb(pids):
    total = 0
    for pid in pids:
        try:
            for line in open(f'/proc/{pid}/smaps_rollup'):
                if line.startswith('Pss:'):
                    total += int(line.split()[1])
        except OSError:
            pass
    return total / 1024


def x_server_pid():
    number = os.environ.get('DISPLAY', ':0').lstrip(':').split('.')[0]
    for line in subprocess.check_output(['ps', '-e', '-o', 'pid=,args=']).decode().split('\n'):
        fields = line.split()
        if len(fields) >= 2 and fields[1].endswith(('Xvfb', 'Xorg', 'Xephyr')) and f':{number}' in fields[2:]:
            return int(fields[0])
    return None


def page_frames(browser, session):
    reply = browser.call('Runtime.evaluate', {'expression': 'frame', 'returnByValue': True}, session)
    return int(reply.get('result', {}).get('value', 0))


class Row:
    """Frames taken (or drawn, where nothing is taken) a second and CPU over a window."""

    def __init__(self, browser, pids_of, taken):
        self.browser, self.pids_of, self.taken = browser, pids_of, taken

    def measure(self, seconds=8):
        pids = self.pids_of()
        cpu0, count0, start = cpu_seconds(pids), self.taken(), time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - start
        return (self.taken() - count0) / elapsed, 100 * (cpu_seconds(pids) - cpu0) / elapsed


def ordinary_window(page):
    browser = Browser(CHROMIUM, [f'--app=file://{page}', '--window-position=0,0', '--disable-background-networking',
                                 '--disable-component-update', '--disable-sync', '--disable-quic'])
    time.sleep(4)
    targets = browser.call('Target.getTargets').get('targetInfos', [])
    page_target = next((t for t in targets if t.get('type') == 'page'), None)
    if not page_target:
        browser.close()
        return None
    session = browser.call('Target.attachToTarget', {'targetId': page_target['targetId'], 'flatten': True})['sessionId']
    xserver = x_server_pid()
    row = Row(browser, lambda: process_tree(browser.process.pid) + ([xserver] if xserver else []),
              lambda: page_frames(browser, session))
    result = row.measure()
    browser.close()
    return result


def headless_no_capture(page):
    browser = Browser(CHROMIUM, BRIDGE_SWITCHES)
    session = open_page(browser, page)
    result = Row(browser, lambda: process_tree(browser.process.pid), lambda: page_frames(browser, session)).measure()
    browser.close()
    return result


def screencast(page, cap, quality):
    browser = Browser(CHROMIUM, BRIDGE_SWITCHES)
    frames, sizes = [0], [0]
    acknowledge_frames(browser, cap, True, frames, sizes)
    session = open_page(browser, page)
    browser.call('Page.startScreencast', {'format': 'jpeg', 'quality': quality, 'maxWidth': WIDTH,
                                          'maxHeight': HEIGHT, 'everyNthFrame': 1}, session)
    time.sleep(2)
    frames0, sizes0 = frames[0], sizes[0]
    rate, cpu = Row(browser, lambda: process_tree(browser.process.pid), lambda: frames[0]).measure()
    kb = (sizes[0] - sizes0) / max(frames[0] - frames0, 1) / 1024
    browser.close()
    return rate, cpu, kb


def screenshots(page, cap, options):
    browser = Browser(CHROMIUM, BRIDGE_SWITCHES)
    session = open_page(browser, page)
    frames, sizes = [0], [0]

    def screenshot():  # one screenshot in flight, at most one a turn
        reply = browser.call('Page.captureScreenshot', dict(options), session)
        if reply.get('data'):
            frames[0] += 1
            sizes[0] += len(reply['data']) * 3 // 4
    pumping = Paced(cap, screenshot)
    time.sleep(2)
    frames0, sizes0 = frames[0], sizes[0]
    rate, cpu = Row(browser, lambda: process_tree(browser.process.pid), lambda: frames[0]).measure()
    kb = (sizes[0] - sizes0) / max(frames[0] - frames0, 1) / 1024
    pumping.stop()
    browser.close()
    return rate, cpu, kb


def memory(page, switches):
    browser = Browser(CHROMIUM, BRIDGE_SWITCHES + switches)
    open_page(browser, page)
    time.sleep(3)
    samples = []
    for _ in range(4):  # the most held once the page runs
        samples.append(pss_mb(process_tree(browser.process.pid)))
        time.sleep(1)
    browser.close()
    return max(samples)


def main():
    page = os.path.abspath(sys.argv[1])
    cap = float(sys.argv[2]) if len(sys.argv) > 2 else 30
    print(f'capture options, browser side, natively, {WIDTH}x{HEIGHT} animated page, cap {cap:.0f}:')
    reference = ordinary_window(page)
    if reference:
        print(f'  {"ordinary window (browser + X server)":44s} {reference[0]:5.1f} frames/s drawn   '
              f'{reference[1]:5.0f} % of a core   (the reference)')
    else:
        print('  (the ordinary window was not measured: no page target)')
    base = reference[1] if reference else None

    def show(name, rate, cpu, kb=None):
        ratio = f'{cpu / base:4.2f}x the window' if base else ''
        size = f'{kb:5.0f} KB a frame' if kb is not None else ' ' * 16
        print(f'  {name:44s} {rate:5.1f} frames/s   {cpu:5.0f} % of a core   {size}   {ratio}')
        sys.stdout.flush()

    show('headless, nothing taken (drawn)', *headless_no_capture(page))
    for quality in (75, 50, 30):
        show(f'screencast jpeg {quality}, acknowledged at the cap', *screencast(page, cap, quality))
    shots = [('screenshot jpeg 50', {'format': 'jpeg', 'quality': 50}),
             ('screenshot jpeg 50, optimizeForSpeed', {'format': 'jpeg', 'quality': 50, 'optimizeForSpeed': True}),
             ('screenshot jpeg 50, speed, clip at scale 1', {'format': 'jpeg', 'quality': 50, 'optimizeForSpeed': True,
                                                            'clip': {'x': 0, 'y': 0, 'width': WIDTH, 'height': HEIGHT,
                                                                     'scale': 1}}),
             ('screenshot jpeg 50, speed, half size', {'format': 'jpeg', 'quality': 50, 'optimizeForSpeed': True,
                                                      'clip': {'x': 0, 'y': 0, 'width': WIDTH, 'height': HEIGHT,
                                                               'scale': 0.5}})]
    for name, options in shots:
        show(name, *screenshots(page, cap, options))
    if os.path.exists('/usr/lib/chromium/chromium-headless-shell'):
        # chromium-headless-shell draws only the frames asked for, each with its picture.
        for name, options in [('begin-frame control, jpeg 75', {'format': 'jpeg', 'quality': 75}),
                              ('begin-frame control, jpeg 50', {'format': 'jpeg', 'quality': 50}),
                              ('begin-frame control, jpeg 50, optimizeForSpeed',
                               {'format': 'jpeg', 'quality': 50, 'optimizeForSpeed': True})]:
            show(name, *begin_frames(page, cap, True, options))
    else:
        print('  (begin-frame control not measured: Debian\'s chromium-headless-shell is not installed)')

    print('browser memory for one page (PSS, bound 350 MB):')
    default = memory(page, [])
    print(f'  {"switches the bridge uses":44s} {default:6.0f} MB')
    cut = memory(page, MEMORY_SWITCHES)
    print(f'  {"and " + " ".join(s.split("=")[0] for s in MEMORY_SWITCHES):44s} {cut:6.0f} MB   {cut / default:4.2f}x')
    for switch in MEMORY_SWITCHES:
        alone = memory(page, [switch])
        print(f'    {switch[:60]:60s} alone {alone:6.0f} MB')


if __name__ == '__main__':
    main()
