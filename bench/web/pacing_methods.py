#!/usr/bin/env python3
"""The browser's side of the two ways to pace a web wallpaper, measured natively on one
animated 1920x1080 page at one cap, over the DevTools pipe as the bridge drives it:
  screencast, acknowledged at once   Chromium at its own rate (frames dropped by us)
  screencast, acknowledged at the cap   one acknowledgement a turn
  begin-frame control   chromium-headless-shell renders only the frames asked for
                        (HeadlessExperimental.beginFrame at the cap), the frames taken
                        either as a JPEG screenshot of each begun frame or by the screencast
Prints frames delivered a second and the browser's CPU. Usage: pacing_methods.py PAGE [CAP]"""
import json, os, signal, subprocess, sys, tempfile, threading, time

WIDTH, HEIGHT = 1920, 1080


class Paced:
    """Calls step at most rate times a second on a thread of its own, until stop(),
    which joins it; a turn that overran starts the next one at once."""

    def __init__(self, rate, step):
        self._rate, self._step, self._stopping = rate, step, threading.Event()
        self._thread = threading.Thread(target=self._run)
        self._thread.start()

    def _run(self):
        turn = time.monotonic()
        while not self._stopping.is_set():
            self._step()
            turn += 1.0 / self._rate
            wait = turn - time.monotonic()
            if wait <= 0:
                turn = time.monotonic()
            elif self._stopping.wait(wait):
                return

    def stop(self):
        self._stopping.set()
        self._thread.join()

def process_tree(root):
    children = {}
    for line in subprocess.check_output(['ps', '-e', '-o', 'pid=,ppid=']).decode().split('\n'):
        fields = line.split()
        if len(fields) == 2:
            children.setdefault(int(fields[1]), []).append(int(fields[0]))
    tree, stack = [], [root]
    while stack:
        pid = stack.pop()
        tree.append(pid)
        stack += children.get(pid, [])
    return tree


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            stat = open(f'/proc/{pid}/stat').read().rsplit(')', 1)[1].split()
            total += int(stat[11]) + int(stat[12])
        except OSError:
            pass
    return total / os.sysconf('SC_CLK_TCK')


class Browser:
    def __init__(self, binary, switches):
        r_in, w_in = os.pipe()
        r_out, w_out = os.pipe()
        self.folder = tempfile.mkdtemp(prefix='lv-pacing-')
        args = [binary, '--remote-debugging-pipe', '--hide-scrollbars', '--mute-audio', '--no-first-run',
                '--user-data-dir=' + self.folder, f'--window-size={WIDTH},{HEIGHT}'] + switches
        if os.geteuid() == 0:  # Chromium's sandbox refuses to run as root
            args.append('--no-sandbox')
        # The pipe ends become the child's 3 and 4 before the other descriptors are closed.
        # A group of its own, so that closing ends its helper processes too.
        self.process = subprocess.Popen(args, pass_fds=(3, 4), stderr=subprocess.DEVNULL, start_new_session=True,
                                        preexec_fn=lambda: (os.dup2(r_in, 3), os.dup2(w_out, 4)))
        os.close(r_in)
        os.close(w_out)
        self.out = os.fdopen(w_in, 'wb', buffering=0)
        self.inp = os.fdopen(r_out, 'rb', buffering=0)
        self.lock = threading.Lock()
        self.next_id = 0
        self.replies = {}
        self.on_event = lambda message: None
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        buffer = b''
        while True:
            data = self.inp.read(1 << 20)
            if not data:
                return
            buffer += data
            while b'\0' in buffer:
                raw, buffer = buffer.split(b'\0', 1)
                message = json.loads(raw)
                waiting = self.replies.get(message.get('id'))
                if waiting:
                    waiting[1] = message.get('result', message.get('error'))
                    waiting[0].set()
                elif 'method' in message:
                    try:
                        self.on_event(message)
                    except OSError:  # the browser has gone
                        return

    def send(self, method, params=None, session=None):
        with self.lock:
            self.next_id += 1
            message = {'id': self.next_id, 'method': method, 'params': params or {}}
            if session:
                message['sessionId'] = session
            self.replies[self.next_id] = [threading.Event(), None]
            self.out.write(json.dumps(message).encode() + b'\0')
            return self.next_id

    def call(self, method, params=None, session=None):
        number = self.send(method, params, session)
        self.replies[number][0].wait(30)
        return self.replies.pop(number)[1] or {}

    def cpu_seconds(self):
        return cpu_seconds(process_tree(self.process.pid))

    def close(self):
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()
        for _ in range(50):  # the helpers are not our children: nothing to wait on but their absence
            if subprocess.call(['pgrep', '-g', str(self.process.pid)], stdout=subprocess.DEVNULL) != 0:
                break
            time.sleep(0.1)
        subprocess.call(['rm', '-rf', self.folder])


