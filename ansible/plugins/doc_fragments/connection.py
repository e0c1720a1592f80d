# -*- coding: utf-8 -*-
# The options every module of orvconfig.recorder takes to reach one recorder.

from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):
    DOCUMENTATION = r'''
options:
  address:
    description:
      - Address of the recorder (name, IPv4 or IPv6).
      - The example inventory sets it from C(orv_address) through C(module_defaults).
    type: str
    required: true
  port:
    description:
      - Service port of the recorder; C(1) selects the password-only login.
    type: int
    default: 8000
  user:
    description:
      - User name on the recorder.
    type: str
    default: admin
  password:
    description:
      - Password of I(user). It reaches C(orvconfig-cli) on its standard input, never on its
        command line or in its environment, and is never logged.
      - Keep it in a vault, for instance as C(orv_password).
    type: str
    required: true
  cli_path:
    description:
      - Path of C(orvconfig-cli); without it the program is looked up on C(PATH).
    type: path
  timeout:
    description:
      - Seconds the recorder may take for the whole task before it counts as unreachable.
    type: int
    default: 120
notes:
  - >-
    The module runs on the controller and talks to the recorder itself, so use it with
    C(connection: local) or C(delegate_to: localhost).
  - Exit statuses of C(orvconfig-cli) map to task results; a refused login and an unreachable
    recorder fail that host only, with the program's own message.
requirements:
  - orvconfig-cli on the controller
'''
