#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
module: settings
short_description: Enforce settings on a video recorder
version_added: 1.0.0
description:
  - Writes part of a settings document to one recorder through C(orvconfig-cli apply), which
    writes only the pages that differ and reads every written page back.
  - C(changed) is reported only when something was written; a second run with the same
    settings reports C(changed=false).
  - In check mode nothing is written (the program's dry run); with C(--diff) the before and
    after of every field that would change, or did, are shown.
  - Fields the recorder stored otherwise than sent (a clamped bit rate, say) come back in
    C(adapted) and fail the task unless I(allow_adapted=true).
author:
  - orvconfig developers
extends_documentation_fragment:
  - orvconfig.recorder.connection
options:
  settings:
    description:
      - >-
        The part of a settings document to enforce, by page (C(tcpip), C(encode),
        C(recordplan)), with the document's names and units, for example
        C({encode: {channels: {"1": {main: {bitRate: 4096}}}}}).
      - Fields left out stay as the recorder has them.
    type: dict
    required: true
  only:
    description:
      - Pages of I(settings) to enforce; all that I(settings) names when left out.
    type: list
    elements: str
    choices: [tcpip, encode, recordplan]
  backup:
    description:
      - Before writing, export the recorder's full settings document into I(backup_dir) on
        the controller, also in check mode. The file name is the address, the port and the time.
    type: bool
    default: false
  backup_dir:
    description:
      - Controller directory for I(backup); created when missing. Required with I(backup=true).
    type: path
  force:
    description:
      - Write settings the program would refuse as made for another recorder (another model or
        channel count, or another unit's address).
    type: bool
    default: false
  allow_adapted:
    description:
      - Accept fields the recorder stored otherwise than sent instead of failing the task.
    type: bool
    default: false
attributes:
  check_mode:
    support: full
  diff_mode:
    support: full
'''

EXAMPLES = r'''
- name: Main stream of channel 1 at 4 Mbit/s, with a backup first
  orvconfig.recorder.settings:
    address: "{{ orv_address }}"
    password: "{{ orv_password }}"
    backup: true
    backup_dir: "{{ playbook_dir }}/backup"
    settings:
      encode:
        channels:
          "1":
            main: {bitRate: 4096, fps: 25}

- name: Same DNS servers everywhere, connection from module_defaults
  orvconfig.recorder.settings:
    settings:
      tcpip:
        dns: {first: 10.0.0.53, alternate: 10.0.1.53}
'''

RETURN = r'''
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
import time

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.orvconfig.recorder.plugins.module_utils import orvcli


def backup(module, cli):
    directory = module.params['backup_dir']
    try:
        os.makedirs(directory, exist_ok=True)
    except OSError as e:
        module.fail_json(msg='backup_dir %s: %s' % (directory, e))
    now = time.time()
    stamp = time.strftime('%Y%m%dT%H%M%S', time.localtime(now)) + '.%03d' % (int(now * 1000) % 1000)
    path = os.path.join(directory, orvcli.export_name(module.params['address'], module.params['port'], stamp))
    result = orvcli.run_cli(cli, ['export', '--out', path], module.params)
    if result.rc != orvcli.EXIT_OK:
        module.fail_json(msg='backup: %s' % result.message(), status=result.rc, changed=False)
    return path


def main():
    spec = dict(orvcli.COMMON_ARGUMENT_SPEC,
                settings=dict(type='dict', required=True),
                only=dict(type='list', elements='str', choices=list(orvcli.WRITABLE_PAGES)),
                backup=dict(type='bool', default=False),
                backup_dir=dict(type='path'),
                force=dict(type='bool', default=False),
                allow_adapted=dict(type='bool', default=False))
    module = AnsibleModule(argument_spec=spec, supports_check_mode=True,
                           required_if=[('backup', True, ['backup_dir'])])
    params = module.params
    problem = orvcli.check_params(params)
    if problem:
        module.fail_json(msg=problem)
    try:
        document = orvcli.settings_document(params['settings'])
        args = orvcli.apply_args(os.path.join(module.tmpdir, 'settings.json'), params['only'], params['force'],
                                 module.check_mode)
    except ValueError as e:
        module.fail_json(msg=str(e))
    cli = orvcli.find_cli(params['cli_path'])
    if not cli:
        module.fail_json(msg='orvconfig-cli is not on PATH; set cli_path')

    extra = {}
    if params['backup']:
        extra['backup_path'] = backup(module, cli)
    with open(os.open(args[1], os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), 'w') as f:
        json.dump(document, f)
    result = orvcli.run_cli(cli, args, params)
    out = orvcli.interpret_apply(result, module.check_mode, params['allow_adapted'],
                                 '%s:%d' % (params['address'], params['port']))
    out.update(extra)
    if out.pop('failed'):
        module.fail_json(**out)
    module.exit_json(**out)


if __name__ == '__main__':
    main()
