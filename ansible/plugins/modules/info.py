#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright (c) 2026-2027 The orvconfig developers
# MIT License (see LICENSE or https://opensource.org/licenses/MIT)
# SPDX-License-Identifier: MIT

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
  - Runs on the controller, whatever the host's connection; the recorder is the host's
    C(ansible_host), C(ansible_port), C(ansible_user) and C(ansible_password) unless the
    task names it.
author:
  - orvconfig developers (!UNKNOWN)
extends_documentation_fragment:
  - orvconfig.recorder.connection
  - orvconfig.recorder.pages.info
attributes:
  check_mode:
    support: full
    description: Nothing is written in any mode.
  diff_mode:
    support: none
    description: Nothing changes, so there is nothing to show.
'''

EXAMPLES = r'''
- name: Read every recorder of the inventory
  orvconfig.recorder.info:
  register: recorder

- name: Only the record plan
  orvconfig.recorder.info:
    pages: [recordplan]
'''

RETURN = r'''
device:
  description: Read-only facts of the recorder, as in the settings document's C(device), from the pages read.
  returned: success
  type: dict
  sample: {"model": "KV_DVR_7216", "serial": "KV7216HQHI0820230517CCWR412837561", "channels": 8}
settings:
  description: The writable settings of the pages read, as in the settings document.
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
    spec = dict(orvcli.COMMON_ARGUMENT_SPEC, pages=dict(type='list', elements='str', choices=list(orvcli.PAGES)))
    module = AnsibleModule(argument_spec=spec, supports_check_mode=True)
    params = module.params
    problem = orvcli.check_params(params)
    if problem:
        module.fail_json(msg=problem)
    deadline = orvcli.Deadline(params['timeout'])
    cli, problem = orvcli.find_cli(params['cli_path'])
    if problem:
        module.fail_json(msg=problem)
    result = orvcli.run_cli(cli, orvcli.show_args(params['pages']), params, deadline)
    if result.rc != orvcli.EXIT_OK:
        module.fail_json(msg=orvcli.failure_message(result, params, deadline), status=result.rc)
    module.exit_json(changed=False, status=result.rc, **orvcli.interpret_show(result))


if __name__ == '__main__':
    main()
