# -*- coding: utf-8 -*-
# Copyright (c) 2026-2027 The orvconfig developers
# MIT License (see LICENSE or https://opensource.org/licenses/MIT)
# SPDX-License-Identifier: MIT

# Test aid: writes every task result and the play recap of a run as JSON to the file named
# by ORV_RECORD, beside the usual screen output, for check.py to read; each result with the
# seconds its host took for the task.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
name: record
type: aggregate
short_description: Records task results and stats as JSON for the tests
description:
  - Writes the results of every task and the recap to the file named by C(ORV_RECORD).
requirements:
  - enabled in callbacks_enabled
'''

import json
import os
import time

from ansible.plugins.callback import CallbackBase


class CallbackModule(CallbackBase):
    CALLBACK_VERSION = 2.0
    CALLBACK_TYPE = 'aggregate'
    CALLBACK_NAME = 'record'
    CALLBACK_NEEDS_ENABLED = True

    def __init__(self):
        super(CallbackModule, self).__init__()
        self.plays = []
        self.started = {}

    def v2_playbook_on_play_start(self, play):
        self.plays.append({'play': play.get_name(), 'tasks': []})

    def v2_playbook_on_task_start(self, task, is_conditional):
        self.plays[-1]['tasks'].append({'task': task.get_name(), 'hosts': {}})

    def v2_runner_on_start(self, host, task):
        self.started[host.get_name(), task._uuid] = time.monotonic()

    def _result(self, result, **extra):
        r = dict(result._result)
        r.update(extra)
        started = self.started.pop((result._host.get_name(), result._task._uuid), None)
        if started is not None:
            r['seconds'] = time.monotonic() - started
        self.plays[-1]['tasks'][-1]['hosts'][result._host.get_name()] = r

    def v2_runner_on_ok(self, result):
        self._result(result)

    def v2_runner_on_failed(self, result, ignore_errors=False):
        self._result(result, failed=True)

    def v2_runner_on_unreachable(self, result):
        self._result(result, unreachable=True)

    def v2_runner_on_skipped(self, result):
        self._result(result, skipped=True)

    def v2_playbook_on_stats(self, stats):
        hosts = sorted(stats.processed.keys())
        out = {'plays': self.plays, 'stats': dict((h, stats.summarize(h)) for h in hosts)}
        with open(os.environ['ORV_RECORD'], 'w') as f:
            json.dump(out, f, default=str)
