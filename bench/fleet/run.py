#!/usr/bin/env python3
"""Fleet benchmark: export, then apply a one-field change, to many simulated recorders.

Through orvconfig-cli --hosts for 10, 100 and 1000 recorders with --jobs 8, 32 and 64, and
through ansible-playbook (orvconfig.recorder.info to read everything, .settings to apply)
with forks 10 and 50 for 100 recorders. For each run it prints recorders per second, the
tool's own CPU time per recorder (the program with all its workers, or Ansible with its
forks, modules and programs) beside the simulated device's CPU time per recorder, and the
peak memory of the tool with its workers (the largest sum of their resident sizes seen).

  bench/fleet/run.py --bin build/bin [--sizes 10,100,1000] [--jobs 8,32,64]
                     [--forks 10,50] [--ansible-size 100] [--no-ansible]

One simulator process serves all recorders. Figures vary with the machine's load; run it
on a quiet one.
"""

import argparse
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simfleet  # noqa: E402

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
PAGE = os.sysconf('SC_PAGE_SIZE')


def proc_stat(pid):
    """(ppid, rss bytes) of a process, or None when it is gone."""
    try:
        with open('/proc/%d/stat' % pid) as f:
            fields = f.read().rsplit(')', 1)[1].split()
    except (OSError, IndexError):
        return None
    # Fields after the command: state ppid ... rss(22).
    return int(fields[1]), int(fields[21]) * PAGE


class PeakMemory(threading.Thread):
    """Samples the summed resident size of a process and its descendants."""

    def __init__(self, root, period=0.05):
        super(PeakMemory, self).__init__(daemon=True)
        self.root = root
        self.period = period
        self.peak = 0
        self.done = threading.Event()

    def run(self):
        while not self.done.is_set():
            stats = {}
            for name in os.listdir('/proc'):
                if name.isdigit():
                    s = proc_stat(int(name))
                    if s:
                        stats[int(name)] = s
            tree = {self.root}
            grew = True
            while grew:
                more = set(pid for pid, s in stats.items() if s[0] in tree) - tree
                grew = bool(more)
                tree |= more
            self.peak = max(self.peak, sum(stats[p][1] for p in tree if p in stats))
            self.done.wait(self.period)


def cpu_of(pids):
    """CPU seconds of processes, every thread, to the nanosecond (ticks are too coarse for a
    simulator that spends a millisecond on a recorder)."""
    total = 0
    for pid in pids:
        try:
            tasks = os.listdir('/proc/%d/task' % pid)
        except OSError:
            continue
        for tid in tasks:
            try:
                with open('/proc/%d/task/%s/schedstat' % (pid, tid)) as f:
                    total += int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                pass
    return total / 1e9


