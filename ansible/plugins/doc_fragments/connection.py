# -*- coding: utf-8 -*-
# Copyright (c) 2026-2027 The orvconfig developers
# MIT License (see LICENSE or https://opensource.org/licenses/MIT)
# SPDX-License-Identifier: MIT

# The options every module of orvconfig.recorder takes to reach one recorder.

from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):
    DOCUMENTATION = r'''
options:
  address:
    description:
      - Address of the recorder (name, IPv4 or IPv6).
      - Without it, the host's C(ansible_host), else its name in the inventory.
    type: str
  port:
    description:
      - Service port of the recorder; C(1) selects the password-only login.
      - Without it, the host's C(ansible_port), else 8000.
    type: int
    default: 8000
  user:
    description:
      - User name on the recorder.
      - Without it, the host's C(ansible_user), else admin.
    type: str
    default: admin
  password:
    description:
      - Password of I(user). It reaches C(orvconfig-cli) on its standard input, never on its
        command line or in its environment, and is never logged.
      - Without it, the host's C(ansible_password); keep that in a vault.
    type: str
  cli_path:
    description:
      - Path of C(orvconfig-cli); without it the program is looked up on C(PATH).
    type: path
  timeout:
    description:
      - Seconds the whole task may take, every run of C(orvconfig-cli) in it together; when
        they are over, the program is stopped and the task fails.
    type: int
    default: 120
notes:
  - >-
    The module runs on the controller and talks to the recorder itself; its action plugin
    runs it there whatever the host's C(ansible_connection), so neither C(connection: local)
    nor C(module_defaults) is needed. Plays set C(gather_facts: false), as a recorder runs
    no Python.
  - Exit statuses of C(orvconfig-cli) map to task results; a refused login and an unreachable
    recorder fail that host only, with the program's own message.
requirements:
  - orvconfig-cli on the controller
'''
