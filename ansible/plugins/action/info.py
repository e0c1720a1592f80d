# -*- coding: utf-8 -*-
# Copyright (c) 2026-2027 The orvconfig developers
# MIT License (see LICENSE or https://opensource.org/licenses/MIT)
# SPDX-License-Identifier: MIT

# Runs orvconfig.recorder.info on the controller for the host's recorder.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

from ansible_collections.orvconfig.recorder.plugins.plugin_utils.recorder_action import RecorderAction


class ActionModule(RecorderAction):
    MODULE = 'orvconfig.recorder.info'