def measure(argv, sim_pids, env, cwd=None):
    """Wall seconds, the tool's CPU seconds, the simulators' CPU seconds and peak memory."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    sim_before = cpu_of(sim_pids)
    start = time.monotonic()
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, cwd=cwd)
    sampler = PeakMemory(proc.pid)
    sampler.start()
    out = proc.communicate()[0]
    wall = time.monotonic() - start
    sampler.done.set()
    sampler.join()
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    tool = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return proc.returncode, out.decode('utf-8', 'replace'), wall, tool, cpu_of(sim_pids) - sim_before, sampler.peak


def change_file(path, rate):
    with open(path, 'w') as f:
        json.dump({'format': 'orvconfig-settings', 'formatVersion': 1,
                   'settings': {'encode': {'channels': {'1': {'main': {'bitRate': rate}}}}}}, f)


def row(tool, what, n, wall, cpu, device, peak, rc):
    print('| %-28s | %-6s | %5d | %7.2f | %9.0f | %7.1f | %7.1f | %8.0f |%s' % (
        tool, what, n, wall, n / wall, 1000 * cpu / n, 1000 * device / n, peak / 2 ** 20,
        '' if rc == 0 else ' exit %d' % rc))
    sys.stdout.flush()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--bin', default=os.path.join(TOP, 'build', 'bin'))
    ap.add_argument('--sizes', default='10,100,1000')
    ap.add_argument('--jobs', default='8,32,64')
    ap.add_argument('--forks', default='10,50')
    ap.add_argument('--ansible-size', type=int, default=100)
    ap.add_argument('--no-ansible', action='store_true')
    a = ap.parse_args()
    sizes = [int(s) for s in a.sizes.split(',')]
    jobs = [int(j) for j in a.jobs.split(',')]
    forks = [int(f) for f in a.forks.split(',')]
    cli = os.path.join(os.path.abspath(a.bin), 'orvconfig-cli')
    sim = os.path.join(os.path.abspath(a.bin), 'orv-recorder-sim')
    ansible = not a.no_ansible and shutil.which('ansible-playbook') and shutil.which('ansible-galaxy')

    work = tempfile.mkdtemp(prefix='orv-fleet.')
    password = 'bench-%d' % os.getpid()
    pwfile = os.path.join(work, 'password')
    with open(os.open(pwfile, os.O_WRONLY | os.O_CREAT, 0o600), 'w') as f:
        f.write(password + '\n')
    largest = max(sizes + ([a.ansible_size] if ansible else []))
    profile = simfleet.make_profile(sim, password, os.path.join(TOP, 'recorder-sim/profiles/local8.json'),
                                    os.path.join(work, 'profile.json'))
    sims = simfleet.Fleet(sim, profile, largest, os.path.join(work, 'sim'))
    env = dict(os.environ)
    env.pop('ORV_PASSWORD', None)
    rate = [2048]
    try:
        print('%d cores; one simulator process serving %d recorders' % (os.cpu_count(), largest))
        print('| %-28s | %-6s | %5s | %7s | %9s | %7s | %7s | %8s |' % (
            'tool', 'task', 'recs', 'wall s', 'recs/s', 'tool ms', 'dev ms', 'peak MiB'))
        print('|' + '|'.join('-' * w for w in (30, 8, 7, 9, 11, 9, 9, 10)) + '|')
        for n in sizes:
            hosts = os.path.join(work, 'hosts%d' % n)
            with open(hosts, 'w') as f:
                f.writelines('127.0.0.1:%d admin\n' % p for p in sims.ports[:n])
            for j in jobs:
                out = os.path.join(work, 'export-%d-%d' % (n, j))
                os.makedirs(out)
                base = [cli, '--hosts', hosts, '--jobs', str(j), '--password-file', pwfile]
                rc, text, wall, cpu, dev, peak = measure(base[:1] + ['export', '--out', out] + base[1:], sims.pids(), env)
                row('orvconfig-cli --jobs %d' % j, 'export', n, wall, cpu, dev, peak, rc)
                rate[0] = 3072 if rate[0] == 2048 else 2048
                change = os.path.join(work, 'change.json')
                change_file(change, rate[0])
                rc, text, wall, cpu, dev, peak = measure(base[:1] + ['apply', change] + base[1:], sims.pids(), env)
                row('orvconfig-cli --jobs %d' % j, 'apply', n, wall, cpu, dev, peak, rc)
        if ansible:
            run_ansible(a, cli, sims, password, work, forks, env, rate)
    finally:
        sims.stop()
        shutil.rmtree(work, ignore_errors=True)


def run_ansible(a, cli, sims, password, work, forks, env, rate):
    n = a.ansible_size
    coll = os.path.join(work, 'collections')
    subprocess.run(['ansible-galaxy', 'collection', 'build', '--output-path', work, os.path.join(TOP, 'ansible')],
                   check=True, stdout=subprocess.DEVNULL)
    tarball = [f for f in os.listdir(work) if f.endswith('.tar.gz')][0]
    subprocess.run(['ansible-galaxy', 'collection', 'install', '-p', coll, os.path.join(work, tarball)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    inventory = os.path.join(work, 'inventory.yml')
    with open(inventory, 'w') as f:
        # The inventory a user writes: the standard connection variables only.
        f.write('recorders:\n  hosts:\n')
        f.writelines('    r%04d: {ansible_port: %d}\n' % (i, p) for i, p in enumerate(sims.ports[:n]))
        f.write('  vars:\n    ansible_host: 127.0.0.1\n'
                '    ansible_password: "{{ lookup(\'file\', password_file) }}"\n')
    book = os.path.join(work, 'bench.yml')
    with open(book, 'w') as f:
        f.write('''- hosts: recorders
  gather_facts: false
  tasks:
    - orvconfig.recorder.info:
        cli_path: "%s"
      when: task == 'export'
    - orvconfig.recorder.settings:
        cli_path: "%s"
        settings:
          encode: {channels: {"1": {main: {bitRate: "{{ rate }}"}}}}
      when: task == 'apply'
''' % (cli, cli))
    aenv = dict(env, ANSIBLE_COLLECTIONS_PATH=coll, ANSIBLE_LOCAL_TEMP=os.path.join(work, 'atmp'),
                ANSIBLE_HOME=os.path.join(work, 'ahome'), ANSIBLE_RETRY_FILES_ENABLED='0',
                ANSIBLE_CONFIG=os.path.join(work, 'ansible.cfg'), ANSIBLE_STDOUT_CALLBACK='minimal')
    open(aenv['ANSIBLE_CONFIG'], 'w').close()
    for k in forks:
        for task in ('export', 'apply'):
            if task == 'apply':
                rate[0] = 3072 if rate[0] == 2048 else 2048
            argv = ['ansible-playbook', '-i', inventory, book, '-f', str(k), '-e', 'task=%s' % task,
                    '-e', 'rate=%d' % rate[0], '-e', 'password_file=%s' % os.path.join(work, 'password')]
            rc, text, wall, cpu, dev, peak = measure(argv, sims.pids(), aenv)
            row('ansible-playbook forks %d' % k, 'info' if task == 'export' else 'apply', n, wall, cpu, dev, peak, rc)
            if rc != 0:
                print(text[-3000:])


if __name__ == '__main__':
    main()
