#!/usr/bin/env python3
"""A fleet of simulated recorders on one machine, for the fleet benchmark and the Ansible tests.

Each recorder is a copy of one profile with a serial number of its own and two accounts of
one password: an administrator (admin) and a viewer (watcher), who may read but not write.

  simfleet.py profiles --sim SIM --password-stdin --base PROFILE --count N --out DIR
  simfleet.py port --log FILE [--timeout S]   the port a simulator says it listens on
  simfleet.py free-port                       a loopback port nothing listens on
  simfleet.py serial --index I
"""

import argparse
import json
import os
import re
import socket
import subprocess
import sys
import time

SERIAL_PREFIX = 'KV7216HQHI0820230517FLEET'
LISTENING = re.compile(r'listening on \S+:(\d+)')


def serial(index):
    return '%s%07d' % (SERIAL_PREFIX, index)


def account(sim, user, role, password):
    out = subprocess.run([sim, '--make-account', user, '--role', role], input=(password + '\n').encode(),
                         stdout=subprocess.PIPE, check=True).stdout
    return json.loads(out)


def make_profiles(sim, password, base, count, out, adapt_bitrate=4096):
    """Writes rec01.json .. recNN.json (rec0001.json .. for a thousand or more) into out."""
    with open(base) as f:
        profile = json.load(f)
    # One key derivation per account, shared by every copy.
    profile['accounts'] = [account(sim, 'admin', 'administrator', password),
                           account(sim, 'watcher', 'viewer', password)]
    profile['adapt'] = {'maxBitRate': adapt_bitrate}
    # Benchmark runs log in far more often than a person; no account may lock or run short.
    profile['login'] = {'lockAfterFailures': 0, 'maxSessions': 0}
    os.makedirs(out, exist_ok=True)
    paths = []
    for i in range(1, count + 1):
        profile['identity']['serial'] = serial(i)
        path = os.path.join(out, 'rec%s.json' % str(i).zfill(max(2, len(str(count)))))
        with open(path, 'w') as f:
            json.dump(profile, f)
        paths.append(path)
    return paths


def wait_port(log, timeout):
    """The port from a simulator's first line, waiting for it up to timeout seconds."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            with open(log) as f:
                m = LISTENING.search(f.read())
            if m:
                return int(m.group(1))
        except OSError:
            pass
        time.sleep(0.05)
    raise RuntimeError('%s: no "listening on" line within %d s' % (log, timeout))


def wait_listening(port, timeout):
    """Waits until something accepts connections on a loopback port."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            socket.create_connection(('127.0.0.1', port), timeout=1).close()
            return
        except OSError:
            time.sleep(0.1)
    raise RuntimeError('nothing listens on port %d within %d s' % (port, timeout))


def free_port():
    s = socket.socket()
    s.bind(('127.0.0.1', 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Fleet(object):
    """count simulator processes on ports the system picks; stop() ends them."""

    def __init__(self, sim, profiles, work):
        self.procs = []
        self.ports = []
        os.makedirs(os.path.join(work, 'state'), exist_ok=True)
        for i, profile in enumerate(profiles):
            log = os.path.join(work, 'sim%d.log' % i)
            with open(log, 'w') as f:
                self.procs.append(subprocess.Popen(
                    [sim, '--profile', profile, '--listen', '127.0.0.1:0',
                     '--state', os.path.join(work, 'state', os.path.basename(profile))],
                    stdout=f, stderr=subprocess.STDOUT))
        for i in range(len(profiles)):
            self.ports.append(wait_port(os.path.join(work, 'sim%d.log' % i), 60))

    def pids(self):
        return [p.pid for p in self.procs]

    def stop(self):
        for p in self.procs:
            p.terminate()
        for p in self.procs:
            p.wait()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest='what', required=True)
    p = sub.add_parser('profiles')
    p.add_argument('--sim', required=True)
    p.add_argument('--password-stdin', action='store_true', required=True)
    p.add_argument('--base', required=True)
    p.add_argument('--count', type=int, required=True)
    p.add_argument('--out', required=True)
    p = sub.add_parser('port')
    p.add_argument('--log', required=True)
    p.add_argument('--timeout', type=int, default=60)
    sub.add_parser('free-port')
    p = sub.add_parser('serial')
    p.add_argument('--index', type=int, required=True)
    a = ap.parse_args()
    if a.what == 'profiles':
        make_profiles(a.sim, sys.stdin.readline().rstrip('\n'), a.base, a.count, a.out)
    elif a.what == 'port':
        print(wait_port(a.log, a.timeout))
    elif a.what == 'free-port':
        print(free_port())
    else:
        print(serial(a.index))


if __name__ == '__main__':
    main()
