# -*- coding: utf-8 -*-
# Copyright (c) 2026-2027 The orvconfig developers
# MIT License (see LICENSE or https://opensource.org/licenses/MIT)
# SPDX-License-Identifier: MIT

"""Checks the record callback's record of one ansible-playbook run against what a test expects.

  check.py OUTPUT --inventory HOSTS.yml --hosts GROUPS [--ok G] [--failed G] [--changed G|none]
           [--adapted G] [--diff-before TEXT] [--diff-after TEXT] [--msg [HOST=]TEXT]
           [--warning [HOST=]TEXT] [--no-warnings] [--seconds S]

G is a comma-separated list of inventory groups; every check names what differs. Only the
collection's tasks count for the diffs, messages, warnings and times; the controller
(localhost) is left out of the hosts.
"""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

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


def arguments():
    ap = argparse.ArgumentParser()
    ap.add_argument('output')
    ap.add_argument('--inventory', required=True)
    ap.add_argument('--hosts', required=True)
    for name in ('ok', 'failed', 'changed', 'adapted'):
        ap.add_argument('--' + name)
    for name in ('diff-before', 'diff-after', 'msg', 'warning'):
        ap.add_argument('--' + name, action='append', default=[])
    ap.add_argument('--no-warnings', action='store_true')
    ap.add_argument('--seconds', type=float)
    return ap.parse_args()


def collection_results(run):
    """host -> results of the collection's tasks (those that name a recorder's address)."""
    results = {}
    for play in run['plays']:
        for task in play['tasks']:
            for host, r in task['hosts'].items():
                if r.get('invocation', {}).get('module_args', {}).get('address') is not None:
                    results.setdefault(host, []).append(r)
    return results


def main():
    a = arguments()
    groups = groups_of(a.inventory)

    def hosts(spec):
        if spec in (None, 'none'):
            return set()
        return set().union(*(groups[g] for g in spec.split(',')))

    with open(a.output) as f:
        text = f.read()
    run = json.loads(text)
    stats = dict((h, s) for h, s in run['stats'].items() if h != 'localhost')
    results = collection_results(run)
    problems = []

    def expect(what, want, got):
        if want != got:
            problems.append('%s: expected %s, got %s' % (what, sorted(want), sorted(got)))

    def texts(specs, key, failed_only):
        for spec in specs:
            host, dummy, wanted = spec.rpartition('=')
            where = [host] if host else [h for h in stats if stats[h]['failures'] or not failed_only]
            for h in where:
                found = [r.get(key) for r in results.get(h, []) if r.get('failed') or not failed_only]
                if not any(wanted in (t if isinstance(t, str) else ' | '.join(t or [])) for t in found):
                    problems.append('%s: no %s with %r in %r' % (h, key, wanted, found))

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
    for key, wanted_texts in (('before', a.diff_before), ('after', a.diff_after)):
        for wanted in wanted_texts:
            lacking = set(h for h, rs in results.items()
                          if not any(wanted in (r.get('diff') or {}).get(key, '') for r in rs))
            expect('hosts whose diff %s lacks %r' % (key, wanted), set(), lacking)
    texts(a.msg, 'msg', True)
    texts(a.warning, 'warnings', False)
    if a.no_warnings:
        expect('hosts with warnings', set(), set(h for h, rs in results.items() if any(r.get('warnings') for r in rs)))
    if a.seconds is not None:
        slow = set('%s (%.1f s)' % (h, r['seconds']) for h, rs in results.items() for r in rs if r.get('seconds', 0) > a.seconds)
        expect('tasks longer than %g s' % a.seconds, set(), slow)
    # The password never shows in what Ansible records.
    secret = os.environ.get('ORV_CHECK_SECRET')
    if secret and secret in text:
        problems.append('the password shows in the output')
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
