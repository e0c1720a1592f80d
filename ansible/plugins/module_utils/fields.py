# -*- coding: utf-8 -*-
# Copyright (c) 2026-2027 The orvconfig developers
# MIT License (see LICENSE or https://opensource.org/licenses/MIT)
# SPDX-License-Identifier: MIT

# The type of every field of the settings document, so that values written as Ansible users
# write them (a number templated to text, a boolean as "yes") reach orvconfig-cli as the
# numbers and booleans it reads, and a value that is neither is refused naming the field.
# tests/integration/fields.py holds the table against what orvconfig-cli exports.
# Nothing here imports Ansible.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import re

INT = 'int'      # an integer
TEXT = 'str'     # a text
BOOL = 'bool'    # true or false
FLAG = 'flag'    # true or false; an odd byte the recorder holds shows as its integer
CODE = 'code'    # a name ("H264", "D1", "VBR"); a code without a name shows as its integer

# What each leaf type is called in a refusal, and the JSON types an export gives it.
TYPE_NAMES = {
    INT: 'an integer',
    TEXT: 'a text',
    BOOL: 'true or false',
    FLAG: 'true, false or an integer',
    CODE: 'a name or an integer',
}
JSON_TYPES = {
    INT: ('number',),
    TEXT: ('string',),
    BOOL: ('boolean',),
    FLAG: ('boolean', 'number'),
    CODE: ('string', 'number'),
}

# Keys that stand for many: a channel or card number, a stream, a day of the week.
NUMBER = '#'
STREAM = 'STREAM'
DAY = 'DAY'
WILDCARDS = {
    NUMBER: re.compile(r'^[1-9][0-9]*$'),
    STREAM: re.compile(r'^(main|sub)$'),
    DAY: re.compile(r'^(sun|mon|tue|wed|thu|fri|sat)$'),
}

# A dict is an object with these keys, a one-element list a list of that element, a string
# a leaf of that type. Names are the document's.
_STREAM_FIELDS = {
    'on': FLAG, 'audio': FLAG,
    'rateControl': CODE, 'compression': CODE, 'resolution': CODE, 'quality': CODE,
    'fps': INT, 'bitRate': INT, 'width': INT, 'height': INT,
}
SCHEMA = {
    'tcpip': {
        'cards': {NUMBER: {'dhcp': BOOL, 'ip': TEXT, 'mask': TEXT, 'gateway': TEXT}},
        'dns': {'first': TEXT, 'alternate': TEXT},
    },
    'encode': {
        'channels': {NUMBER: {STREAM: _STREAM_FIELDS}},
    },
    'recordplan': {
        'channels': {NUMBER: {DAY: [{'types': [TEXT], 'start': TEXT, 'end': TEXT}]}},
    },
}

# Every page orvconfig-cli reads, and the writable ones: those SCHEMA describes.
PAGES = ('version', 'tcpip', 'encode', 'recordplan', 'storage')
WRITABLE_PAGES = tuple(SCHEMA)

_DECIMAL = re.compile(r'^\s*[-+]?[0-9]+\s*$')
# The texts Ansible's own boolean options take.
_TRUE = ('y', 'yes', 'on', '1', 'true', 't')
_FALSE = ('n', 'no', 'off', '0', 'false', 'f')


class FieldError(ValueError):
    """A value of the wrong type; the message names the field and the type wanted."""


def _shown(value):
    if value is None:
        return 'nothing (null)'
    if isinstance(value, bool):
        return 'the boolean %s' % ('true' if value else 'false')
    if isinstance(value, (int, float)):
        return 'the number %s' % value
    if isinstance(value, str):
        return 'the text %r' % value
    if isinstance(value, dict):
        return 'a mapping'
    if isinstance(value, (list, tuple)):
        return 'a list'
    return 'a %s' % type(value).__name__


def _refuse(path, wanted, value):
    raise FieldError('%s: expected %s, got %s' % (path, wanted, _shown(value)))


def _leaf(kind, value, path):
    if kind == TEXT:
        if isinstance(value, str):
            return value
    elif kind == INT or kind == CODE:
        if isinstance(value, bool):
            pass
        elif isinstance(value, int):
            return value
        elif isinstance(value, float) and value.is_integer():
            return int(value)
        elif isinstance(value, str) and _DECIMAL.match(value):
            return int(value)
        elif kind == CODE and isinstance(value, str):
            return value
    elif kind == BOOL or kind == FLAG:
        if isinstance(value, bool):
            return value
        if kind == FLAG and isinstance(value, int):
            return value
        if kind == FLAG and isinstance(value, str) and _DECIMAL.match(value) and value.strip() not in ('0', '1'):
            return int(value)
        word = str(value).strip().lower() if isinstance(value, (str, int)) else None
        if word in _TRUE:
            return True
        if word in _FALSE:
            return False
    _refuse(path, TYPE_NAMES[kind], value)


def _child(node, key):
    """The name in node that key falls under and the schema below it; (None, None) for a key
    the document does not know."""
    if key in node:
        return key, node[key]
    for wildcard, pattern in WILDCARDS.items():
        if wildcard in node and pattern.match(key):
            return wildcard, node[wildcard]
    return None, None


def convert(value, node, path):
    """value with every field of a known type converted to it, as node (part of SCHEMA)
    says; raises FieldError naming the first field that cannot be. A field the document does
    not know is left for orvconfig-cli to refuse by name."""
    if node is None:
        return value
    if isinstance(node, str):
        return _leaf(node, value, path)
    if isinstance(node, list):
        if isinstance(value, str) and node[0] == TEXT:
            value = [v.strip() for v in value.split(',') if v.strip()]
        if not isinstance(value, (list, tuple)):
            _refuse(path, 'a list', value)
        return [convert(v, node[0], '%s[%d]' % (path, i)) for i, v in enumerate(value)]
    if not isinstance(value, dict):
        _refuse(path, 'a mapping', value)
    out = {}
    for key, v in value.items():
        key = str(key)
        out[key] = convert(v, _child(node, key)[1], '%s.%s' % (path, key))
    return out


def leaves(node=None, prefix=''):
    """Every leaf of the schema as (pattern, type): 'encode.channels.#.STREAM.fps', 'int'."""
    node = SCHEMA if node is None else node
    if isinstance(node, str):
        yield prefix, node
    elif isinstance(node, list):
        for item in leaves(node[0], prefix + '[]'):
            yield item
    else:
        for key in sorted(node):
            for item in leaves(node[key], prefix + '.' + key if prefix else key):
                yield item


def pattern_of(path):
    """The schema pattern of a concrete field path ('encode.channels.3.main.fps',
    'recordplan.channels.1.mon[0].types[1]'), or None when the schema has no such field."""
    node = SCHEMA
    parts = []
    for token in re.findall(r'[^.\[\]]+|\[\d+\]', path):
        if token.startswith('['):
            if not isinstance(node, list):
                return None
            node = node[0]
            parts[-1] += '[]'
            continue
        if not isinstance(node, dict):
            return None
        name, node = _child(node, token)
        if name is None:
            return None
        parts.append(name)
    return '.'.join(parts) if isinstance(node, str) else None
