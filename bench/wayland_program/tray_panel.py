#!/usr/bin/env python3
"""The tray click as a user on a Wayland desktop feels it, from inside
scripts/wayland-session sway|kwin|gnome: on sway and KWin a
StatusNotifierWatcher of the bench's own stands in for the desktop's tray
and activates the program's item at a point, as a click does; on GNOME
(no tray) the rig's pointer clicks the program's top-bar button. The time
from that click to the program saying its panel is open (p50/p95 over
ROUNDS), then Escape closes it. Afterwards the program's resident memory
with the panel open.

  tray_panel.py PROGRAM SNI_WATCHER BACKEND [--rounds N]

Prints one line per figure; never a verdict (bench/report compares).
"""
import os
import subprocess
import sys
import tempfile
import time


def percentile(values, q):
    values = sorted(values)
    return values[min(len(values) - 1, int(q * (len(values) - 1) + 0.5))]


class Log:
    """The program's output, read as it grows."""

    def __init__(self, path):
        self.path = path

    def count(self, prefix):
        try:
            with open(self.path, errors="replace") as f:
                return sum(1 for line in f if line.startswith(prefix))
        except OSError:
            return 0

    def await_count(self, prefix, n, timeout, step=0.002):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.count(prefix) >= n:
                return time.monotonic()
            time.sleep(step)
        return None


def resident_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def click_on_gnome(x, y):
    """The left button at (x, y) through the pointer the rig's GNOME session
    keeps plugged in, over the session bus: quicker than the rig's click
    tool, which starts a script interpreter first."""
    return subprocess.run(["gdbus", "call", "--session", "--dest", "com.brisval.NimbraRig.Keyboard",
                           "--object-path", "/com/brisval/NimbraRig/Keyboard", "--method",
                           "com.brisval.NimbraRig.Keyboard.Click", str(x), str(y)],
                          capture_output=True).returncode == 0


def top_bar_button(tool):
    """The program's button in GNOME's top bar, as its centre, when shown."""
    reply = subprocess.run([tool, "run", "gdbus", "call", "--session", "--dest", "org.gnome.Shell",
                            "--object-path", "/com/brisval/Nimbra", "--method",
                            "com.brisval.Nimbra.Shell1.DescribePanelButton"],
                           capture_output=True, text=True).stdout
    words = "".join(c if c.isalnum() else " " for c in reply).split()
    if len(words) < 5 or words[0] != "true":
        return None
    x, y, w, h = (int(v) for v in words[1:5])
    return x + w // 2, y + h // 2


def main():
    args = sys.argv[1:]
    rounds = 30
    if "--rounds" in args:
        i = args.index("--rounds")
        rounds = max(1, int(args[i + 1]))
        del args[i:i + 2]
    program, watcher, backend = args
    tool = os.environ.get("NIMBRA_WAYLAND_TOOL")
    if not tool:
        sys.exit("tray_panel: not inside a wayland-session")
    work = tempfile.mkdtemp(prefix="nimbra-tray-bench-")
    config = os.path.join(work, "config")
    os.makedirs(config)
    with open(os.path.join(config, "com.brisval.nimbra.json"), "w") as f:
        f.write('{"updateAutomaticChecks": false}')
    env = dict(os.environ, XDG_CONFIG_HOME=config)
    children = []
    try:
        tray = None
        if backend != "gnome":  # with a tray there GNOME's button gives way to the item
            tray = subprocess.Popen([watcher], stdin=subprocess.PIPE,
                                    stdout=open(os.path.join(work, "watcher.out"), "w"),
                                    stderr=open(os.path.join(work, "watcher.err"), "w"), text=True, env=env)
            children.append(tray)
            watcher_log = Log(os.path.join(work, "watcher.err"))
            if watcher_log.await_count("sni_watcher: watching", 1, 10) is None:
                with open(watcher_log.path) as f:
                    sys.exit("tray_panel: the stand-in tray did not start: " + f.read()[-500:])
        log = Log(os.path.join(work, "program.log"))
        prog = subprocess.Popen([program, "--backend", backend], stdout=open(log.path, "w"),
                                stderr=subprocess.STDOUT, env=env)
        children.append(prog)
        button = None
        if backend == "gnome":
            end = time.monotonic() + 30
            while button is None and time.monotonic() < end:
                button = top_bar_button(tool)
                time.sleep(0.1)
            if button is None:
                sys.exit("tray_panel: no button of the program in the top bar")
        elif Log(os.path.join(work, "watcher.out")).await_count("registered", 1, 20) is None:
            sys.exit("tray_panel: the program's item never registered")
        time.sleep(1)  # past start-up
        times = []
        tool_times = []  # how long the rig's click itself took
        missed = 0
        while len(times) < rounds:
            clicked = time.monotonic()
            if button:
                if not click_on_gnome(*button):
                    subprocess.run([tool, "click", str(button[0]), str(button[1])], check=False)
                tool_times.append(1000 * (time.monotonic() - clicked))
            else:
                tray.stdin.write("activate 1000 30\n")
                tray.stdin.flush()
            opened = log.await_count("panel: open", len(times) + 1, 5)
            if opened is None:
                # A click the desktop lost (GNOME's shell, loaded, now and
                # then): counted, and the next one tried.
                missed += 1
                if missed > max(3, rounds // 5):
                    with open(log.path, errors="replace") as f:
                        print("tray_panel: the panel did not open; the program said:\n" + f.read()[-800:],
                              file=sys.stderr)
                    break
                subprocess.run([tool, "key", "Escape"], check=False)
                time.sleep(1.0)
                continue
            times.append(1000 * (opened - clicked))
            if len(times) == rounds:
                time.sleep(0.5)
                rss = resident_mb(prog.pid)
            # Escape reaches the panel once the desktop gave it the focus.
            time.sleep(0.5)
            subprocess.run([tool, "key", "Escape"], check=False)
            if log.await_count("panel: closed", len(times), 5, step=0.01) is None:
                with open(log.path, errors="replace") as f:
                    print("tray_panel: Escape did not close the panel; the program said:\n" + f.read()[-800:],
                          file=sys.stderr)
                missed += 1
                break
            # A click right after the panel closed is taken for the closing
            # click; GNOME's shell, slow here, needs longer to settle.
            time.sleep(1.0 if button else 0.3)
        if not times:
            sys.exit("tray_panel: the panel never opened")
        print(f"tray click -> panel open ({backend}): p50 {percentile(times, 0.5):.1f} ms, "
              f"p95 {percentile(times, 0.95):.1f} ms, max {max(times):.1f} ms over {len(times)} clicks, "
              f"{missed} missed (goal p95 <= 150 ms; to the program's panel shown"
              f"{', the click through the rig' if button else ''})")
        if tool_times:
            print(f"the click call itself ({backend}): p50 {percentile(tool_times, 0.5):.1f} ms, "
                  f"p95 {percentile(tool_times, 0.95):.1f} ms (inside the figure above)")
        if len(times) == rounds:
            print(f"resident memory, panel open ({backend}): {rss:.1f} MB (goal <= 60 MB)")
    finally:
        for child in reversed(children):
            child.terminate()
        for child in children:
            try:
                child.wait(5)
            except subprocess.TimeoutExpired:
                child.kill()


if __name__ == "__main__":
    main()
