# -*- coding: utf-8 -*-
# Copyright (c) 2026-2027 The orvconfig developers
# MIT License (see LICENSE or https://opensource.org/licenses/MIT)
# SPDX-License-Identifier: MIT

# What the action plugins of the modules share: the recorder from the host's standard
# connection variables, and the module run on the controller, whatever the host's
# connection, so that plays need neither connection: local nor module_defaults.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import os
import time

from ansible.plugins.action import ActionBase
from ansible.plugins.loader import connection_loader
from ansible_collections.orvconfig.recorder.plugins.module_utils.orvcli import TASK_STARTED

# A module option left out of the task and the host variable that gives it instead.
HOST_VARIABLES = (
    ('address', 'ansible_host'),
    ('port', 'ansible_port'),
    ('user', 'ansible_user'),
    ('password', 'ansible_password'),
)


def recorder_args(args, task_vars, template):
    """The task's arguments with the recorder's options the task leaves out taken from the
    host; the address falls back to the host's inventory name, as Ansible's own does."""
    out = dict(args)
    for option, variable in HOST_VARIABLES:
        if out.get(option) is not None:
            continue
        value = task_vars.get(variable)
        if value is None and option == 'address':
            value = task_vars.get('inventory_hostname')
        if value is not None:
            out[option] = template(value)
    return out


class RecorderAction(ActionBase):
    """Runs MODULE on the controller for the host's recorder."""

    MODULE = None
    TRANSFERS_FILES = False

    def _controller_connection(self):
        """A connection to the controller itself: the module talks to the recorder, and a
        recorder runs no Python. Pipelined, so the arguments (the password among them)
        reach the module on its standard input and never a file; with the controller's
        Python and temporary directory, and without become."""
        connection = connection_loader.get('local', self._play_context, os.devnull)
        connection.set_options(direct={'pipelining': True})
        connection._remote_is_local = True  # pylint: disable=protected-access
        return connection

    def _tell_start(self, started):
        """Hands the module the time the task began, so that its timeout counts from there."""
        environment = self._task.environment
        if not isinstance(environment, list):
            environment = [environment] if environment else []
        self._task.environment = environment + [{TASK_STARTED: '%.3f' % started}]

    def run(self, tmp=None, task_vars=None):
        self._tell_start(time.time())
        task_vars = task_vars or {}
        self._connection = self._controller_connection()
        result = super(RecorderAction, self).run(tmp, task_vars)
        del tmp
        args = recorder_args(self._task.args, task_vars, self._templar.template)
        result.update(self._execute_module(module_name=self.MODULE, module_args=args, task_vars=task_vars))
        return result
