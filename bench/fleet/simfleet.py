#!/usr/bin/env python3
"""A fleet of simulated recorders on one machine, for the fleet benchmark and the Ansible tests.

One simulator process serves every recorder (--recorders), each its own device with its own
serial number and state file, on consecutive ports. The profile is a copy of a shipped one
with two accounts of one password: an administrator (admin) and a viewer (watcher), who may
read but not write, and a bit-rate limit the recorders clamp to instead of refusing.

  simfleet.py profile --sim SIM --password-stdin --base PROFILE --out FILE
  simfleet.py ports --log FILE [--timeout S] [--pid PID]   the ports a simulator says it listens on
  simfleet.py free-port                        a loopback port nothing listens on
"""

import argparse
import json
import os
import re
import socket
import subprocess
import sys
import time

LISTENING = re.compile(r'listening on \S+?:(\d+)(?:-(\d+))?')
ADAPT_BITRATE = 4096


def account(sim, user, role, password):
    out = subprocess.run([sim, '--make-account', user, '--role', role], input=(password + '\n').encode(),
                         stdout=subprocess.PIPE, check=True).stdout
    return json.loads(out)


def make_profile(sim, password, base, out):
    with open(base) as f:
        profile = json.load(f)
    profile['accounts'] = [account(sim, 'admin', 'administrator', password),
                           account(sim, 'watcher', 'viewer', password)]
    profile['adapt'] = {'maxBitRate': ADAPT_BITRATE}
    # A benchmark logs in far more often than a person; no account may lock or run short.
    profile['login'] = {'lockAfterFailures': 0, 'maxSessions': 0}
    with open(out, 'w') as f:
        json.dump(profile, f)
    return out


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return not open('/proc/%d/stat' % pid).read().rsplit(')', 1)[1].split()[0] == 'Z'


def wait_ports(log, timeout, pid=None):
    """The ports from a simulator's "listening on" line, waiting for it up to timeout seconds
    or until the simulator process pid has ended."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if pid is not None and not alive(pid):
            break
        try:
            with open(log) as f:
                m = LISTENING.search(f.read())
            if m:
                first = int(m.group(1))
                return list(range(first, int(m.group(2) or first) + 1))
        except OSError:
            pass
        time.sleep(0.05)
    raise RuntimeError('%s: no "listening on" line%s' % (log, ' within %d s' % timeout if pid is None or alive(pid)
                                                          else ', and the simulator has ended'))


def free_port():
    s = socket.socket()
    s.bind(('127.0.0.1', 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Fleet(object):
    """count recorders from one simulator process on ports the system picks; stop() ends it."""

    def __init__(self, sim, profile, count, work):
        state = os.path.join(work, 'state')
        os.makedirs(state, exist_ok=True)
        log = os.path.join(work, 'sim.log')
        with open(log, 'w') as f:
            self.proc = subprocess.Popen([sim, '--profile', profile, '--listen', '127.0.0.1:0',
                                          '--recorders', str(count), '--state', state],
                                         stdout=f, stderr=subprocess.STDOUT)
        try:
            self.ports = wait_ports(log, 120, self.proc.pid)
        except RuntimeError:
            self.stop()
            raise
        if len(self.ports) != count:
            self.stop()
            raise RuntimeError('%s: %d ports for %d recorders' % (log, len(self.ports), count))

    def pids(self):
        return [self.proc.pid]

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest='what', required=True)
    p = sub.add_parser('profile')
    p.add_argument('--sim', required=True)
    p.add_argument('--password-stdin', action='store_true', required=True)
    p.add_argument('--base', required=True)
    p.add_argument('--out', required=True)
    p = sub.add_parser('ports')
    p.add_argument('--log', required=True)
    p.add_argument('--timeout', type=int, default=60)
    p.add_argument('--pid', type=int)
    sub.add_parser('free-port')
    a = ap.parse_args()
    if a.what == 'profile':
        make_profile(a.sim, sys.stdin.readline().rstrip('\n'), a.base, a.out)
    elif a.what == 'ports':
        print(' '.join(str(p) for p in wait_ports(a.log, a.timeout, a.pid)))
    else:
        print(free_port())


if __name__ == '__main__':
    main()
