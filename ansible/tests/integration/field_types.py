# -*- coding: utf-8 -*-
# Copyright (c) 2026-2027 The orvconfig developers
# MIT License (see LICENSE or https://opensource.org/licenses/MIT)
# SPDX-License-Identifier: MIT

"""Holds the modules' table of settings field types (plugins/module_utils/fields.py) against
what orvconfig-cli exports from a simulated recorder of every shipped profile: each exported
field has a type in the table that allows its JSON type, each type of the table is exported
in its usual JSON type, and each field of the table is exported by one of them. So the table
and the program cannot drift apart.

    python3 field_types.py BIN_DIR     (where orvconfig-cli and orv-recorder-sim are)
"""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
COLLECTION = os.path.dirname(os.path.dirname(HERE))
TOP = os.path.dirname(COLLECTION)
PROFILES = ('local8', 'hybrid', 'channel-mode')


def json_type(value):
    if isinstance(value, bool):
        return 'boolean'
    if isinstance(value, (int, float)):
        return 'number'
    if isinstance(value, str):
        return 'string'
    if value is None:
        return 'null'
    return 'array' if isinstance(value, list) else 'object'


def leaves(value, path):
    """(path, value) of every leaf below value: 'encode.channels.1.main.fps', 'a.b[0].c'."""
    if isinstance(value, dict):
        for key, v in value.items():
            for leaf in leaves(v, '%s.%s' % (path, key) if path else key):
                yield leaf
    elif isinstance(value, list):
        for i, v in enumerate(value):
            for leaf in leaves(v, '%s[%d]' % (path, i)):
                yield leaf
    else:
        yield path, value


def exports(bin_dir, work):
    """The settings of an export of one recorder of each profile, by profile."""
    sys.path.insert(0, os.path.join(TOP, 'bench', 'fleet'))
    import simfleet  # pylint: disable=import-error,import-outside-toplevel
    sim = os.path.join(bin_dir, 'orv-recorder-sim')
    password = 'types-%d' % os.getpid()
    sims = []
    try:
        for name in PROFILES:
            profile = simfleet.make_profile(sim, password, os.path.join(TOP, 'recorder-sim', 'profiles', name + '.json'),
                                            os.path.join(work, name + '.json'))
            log = os.path.join(work, name + '.log')
            with open(log, 'w') as f:
                sims.append((name, log, subprocess.Popen([sim, '--profile', profile, '--listen', '127.0.0.1:0'],
                                                         stdout=f, stderr=subprocess.STDOUT)))
        env = dict(os.environ, ORV_PASSWORD=password)
        out = {}
        for name, log, proc in sims:
            port = simfleet.wait_ports(log, 120, proc.pid)[0]
            p = subprocess.run([os.path.join(bin_dir, 'orvconfig-cli'), 'export', '--out', '-', '--port', str(port)],
                               stdout=subprocess.PIPE, env=env, check=True)
            out[name] = json.loads(p.stdout.decode('utf-8'))['settings']
        return out
    finally:
        for _name, _log, proc in sims:
            proc.terminate()
            proc.wait()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    collections = tempfile.mkdtemp(prefix='orv-types-')
    try:
        os.makedirs(os.path.join(collections, 'ansible_collections', 'orvconfig'))
        os.symlink(COLLECTION, os.path.join(collections, 'ansible_collections', 'orvconfig', 'recorder'))
        sys.path.insert(0, collections)
        from ansible_collections.orvconfig.recorder.plugins.module_utils import fields  # pylint: disable=import-outside-toplevel
        settings = exports(os.path.abspath(sys.argv[1]), collections)
    finally:
        shutil.rmtree(collections, ignore_errors=True)

    table = dict(fields.leaves())
    seen = {}
    problems = []
    for profile, tree in sorted(settings.items()):
        for path, value in leaves(tree, ''):
            pattern = fields.pattern_of(path)
            kind = json_type(value)
            if pattern is None:
                problems.append('%s: %s (%s) has no type in the table' % (profile, path, kind))
            elif kind not in fields.JSON_TYPES[table[pattern]]:
                problems.append('%s: %s is %s, the table says %s' % (profile, path, kind, table[pattern]))
            else:
                seen.setdefault(pattern, set()).add(kind)
    for pattern, kind in sorted(table.items()):
        usual = fields.JSON_TYPES[kind][0]
        if pattern not in seen:
            problems.append('%s (%s) is in the table but no profile exports it' % (pattern, kind))
        elif usual not in seen[pattern]:
            problems.append('%s (%s) is never exported as %s' % (pattern, kind, usual))
    for p in problems:
        print('FAIL ' + p)
    if not problems:
        print('ok   %d field types of the table match the exports of %s' % (len(table), ', '.join(PROFILES)))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