def open_page(browser, page):
    target = browser.call('Target.createTarget', {'url': 'about:blank'})['targetId']
    session = browser.call('Target.attachToTarget', {'targetId': target, 'flatten': True})['sessionId']
    browser.call('Emulation.setDeviceMetricsOverride',
                 {'width': WIDTH, 'height': HEIGHT, 'deviceScaleFactor': 1, 'mobile': False}, session)
    browser.call('Page.enable', {}, session)
    browser.call('Page.navigate', {'url': 'file://' + page}, session)
    time.sleep(2)
    return session


def measure(browser, frames, seconds=10):
    cpu0, count0, start = browser.cpu_seconds(), frames[0], time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    return (frames[0] - count0) / elapsed, 100 * (browser.cpu_seconds() - cpu0) / elapsed


def acknowledge_frames(browser, cap, paced, frames, sizes=None):
    """Counts the screencast's frames (and their JPEG bytes) and acknowledges each, at
    once or, paced, one a turn of the cap as the bridge does."""
    last = [0.0]

    def on_event(message):
        if message['method'] != 'Page.screencastFrame':
            return
        frames[0] += 1
        if sizes is not None:
            sizes[0] += len(message['params']['data']) * 3 // 4
        if paced:
            wait = last[0] + 1.0 / cap - time.monotonic()
            if wait > 0:
                time.sleep(wait)
            last[0] = time.monotonic()
        browser.send('Page.screencastFrameAck', {'sessionId': message['params']['sessionId']}, message['sessionId'])
    browser.on_event = on_event


def screencast(page, cap, paced):
    browser = Browser('/usr/lib/chromium/chromium', ['--headless=new'])
    frames = [0]
    acknowledge_frames(browser, cap, paced, frames)
    session = open_page(browser, page)
    browser.call('Page.startScreencast', {'format': 'jpeg', 'quality': 75, 'maxWidth': WIDTH, 'maxHeight': HEIGHT,
                                          'everyNthFrame': 1}, session)
    time.sleep(3)
    result = measure(browser, frames)
    browser.close()
    return result


def begin_frames(page, cap, screenshots, shot_options=None):
    browser = Browser('/usr/lib/chromium/chromium-headless-shell',
                      ['--enable-begin-frame-control', '--run-all-compositor-stages-before-draw'])
    frames = [0]

    def on_event(message):
        if message['method'] == 'Page.screencastFrame':
            frames[0] += 1
            browser.send('Page.screencastFrameAck', {'sessionId': message['params']['sessionId']},
                         message['sessionId'])
    browser.on_event = on_event
    target = browser.call('Target.createTarget', {'url': 'about:blank', 'enableBeginFrameControl': True,
                                                  'width': WIDTH, 'height': HEIGHT})['targetId']
    session = browser.call('Target.attachToTarget', {'targetId': target, 'flatten': True})['sessionId']
    browser.call('Emulation.setDeviceMetricsOverride',
                 {'width': WIDTH, 'height': HEIGHT, 'deviceScaleFactor': 1, 'mobile': False}, session)
    browser.call('Page.enable', {}, session)

    def begin_frame():  # one frame a turn, never two in flight
        asked = {'interval': 1000.0 / cap}
        if screenshots:
            asked['screenshot'] = shot_options or {'format': 'jpeg', 'quality': 75}
        if browser.call('HeadlessExperimental.beginFrame', asked, session).get('screenshotData'):
            frames[0] += 1
    pump = Paced(cap, begin_frame)
    browser.send('Page.navigate', {'url': 'file://' + page}, session)
    time.sleep(2)
    if not screenshots:
        browser.call('Page.startScreencast', {'format': 'jpeg', 'quality': 75, 'maxWidth': WIDTH,
                                              'maxHeight': HEIGHT, 'everyNthFrame': 1}, session)
    time.sleep(2)
    result = measure(browser, frames)
    pump.stop()
    browser.close()
    return result


def main():
    page = os.path.abspath(sys.argv[1])
    cap = float(sys.argv[2]) if len(sys.argv) > 2 else 30
    print(f'pacing methods, browser side only, {WIDTH}x{HEIGHT} animated page, cap {cap:.0f}:')
    rows = [('screencast, acknowledged at once', lambda: screencast(page, cap, False)),
            ('screencast, acknowledged at the cap', lambda: screencast(page, cap, True))]
    if os.path.exists('/usr/lib/chromium/chromium-headless-shell'):
        rows.append(('begin-frame control, screenshots', lambda: begin_frames(page, cap, True)))
        rows.append(('begin-frame control, screencast', lambda: begin_frames(page, cap, False)))
    else:
        print('  (begin-frame control not measured: Debian\'s chromium-headless-shell is not installed)')
    for name, run in rows:
        rate, cpu = run()
        print(f'  {name:38s} {rate:5.1f} frames/s   browser {cpu:5.0f} % of a core   {cpu / max(rate, 0.1):4.1f} % per frame/s')
        sys.stdout.flush()


if __name__ == '__main__':
    main()
