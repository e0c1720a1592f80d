#!/usr/bin/env python3
"""Checks the json callback's record of one ansible-playbook run against what a test expects.

  check.py OUTPUT --inventory HOSTS.yml --hosts GROUPS [--ok G] [--failed G] [--changed G|none]
           [--adapted G] [--diff-before TEXT] [--diff-after TEXT] [--msg [HOST=]TEXT]

G is a comma-separated list of inventory groups; every check names what differs.
"""

import argparse
import json
import os
import sys

import yaml


def groups_of(inventory):
    groups = {}

    def walk(name, node):
        node = node or {}
        members = set((node.get('hosts') or {}).keys())
        for child, sub in (node.get('children') or {}).items():
            members |= walk(child, sub)
        groups[name] = members
        return members

    with open(inventory) as f:
        for name, node in yaml.safe_load(f).items():
            walk(name, node)
    return groups


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('output')
    ap.add_argument('--inventory', required=True)
    ap.add_argument('--hosts', required=True)
    for name in ('ok', 'failed', 'changed', 'adapted'):
        ap.add_argument('--' + name)
    ap.add_argument('--diff-before', action='append', default=[])
    ap.add_argument('--diff-after', action='append', default=[])
    ap.add_argument('--msg', action='append', default=[])
    a = ap.parse_args()

    groups = groups_of(a.inventory)

    def hosts(spec):
        if spec in (None, 'none'):
            return set()
        return set().union(*(groups[g] for g in spec.split(',')))

    with open(a.output) as f:
        run = json.load(f)
    stats = run['stats']
    results = {}   # host -> results of the collection's tasks
    for play in run['plays']:
        for task in play['tasks']:
            for host, r in task['hosts'].items():
                if r.get('invocation', {}).get('module_args', {}).get('address') is not None:
                    results.setdefault(host, []).append(r)
    problems = []

    def expect(what, want, got):
        if want != got:
            problems.append('%s: expected %s, got %s' % (what, sorted(want), sorted(got)))

    expect('hosts', hosts(a.hosts), set(stats))
    if a.ok:
        expect('hosts without failures', hosts(a.ok),
               set(h for h in hosts(a.ok) if not stats[h]['failures'] and not stats[h]['unreachable']))
    if a.failed:
        expect('failed hosts', hosts(a.failed), set(h for h in stats if stats[h]['failures']))
    if a.changed:
        expect('changed hosts', hosts(a.changed), set(h for h in stats if stats[h]['changed']))
    if a.adapted:
        expect('hosts with adapted fields', hosts(a.adapted),
               set(h for h, rs in results.items() if any(r.get('adapted') for r in rs)))
    for key, texts in (('before', a.diff_before), ('after', a.diff_after)):
        for text in texts:
            lacking = set(h for h, rs in results.items()
                          if not any(text in (r.get('diff') or {}).get(key, '') for r in rs))
            expect('hosts whose diff %s lacks %r' % (key, text), set(), lacking)
    for spec in a.msg:
        host, _, text = spec.rpartition('=')
        where = [host] if host else [h for h in stats if stats[h]['failures']]
        for h in where:
            msgs = [r.get('msg', '') for r in results.get(h, []) if r.get('failed')]
            if not any(text in m for m in msgs):
                problems.append('%s: no failure message with %r in %r' % (h, text, msgs))
    # The password never shows in what Ansible records.
    secret = os.environ.get('ORV_CHECK_SECRET')
    with open(a.output) as f:
        if secret and secret in f.read():
            problems.append('the password shows in the output')
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
