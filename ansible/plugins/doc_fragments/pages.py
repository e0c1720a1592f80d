# -*- coding: utf-8 -*-
# Copyright (c) 2026-2027 The orvconfig developers
# MIT License (see LICENSE or https://opensource.org/licenses/MIT)
# SPDX-License-Identifier: MIT

# The pages the modules take, as orvconfig-cli names them: every page for info's pages, the
# writable ones for settings' only. The product's page registry holds these lists (its suite
# fails when a page is missing here), as it does module_utils/fields.py's PAGES and SCHEMA.

from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):
    DOCUMENTATION = r'''
options: {}
'''

    INFO = r'''
options:
  pages:
    description:
      - The pages to read; only these are read. All of them when left out.
      - The version page comes with every read, so C(device) always holds the serial
        number, the software version and the counts of inputs and outputs; with any other
        page also the channel count. The model and the stream counts come with C(encode),
        the physical addresses with C(tcpip), the disks with C(storage).
      - C(settings) holds the writable pages among them, those the settings module's
        I(only) takes.
    type: list
    elements: str
    choices: [version, tcpip, encode, recordplan, storage]
'''

    SETTINGS = r'''
options:
  only:
    description:
      - Pages of the document to enforce; all that it holds when left out.
    type: list
    elements: str
    choices: [tcpip, encode, recordplan]
'''
