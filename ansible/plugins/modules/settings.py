#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright (c) 2026-2027 The orvconfig developers
# MIT License (see LICENSE or https://opensource.org/licenses/MIT)
# SPDX-License-Identifier: MIT

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
module: settings
short_description: Enforce settings on a video recorder, or restore a backup
version_added: 1.0.0
description:
  - Writes part of a settings document (I(settings)) or a whole one (I(src), such as a file
    I(backup) wrote) to one recorder through C(orvconfig-cli apply), which writes only the
    pages that differ and reads every written page back.
  - C(changed) means the recorder's settings after the task differ from before it, so a
    second run with the same settings reports C(changed=false).
  - Fields the recorder stored otherwise than sent (a bit rate it lowers, say) come back in
    C(adapted) and fail the task unless I(allow_adapted=true); with it, a field the recorder
    has adapted is in sync, and the next run reports C(changed=false).
  - Runs on the controller, whatever the host's connection; the recorder is the host's
    C(ansible_host), C(ansible_port), C(ansible_user) and C(ansible_password) unless the
    task names it.
author:
  - orvconfig developers (!UNKNOWN)
extends_documentation_fragment:
  - orvconfig.recorder.connection
  - orvconfig.recorder.pages.settings
options:
  settings:
    description:
      - >-
        The part of a settings document to enforce, by writable page (those I(only)
        takes), with the document's names and units, for example
        C({encode: {channels: {"1": {main: {bitRate: 4096}}}}}).
      - Fields left out stay as the recorder has them.
      - Each field is converted to its type as typed options are, so C("{{ rate }}"),
        C("{{ rate | int }}") and C(-e rate=2048) all give a number; a value that is not of
        the field's type is refused naming the field and the type.
      - Exactly one of I(settings) and I(src) is given.
    type: dict
  src:
    description:
      - A whole settings document on the controller to restore, such as a file I(backup) wrote
        or C(orvconfig-cli export) made, with its device facts and raw records.
      - Applied with the same check mode, diff and I(allow_adapted) rules as I(settings);
        the program refuses a file made for another model, channel count or recorder's
        address unless I(force=true).
    type: path
  backup:
    description:
      - Before writing, export the recorder's full settings document into a file on the
        controller, also in check mode; I(src) restores it.
      - The directory is I(backup_options.dir_path), else I(backup_dir); the file name is
        I(backup_options.filename), else the address, the port and the time.
    type: bool
    default: false
  backup_dir:
    description:
      - Controller directory for I(backup); created when missing.
    type: path
  backup_options:
    description:
      - Where I(backup) writes, as network modules take it.
    type: dict
    suboptions:
      filename:
        description:
          - The backup's file name, without a directory.
        type: str
      dir_path:
        description:
          - The directory of the backup, created when missing; before I(backup_dir).
        type: path
  force:
    description:
      - Write a document the program refuses as made for another recorder (another model or
        channel count in its device facts, or another recorder's address). Only a document
        with device facts, an I(src), can be refused so.
    type: bool
    default: false
  allow_adapted:
    description:
      - Accept fields the recorder stored otherwise than sent instead of failing the task;
        such a field, once adapted, is in sync.
    type: bool
    default: false
attributes:
  check_mode:
    support: full
    description:
      - The program's dry run; nothing is written (a I(backup) is still made). C(changed)
        says whether something would be written; what a recorder adapts shows only in a real
        run, which a warning says with I(allow_adapted).
  diff_mode:
    support: full
    description:
      - Each field that changes, or would, before and after, as the recorder holds it.
'''

EXAMPLES = r'''
- name: Main stream of channel 1 at 4 Mbit/s, after a backup
  orvconfig.recorder.settings:
    backup: true
    backup_options:
      dir_path: "{{ playbook_dir }}/backup"
    settings:
      encode:
        channels:
          "1":
            main: {bitRate: "{{ rate }}", fps: 25}
  register: result

- name: Restore that backup
  orvconfig.recorder.settings:
    src: "{{ result.backup_path }}"
    allow_adapted: true

- name: Same DNS servers everywhere, on a recorder named in the task
  orvconfig.recorder.settings:
    address: 10.1.2.3
    password: "{{ vault_recorder_password }}"
    settings:
      tcpip:
        dns: {first: 10.0.0.53, alternate: 10.0.1.53}
'''

RETURN = r'''
before:
  description: The settings of the pages concerned as the recorder held them before the task.
  returned: when the recorder was read
  type: dict
  sample: {"encode": {"channels": {"1": {"main": {"bitRate": 2048, "fps": 25}}}}}
after:
  description: >-
    The settings of those pages as the recorder holds them after the task (in check mode,
    as they would be); a page whose outcome is unknown is left out.
  returned: when the recorder was read
  type: dict
  sample: {"encode": {"channels": {"1": {"main": {"bitRate": 4096, "fps": 25}}}}}
pages:
  description: Per page what the program did (C(outcome) C(written), C(unchanged), C(would write), C(adapted), ...) and the fields it sent.
  returned: when the recorder was reached
  type: list
  elements: dict
  sample: [{"page": "encode", "outcome": "written", "fields": [{"field": "encode.channels.1.main.bitRate", "was": 2048, "sent": 4096}]}]
written:
  description: Pages written.
  returned: always
  type: list
  elements: str
  sample: [encode]
adapted:
  description: Fields the recorder stored otherwise than sent.
  returned: always
  type: list
  elements: dict
  sample: [{"page": "encode", "field": "encode.channels.1.main.bitRate", "sent": 6144, "stored": 4096}]
backup_path:
  description: The file I(backup) wrote.
  returned: when I(backup=true)
  type: str
  sample: /srv/ansible/backup/10.1.2.3_8000_20261225T140501.123.json
status:
  description: Exit status of C(orvconfig-cli apply).
  returned: always
  type: int
  sample: 0
'''

import json
import os
import tempfile
import time

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.orvconfig.recorder.plugins.module_utils import orvcli


def fail(module, result, params, deadline, **extra):
    module.fail_json(msg=orvcli.failure_message(result, params, deadline), status=result.rc, changed=False, **extra)


def backup(module, cli, deadline):
    params = module.params
    now = time.time()
    stamp = time.strftime('%Y%m%dT%H%M%S', time.localtime(now)) + '.%03d' % (int(now * 1000) % 1000)
    path, problem = orvcli.backup_path(params, stamp)
    if problem:
        module.fail_json(msg=problem)
    try:
        os.makedirs(os.path.dirname(path), exist_ok=True)
    except OSError as e:
        module.fail_json(msg='backup directory %s: %s' % (os.path.dirname(path), e))
    result = orvcli.run_cli(cli, ['export', '--out', path], params, deadline)
    if result.rc != orvcli.EXIT_OK:
        module.fail_json(msg='backup: %s' % orvcli.failure_message(result, params, deadline), status=result.rc,
                         changed=False)
    return path, orvcli.read_document(path) or {}


def main():
    spec = dict(orvcli.COMMON_ARGUMENT_SPEC,
                settings=dict(type='dict'),
                src=dict(type='path'),
                only=dict(type='list', elements='str', choices=list(orvcli.WRITABLE_PAGES)),
                backup=dict(type='bool', default=False),
                backup_dir=dict(type='path'),
                backup_options=dict(type='dict', options=dict(filename=dict(type='str'), dir_path=dict(type='path'))),
                force=dict(type='bool', default=False),
                allow_adapted=dict(type='bool', default=False))
    module = AnsibleModule(argument_spec=spec, supports_check_mode=True,
                           mutually_exclusive=[('settings', 'src')], required_one_of=[('settings', 'src')])
    params = module.params
    problem = orvcli.check_params(params)
    if problem:
        module.fail_json(msg=problem)
    deadline = orvcli.Deadline(params['timeout'])
    try:
        if params['src']:
            option, path = 'src', params['src']
            if not os.path.isfile(path):
                raise ValueError('src %s: no such file' % path)
            document = orvcli.read_document(path)
        else:
            option, path = 'settings', None
            document = orvcli.settings_document(params['settings'])
    except ValueError as e:
        module.fail_json(msg=str(e))
    cli, problem = orvcli.find_cli(params['cli_path'])
    if problem:
        module.fail_json(msg=problem)
    # The pages the task may change, read before it: from the backup when there is one.
    pages = orvcli.document_pages(document, params['only']) if document is not None else \
        [p for p in orvcli.WRITABLE_PAGES if not params['only'] or p in params['only']]
    extra = {}
    if params['backup']:
        extra['backup_path'], held = backup(module, cli, deadline)
    elif pages:
        result = orvcli.run_cli(cli, orvcli.show_args(pages), params, deadline)
        if result.rc != orvcli.EXIT_OK:
            fail(module, result, params, deadline)
        held = result.doc
    else:
        held = {}
    settings = held.get('settings') if isinstance(held.get('settings'), dict) else {}
    before = dict((p, settings[p]) for p in pages if p in settings)

    if option == 'settings':
        handle, path = tempfile.mkstemp(prefix='settings-', suffix='.json', dir=module.tmpdir)
        with os.fdopen(handle, 'w') as f:
            json.dump(document, f)
    args = orvcli.apply_args(path, params['only'], params['force'], module.check_mode)
    result = orvcli.run_cli(cli, args, params, deadline)
    out = orvcli.interpret_apply(result, before, module.check_mode, params['allow_adapted'],
                                 '%s:%d' % (params['address'], params['port']),
                                 lambda w: w if option == 'settings' else 'src %s: %s' % (path, w))
    out.update(extra)
    if out.pop('failed'):
        if result.rc != orvcli.EXIT_ADAPTED:
            out['msg'] = orvcli.name_document(orvcli.failure_message(result, params, deadline), path, option)
        if result.timed_out and not module.check_mode:
            # Cut off while writing: the recorder may hold part of it.
            out['changed'] = True
            out['msg'] += '; the recorder may hold part of the settings'
        module.fail_json(**out)
    module.exit_json(**out)


if __name__ == '__main__':
    main()
