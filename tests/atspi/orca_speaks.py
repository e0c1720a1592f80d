"""What Orca says when the console saves: "Saving…" and then the outcome.

Starts Orca with its debug log, then orvconfig-host --demo with a slow embedded recorder,
opens the TCP/IP page through the tree's AT-SPI selection, presses Save and reads the lines
Orca spoke from its log. Run inside tests/atspi/session.sh; exits 77 without Orca.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import walk  # noqa: E402

# Orca keeps its debug log in a buffer until it ends; written line by line it can be read
# while Orca runs, and nothing is lost when it is stopped.
ORCA = r"""
import builtins, runpy, sys
log = sys.argv[1]
plain = builtins.open
def line_buffered(file, mode='r', *args, **kwargs):
    if str(file) == log and 'w' in mode:
        return plain(file, mode, 1)
    return plain(file, mode, *args, **kwargs)
builtins.open = line_buffered
sys.argv = ['/usr/bin/orca', '--replace', '--debug-file=' + log]
runpy.run_path('/usr/bin/orca', run_name='__main__')
"""


def spoken(log):
    lines = []
    with open(log, errors="replace") as f:
        for line in f:
            if "SPEECH OUTPUT: '" in line:
                rest = line.split("SPEECH OUTPUT: '", 1)[1]
                # 'text' then the voice: {...} or voice=NAME{...}
                end = re.match(r"(.*)'(?: voice=\S*)?\s*\{", rest)
                lines.append(end.group(1) if end else rest.rstrip("'\n"))
    return lines


def main(host):
    # Orca replaces every other Orca of the user's, a desktop's own screen reader included,
    # and two of these checks at once end each other: it runs only when asked for.
    if os.environ.get("ORV_ORCA") != "1":
        print("SKIP: Orca's check runs with ORV_ORCA=1 (it replaces any running Orca)")
        sys.exit(77)
    orca = shutil.which("orca")
    if not orca or not os.path.exists("/usr/bin/orca"):
        print("SKIP: Orca is not installed (apt-get install orca)")
        sys.exit(77)
    home = tempfile.mkdtemp()
    log = os.path.join(home, "orca.log")
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=home,
               # No sound device here: Orca speaks to its log alone, not to a speech server.
               SPEECHD_ADDRESS="unix_socket:" + os.path.join(home, "none", "speechd.sock"))
    reader = subprocess.Popen([sys.executable, "-c", ORCA, log], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    proc = None
    try:
        walk.wait_for(lambda: os.path.exists(log) and any("Screen reader on" in s for s in spoken(log)),
                      "Orca started")
        pyatspi.Registry.registerEventListener(walk.on_event, "object:state-changed:showing")
        proc = subprocess.Popen([host, "--demo", "--answer-delay", "1000"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        app = walk.wait_for(lambda: next((a for a in pyatspi.Registry.getDesktop(0)
                                          if a and a.name == "orvconfig-host"), None), "the console on the bus")
        if app is None:
            return
        walk.wait_loaded(app, "System Config")
        tree = walk.find(app, walk.named(pyatspi.ROLE_TREE, "Configuration pages"))
        page = walk.open_page(app, tree, "Net Config")
        if page is None:
            return
        walk.press(walk.find(page, walk.named(pyatspi.ROLE_PUSH_BUTTON, "Save")))
        walk.wait_for(lambda: "Saved" in walk.notifications_shown(), "the save's outcome")
        said = walk.wait_for(lambda: [s for s in spoken(log) if "Saved" in s] and spoken(log), "Orca saying it")
        said = said or spoken(log)
        saving = next((i for i, s in enumerate(said) if "Saving\u2026" in s), None)
        saved = next((i for i, s in enumerate(said) if "Saved" in s), None)
        walk.check(saving is not None, "Orca says \u201cSaving\u2026\u201d")
        walk.check(saved is not None and (saving is None or saved > saving), "Orca then says the outcome")
        print("Orca said: " + " | ".join(said))
    finally:
        if proc:
            proc.terminate()
            proc.wait(10)
        reader.terminate()
        try:
            reader.wait(15)
        except subprocess.TimeoutExpired:
            reader.kill()
        # The speech server Orca may have started for itself, found by its socket under HOME.
        pid_file = os.path.join(home, ".cache", "speech-dispatcher", "pid", "speech-dispatcher.pid")
        if os.path.exists(pid_file):
            try:
                os.kill(int(open(pid_file).read().strip()), 15)
            except (ValueError, OSError):
                pass
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1])
    print("%d passed, %d failed" % (walk.passes[0], len(walk.failures)))
    sys.exit(1 if walk.failures else 0)
