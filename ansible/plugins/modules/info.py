#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
module: info
short_description: Read the device facts and settings of a video recorder
version_added: 1.0.0
description:
  - Logs in to one recorder through C(orvconfig-cli show) and returns what it reports about
    itself and its settings, by page, under the names of the settings document.
  - Changes nothing on the recorder.
author:
  - orvconfig developers
extends_documentation_fragment:
  - orvconfig.recorder.connection
options:
  pages:
    description:
      - Settings pages to return; all of them when left out.
      - The device facts (model, serial, version, counts, disks) are always returned.
    type: list
    elements: str
    choices: [tcpip, encode, recordplan]
attributes:
  check_mode:
    support: full
    description: Nothing is written in any mode.
'''

EXAMPLES = r'''
- name: Read every recorder
  orvconfig.recorder.info:
    address: "{{ orv_address }}"
    password: "{{ orv_password }}"
  register: recorder

- name: Only the record plan, with the connection from module_defaults
  orvconfig.recorder.info:
    pages: [recordplan]
'''

RETURN = r'''
device:
  description: Read-only facts of the recorder, as in the settings document's C(device).
  returned: success
  type: dict
  sample: {"model": "KV_DVR_7216", "serial": "KV7216HQHI0820230517CCWR412837561", "channels": 8}
settings:
  description: The writable settings by page (C(tcpip), C(encode), C(recordplan)), as in the settings document.
  returned: success
  type: dict
  sample: {"encode": {"channels": {"1": {"main": {"bitRate": 2048, "fps": 25}}}}}
status:
  description: Exit status of C(orvconfig-cli).
  returned: always
  type: int
  sample: 0
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.orvconfig.recorder.plugins.module_utils import orvcli


def main():
    spec = dict(orvcli.COMMON_ARGUMENT_SPEC, pages=dict(type='list', elements='str', choices=list(orvcli.WRITABLE_PAGES)))
    module = AnsibleModule(argument_spec=spec, supports_check_mode=True)
    problem = orvcli.check_params(module.params)
    if problem:
        module.fail_json(msg=problem)
    cli = orvcli.find_cli(module.params['cli_path'])
    if not cli:
        module.fail_json(msg='orvconfig-cli is not on PATH; set cli_path')
    result = orvcli.run_cli(cli, ['show'], module.params)
    if result.rc != orvcli.EXIT_OK:
        module.fail_json(msg=result.message(), status=result.rc)
    module.exit_json(changed=False, status=result.rc, **orvcli.interpret_show(result, module.params['pages']))


if __name__ == '__main__':
    main()
