# -*- coding: utf-8 -*-
# Copyright (c) 2026-2027 The orvconfig developers
# MIT License (see LICENSE or https://opensource.org/licenses/MIT)
# SPDX-License-Identifier: MIT

# Argument and result handling of the orvconfig.recorder modules, with a stand-in for
# orvconfig-cli that records how it was called. Standard library only; the tests that run a
# whole module need the Python that ansible-core runs on and are skipped without it.
#   python3 -m unittest discover -s ansible/tests/unit

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import atexit
import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

COLLECTION = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
# The collection where Python finds it under its own name, as Ansible lays it out.
COLLECTIONS = tempfile.mkdtemp(prefix='orv-collections-')
atexit.register(shutil.rmtree, COLLECTIONS, True)
os.makedirs(os.path.join(COLLECTIONS, 'ansible_collections', 'orvconfig'))
os.symlink(COLLECTION, os.path.join(COLLECTIONS, 'ansible_collections', 'orvconfig', 'recorder'))
sys.path.insert(0, COLLECTIONS)

from ansible_collections.orvconfig.recorder.plugins.module_utils import fields, orvcli  # noqa: E402 pylint: disable=wrong-import-position

# The fleet tools of the repository the collection lives in.
sys.path.insert(0, os.path.join(os.path.dirname(COLLECTION), 'bench', 'fleet'))
import simfleet  # noqa: E402 pylint: disable=wrong-import-position,import-error

PASSWORD = 'pa ss\'"$word;'

# Records what it was given in $FAKE_LOG and answers with $FAKE_OUT_<command> (else $FAKE_OUT),
# $FAKE_RC_<command> (else $FAKE_RC) and $FAKE_ERR after $FAKE_SLEEP_<command> (else $FAKE_SLEEP)
# seconds; export writes $FAKE_EXPORT to its --out, and
# apply keeps a copy of its document as $FAKE_KEEP.
FAKE_CLI = '''#!%s
import json, os, sys, time
stdin = sys.stdin.read()
command = sys.argv[1]
with open(os.environ['FAKE_LOG'], 'a') as f:
    f.write(json.dumps({'argv': sys.argv[1:], 'stdin': stdin, 'env_password': os.environ.get('ORV_PASSWORD')}) + '\\n')
time.sleep(float(os.environ.get('FAKE_SLEEP_' + command, os.environ.get('FAKE_SLEEP', '0'))))
if os.environ.get('FAKE_SIGNAL'):
    os.kill(os.getpid(), 9)
if command == 'apply' and 'FAKE_KEEP' in os.environ:
    with open(sys.argv[2]) as f, open(os.environ['FAKE_KEEP'], 'w') as kept:
        kept.write(f.read())
if command == 'export' and 'FAKE_EXPORT' in os.environ:
    with open(sys.argv[sys.argv.index('--out') + 1], 'w') as f:
        f.write(os.environ['FAKE_EXPORT'])
sys.stdout.write(os.environ.get('FAKE_OUT_' + command, os.environ.get('FAKE_OUT', '')))
sys.stderr.write(os.environ.get('FAKE_ERR', ''))
sys.exit(int(os.environ.get('FAKE_RC_' + command, os.environ.get('FAKE_RC', '0'))))
'''


def params(**kw):
    p = dict(address='10.1.2.3', port=8000, user='admin', password=PASSWORD, cli_path=None, timeout=30)
    p.update(kw)
    return p


def result(rc, pages=None, **doc):
    if pages is not None:
        doc['pages'] = pages
    return orvcli.CliResult(rc, doc, '')


BITRATE = 'encode.channels.1.main.bitRate'
FIELD = {'field': BITRATE, 'was': 2048, 'sent': 3072}
CLAMPED = {'field': BITRATE, 'sent': 6144, 'stored': 4096}
BEFORE = {'encode': {'channels': {'1': {'main': {'bitRate': 2048, 'fps': 25}}}}}
ADAPTED_BEFORE = {'encode': {'channels': {'1': {'main': {'bitRate': 4096, 'fps': 25}}}}}
SHOW = json.dumps({'exit': 0, 'device': {'serial': 'S'}, 'settings': BEFORE})


class FakeCli(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)
        self.cli = os.path.join(self.dir, 'orvconfig-cli')
        with open(self.cli, 'w') as f:
            f.write(FAKE_CLI % sys.executable)
        os.chmod(self.cli, stat.S_IRWXU)
        self.log = os.path.join(self.dir, 'log')
        self.saved = dict(os.environ)
        self.addCleanup(self.restore)
        os.environ['FAKE_LOG'] = self.log

    def restore(self):
        os.environ.clear()
        os.environ.update(self.saved)

    def calls(self):
        with open(self.log) as f:
            return [json.loads(line) for line in f]

    def answer(self, rc=0, out='', err='', **extra):
        for k in [k for k in os.environ if k.startswith('FAKE_') and k != 'FAKE_LOG']:
            del os.environ[k]
        os.environ.update(FAKE_RC=str(rc), FAKE_OUT=out, FAKE_ERR=err)
        os.environ.update(extra)


class RunCli(FakeCli):
    def test_password_only_on_standard_input(self):
        os.environ['ORV_PASSWORD'] = 'from-the-environment'
        self.answer(out=json.dumps({'command': 'show', 'exit': 0, 'summary': 's'}) + '\n')
        r = orvcli.run_cli(self.cli, ['show'], params(), orvcli.Deadline(30))
        self.assertEqual(r.rc, 0)
        self.assertEqual(r.doc, {'command': 'show', 'exit': 0})
        call = self.calls()[0]
        self.assertEqual(call['stdin'], PASSWORD + '\n')
        self.assertIsNone(call['env_password'])
        self.assertFalse(any(PASSWORD in a for a in call['argv']))
        self.assertEqual(call['argv'][:1], ['show'])
        argv = call['argv']
        self.assertEqual(argv[argv.index('--address') + 1], '10.1.2.3')
        self.assertEqual(argv[argv.index('--port') + 1], '8000')
        self.assertEqual(argv[argv.index('--user') + 1], 'admin')
        for a in orvcli.PASSWORD_ON_STDIN:
            self.assertIn(a, argv)

    def test_outcomes_of_the_program(self):
        cases = [
            # (rc, stdout, stderr, extra env, want rc, want message)
            (5, '{"exit": 5, "message": "login refused: wrong password"}\n', '', {}, 5, 'login refused: wrong password'),
            (2, '', 'orvconfig-cli: f.json: settings.encode: unknown field\n', {}, 2, 'f.json: settings.encode: unknown field'),
            (7, 'not json\n', '', {}, orvcli.EXIT_FAILED, 'did not answer as orvconfig-cli does (exit 7); is it orvconfig-cli?'),
            (0, '', '', {}, orvcli.EXIT_FAILED, 'did not answer as orvconfig-cli does (exit 0)'),
            (0, '', '', {'FAKE_SIGNAL': '1'}, orvcli.EXIT_FAILED, 'died of signal 9'),
            (0, '', '', {'FAKE_SLEEP': '30'}, orvcli.EXIT_UNREACHABLE, "the task's timeout of 1 s ran out during show"),
        ]
        for rc, out, err, extra, want_rc, want_msg in cases:
            with self.subTest(want=want_msg):
                self.answer(rc, out, err, **extra)
                r = orvcli.run_cli(self.cli, ['show'], params(timeout=1), orvcli.Deadline(1, spent=0))
                self.assertEqual(r.rc, want_rc)
                self.assertIn(want_msg, r.message())

    def test_the_timeout_is_shared_by_the_runs_of_a_task(self):
        self.answer(out='{"exit": 0}', FAKE_SLEEP_apply='60')
        deadline = orvcli.Deadline(3, spent=1)
        start = time.monotonic()
        first = orvcli.run_cli(self.cli, ['export', '--out', os.devnull], params(), deadline)
        second = orvcli.run_cli(self.cli, ['apply', 'f'], params(), deadline)
        third = orvcli.run_cli(self.cli, ['apply', 'f'], params(), deadline)
        self.assertEqual(first.rc, 0)
        self.assertTrue(second.timed_out)
        self.assertIn("the task's timeout of 3 s ran out during apply", second.message())
        self.assertTrue(third.timed_out)
        # The third is not even started, and the whole takes no longer than what was left.
        self.assertEqual(len(self.calls()), 2)
        self.assertLess(time.monotonic() - start, 2 + 1)

    def test_the_timeout_counts_from_the_start_of_the_task(self):
        # Without the action plugins' word (or with one not to be believed), from the start
        # of this process.
        cases = [
            # (ORV_TASK_STARTED: seconds ago or a text, or None; seconds spent)
            (None, None),
            (4, 4),
            (-30, None),      # a clock that went back
            ('soon', None),
        ]
        for ago, spent in cases:
            with self.subTest(ago=ago):
                os.environ.pop(orvcli.TASK_STARTED, None)
                if ago is not None:
                    os.environ[orvcli.TASK_STARTED] = str(time.time() - ago) if not isinstance(ago, str) else ago
                most = 10 - (orvcli.process_age() if spent is None else spent)
                left = orvcli.Deadline(10).left()
                self.assertLessEqual(left, most + 0.05)
                self.assertGreater(left, most - 1)

    def test_missing_program(self):
        r = orvcli.run_cli(os.path.join(self.dir, 'none'), ['show'], params(), orvcli.Deadline(30))
        self.assertEqual(r.rc, orvcli.EXIT_FAILED)
        self.assertIn('cannot start', r.message())

    def test_find_cli(self):
        cases = [
            (self.cli, None, (self.cli, None)),
            (self.log, None, (None, 'cli_path %s is not an executable orvconfig-cli' % self.log)),
            (self.dir, None, (None, 'cli_path %s is not an executable orvconfig-cli' % self.dir)),
            ('/nonexistent/cli', None, (None, 'cli_path /nonexistent/cli: no such file; it must name an executable orvconfig-cli')),
            (None, self.dir, (self.cli, None)),
            (None, os.path.join(self.dir, 'nowhere'), (None, 'orvconfig-cli is not on PATH; install it or set cli_path')),
        ]
        open(self.log, 'w').close()
        for cli_path, path, want in cases:
            with self.subTest(cli_path=cli_path, path=path):
                self.assertEqual(orvcli.find_cli(cli_path, path=path), want)

    def test_unreachable_recorders_are_named_with_the_reason(self):
        port = simfleet.free_port()
        cases = [
            (params(address='127.0.0.1', port=port), 'cannot connect',
             'cannot connect to 127.0.0.1 port %d: Connection refused' % port),
            (params(address='127.0.0.1', port=port), 'no answer in time', '127.0.0.1 port %d: no answer in time' % port),
        ]
        for p, message, want in cases:
            with self.subTest(want=want):
                text = orvcli.failure_message(result(orvcli.EXIT_UNREACHABLE, message=message), p, orvcli.Deadline(10))
                self.assertTrue(text.startswith(want), text)

        def unresolved(*args, **kwargs):
            """A name that does not resolve, without asking any name server."""
            raise orvcli.socket.gaierror(-2, 'Name or service not known')
        real = orvcli.socket.create_connection
        orvcli.socket.create_connection = unresolved
        try:
            text = orvcli.failure_message(result(orvcli.EXIT_UNREACHABLE, message='cannot connect'),
                                          params(address='hall-01.site', port=8000), orvcli.Deadline(10))
        finally:
            orvcli.socket.create_connection = real
        self.assertEqual(text, 'cannot connect to hall-01.site port 8000: the name cannot be resolved (Name or service not known)')
        refused = result(orvcli.EXIT_REFUSED, message='login refused: wrong password')
        self.assertEqual(orvcli.failure_message(refused, params(), orvcli.Deadline(10)), 'login refused: wrong password')


class Arguments(unittest.TestCase):
    def test_check_params(self):
        cases = [
            ({}, None),
            ({'port': 65536}, 'port must be 0..65535, not 65536'),
            ({'port': -1}, 'port must be 0..65535, not -1'),
            ({'address': ''}, 'address is missing: give address, or ansible_host in the inventory'),
            ({'address': None}, 'address is missing'),
            ({'address': '10.1.2.3\0--help'}, 'address holds a NUL byte, which no address can'),
            ({'user': 'ad\0min'}, 'user holds a NUL byte, which no user can'),
            ({'cli_path': '/usr/bin/\0'}, 'cli_path holds a NUL byte, which no cli path can'),
            ({'password': 'pass\0word'}, 'password holds a NUL byte, which no password can'),
            ({'user': ''}, 'user must not be empty'),
            ({'password': ''}, 'password is missing: give password, or a vaulted ansible_password in the inventory'),
            ({'password': 'two\nlines'}, 'password must be one line'),
            ({'timeout': 0}, 'timeout must be 1..3600 seconds, not 0'),
        ]
        for change, want in cases:
            with self.subTest(change=change):
                got = orvcli.check_params(params(**change))
                self.assertEqual(got if want is None or got is None else got[:len(want)], want)

    def test_settings_document(self):
        doc = orvcli.settings_document({'encode': {'channels': {}}})
        self.assertEqual(doc, {'format': 'orvconfig-settings', 'formatVersion': 1,
                               'settings': {'encode': {'channels': {}}}})
        for bad, why in [({}, 'settings must be a mapping'), ([1], 'settings must be a mapping'),
                         ({'storage': {}}, "'storage' is not one of"), ({'tcpip': 'x'}, 'settings.tcpip must be a mapping'),
                         ({'encode': {'channels': {'1': {'main': {'bitRate': 'fast'}}}}},
                          "settings.encode.channels.1.main.bitRate: expected an integer, got the text 'fast'")]:
            with self.subTest(bad=bad):
                with self.assertRaisesRegex(ValueError, why):
                    orvcli.settings_document(bad)

    def test_apply_args(self):
        cases = [
            ({}, ['apply', 'f']),
            ({'check_mode': True}, ['apply', 'f', '--dry-run']),
            ({'only': ['encode', 'tcpip'], 'force': True}, ['apply', 'f', '--only', 'encode,tcpip', '--force']),
        ]
        for kw, want in cases:
            with self.subTest(kw=kw):
                self.assertEqual(orvcli.apply_args('f', **kw), want)
        with self.assertRaisesRegex(ValueError, "only: 'version'"):
            orvcli.apply_args('f', only=['version'])

    def test_only_the_pages_asked_for_are_read(self):
        cases = [
            (None, ['show']),
            ([], ['show']),
            (['tcpip'], ['show', '--page', 'version,tcpip']),
            (['storage', 'encode', 'version'], ['show', '--page', 'version,encode,storage']),
        ]
        for pages, want in cases:
            with self.subTest(pages=pages):
                self.assertEqual(orvcli.show_args(pages), want)

    def test_document_pages(self):
        cases = [
            ({'settings': {'encode': {}, 'tcpip': {}}}, None, ['tcpip', 'encode']),
            ({'settings': {'encode': {}}, 'raw': {'recordplan': '', 'version': ''}}, None, ['encode', 'recordplan']),
            ({'settings': {'encode': {}, 'tcpip': {}}}, ['tcpip', 'recordplan'], ['tcpip']),
            ({'settings': 'x'}, None, []),
        ]
        for doc, only, want in cases:
            with self.subTest(doc=doc, only=only):
                self.assertEqual(orvcli.document_pages(doc, only), want)

    def test_document_errors_name_the_option(self):
        cases = [
            ('/tmp/m/settings.json: settings.encode.channels.1.main.bitRate: expected an integer 0..65535; nothing written',
             '/tmp/m/settings.json', 'settings', 'settings.encode.channels.1.main.bitRate: expected an integer 0..65535; nothing written'),
            ('/tmp/m/settings.json: not a settings document', '/tmp/m/settings.json', 'settings',
             'settings: not a settings document'),
            ('/srv/b.json: not valid JSON', '/srv/b.json', 'src', 'src /srv/b.json: not valid JSON'),
            ('login refused: wrong password', '/srv/b.json', 'src', 'login refused: wrong password'),
        ]
        for message, path, option, want in cases:
            with self.subTest(want=want):
                self.assertEqual(orvcli.name_document(message, path, option), want)

    def test_export_name_is_one_file_name(self):
        for address, want in [('10.1.2.3', '10.1.2.3_8000_T.json'), ('../../etc', '.._.._etc_8000_T.json'),
                              ('::1', '__1_8000_T.json')]:
            with self.subTest(address=address):
                name = orvcli.export_name(address, 8000, 'T')
                self.assertEqual(name, want)
                self.assertNotIn('/', name)

    def test_backup_path(self):
        cases = [
            ({'backup_dir': '/b'}, ('/b/10.1.2.3_8000_T.json', None)),
            ({'backup_dir': '/b', 'backup_options': {'dir_path': '/o', 'filename': None}}, ('/o/10.1.2.3_8000_T.json', None)),
            ({'backup_options': {'dir_path': None, 'filename': 'hall.json'}, 'backup_dir': '/b'}, ('/b/hall.json', None)),
            ({}, (None, 'backup needs a directory: backup_options.dir_path or backup_dir')),
            ({'backup_dir': '/b', 'backup_options': {'filename': '../x'}},
             (None, 'backup_options.filename must be a file name, without a directory')),
            ({'backup_dir': '/b', 'backup_options': {'filename': '..'}},
             (None, 'backup_options.filename must be a file name, without a directory')),
        ]
        for change, want in cases:
            with self.subTest(change=change):
                self.assertEqual(orvcli.backup_path(params(**change), 'T'), want)


class Types(unittest.TestCase):
    """Values as Ansible users write them become the field's type, or are refused by name."""

    def test_conversions(self):
        main = 'encode.channels.1.main.'
        cases = [
            # (field, value as given, value sent)
            (main + 'bitRate', '2048', 2048),
            (main + 'bitRate', ' 2048 ', 2048),
            (main + 'bitRate', 2048, 2048),
            (main + 'bitRate', 2048.0, 2048),
            (main + 'fps', '-1', -1),
            (main + 'on', 'yes', True),
            (main + 'on', 'False', False),
            (main + 'on', '0', False),
            (main + 'on', 7, 7),
            (main + 'on', '7', 7),
            (main + 'resolution', 'D1', 'D1'),
            (main + 'resolution', '3', 3),
            (main + 'quality', 2, 2),
            ('tcpip.cards.1.dhcp', 'true', True),
            ('tcpip.cards.1.dhcp', 1, True),
            ('tcpip.dns.first', '10.0.0.53', '10.0.0.53'),
            ('recordplan.channels.1.mon', [{'types': 'regular, motion', 'start': '08:00', 'end': '09:00'}],
             [{'types': ['regular', 'motion'], 'start': '08:00', 'end': '09:00'}]),
            # Fields the document does not know go on as they are, for the program to refuse.
            ('encode.channels.1.main.colour', 'red', 'red'),
            ('encode.channels.1.third.fps', '5', '5'),
        ]
        for field, given, sent in cases:
            with self.subTest(field=field, given=given):
                tree = {}
                orvcli.set_field(tree, field, given)
                got = fields.convert(tree, fields.SCHEMA, 'settings')
                self.assertEqual(orvcli.get_field(got, field), sent)
                self.assertEqual(type(orvcli.get_field(got, field)), type(sent))

    def test_refusals_name_the_field_and_the_type(self):
        main = 'encode.channels.1.main.'
        cases = [
            (main + 'bitRate', 'fast', "settings.%sbitRate: expected an integer, got the text 'fast'" % main),
            (main + 'bitRate', '20.5', "settings.%sbitRate: expected an integer, got the text '20.5'" % main),
            (main + 'bitRate', True, 'settings.%sbitRate: expected an integer, got the boolean true' % main),
            (main + 'bitRate', None, 'settings.%sbitRate: expected an integer, got nothing (null)' % main),
            (main + 'fps', 12.5, 'settings.%sfps: expected an integer, got the number 12.5' % main),
            (main + 'on', 'maybe', "settings.%son: expected true, false or an integer, got the text 'maybe'" % main),
            (main + 'resolution', True, 'settings.%sresolution: expected a name or an integer, got the boolean true' % main),
            ('tcpip.dns.first', 10, 'settings.tcpip.dns.first: expected a text, got the number 10'),
            ('tcpip.cards.2.dhcp', 2, 'settings.tcpip.cards.2.dhcp: expected true or false, got the number 2'),
            ('tcpip.cards.2', 'x', "settings.tcpip.cards.2: expected a mapping, got the text 'x'"),
            ('recordplan.channels.3.sun', {'a': 1}, 'settings.recordplan.channels.3.sun: expected a list, got a mapping'),
            ('recordplan.channels.3.sun', [{'types': ['regular'], 'start': 800, 'end': '09:00'}],
             'settings.recordplan.channels.3.sun[0].start: expected a text, got the number 800'),
        ]
        for field, given, want in cases:
            with self.subTest(field=field, given=given):
                tree = {}
                orvcli.set_field(tree, field, given)
                with self.assertRaises(fields.FieldError) as caught:
                    fields.convert(tree, fields.SCHEMA, 'settings')
                self.assertEqual(str(caught.exception), want)

    def test_patterns(self):
        cases = [
            ('encode.channels.12.sub.fps', 'encode.channels.#.STREAM.fps'),
            ('recordplan.channels.1.sat[5].types[0]', 'recordplan.channels.#.DAY[].types[]'),
            ('tcpip.cards.1.mac', None),
            ('encode.channels.0.main.fps', None),
            ('recordplan.channels.1.sat.types', None),
        ]
        for path, want in cases:
            with self.subTest(path=path):
                self.assertEqual(fields.pattern_of(path), want)
        self.assertIn(('tcpip.cards.#.dhcp', fields.BOOL), list(fields.leaves()))


class Results(unittest.TestCase):
    def test_apply_outcomes(self):
        adapted_page = [{'page': 'encode', 'outcome': 'adapted', 'fields': [{'field': BITRATE, 'was': 2048, 'sent': 6144}],
                         'adapted': [CLAMPED]}]
        adapted_again = [{'page': 'encode', 'outcome': 'adapted', 'fields': [{'field': BITRATE, 'was': 4096, 'sent': 6144}],
                          'adapted': [CLAMPED]}]
        cases = [
            # (name, rc, pages, before, check_mode, allow_adapted, changed, failed, msg part, written)
            ('dry run with changes', 1, [{'page': 'encode', 'outcome': 'would write', 'fields': [FIELD]}], BEFORE,
             True, False, True, False, 'would write encode', []),
            ('dry run, nothing to do', 0, [{'page': 'encode', 'outcome': 'unchanged'}], BEFORE,
             True, False, False, False, 'nothing to change', []),
            ('written', 0, [{'page': 'encode', 'outcome': 'written', 'fields': [FIELD], 'adapted': []},
                            {'page': 'tcpip', 'outcome': 'unchanged'}], BEFORE,
             False, False, True, False, 'written: encode', ['encode']),
            ('second run', 0, [{'page': 'encode', 'outcome': 'unchanged'}], BEFORE,
             False, False, False, False, 'nothing to change', []),
            ('adapted fails', 3, adapted_page, BEFORE,
             False, False, True, True, BITRATE + ': sent 6144, stored 4096 (allow_adapted', ['encode']),
            ('adapted allowed: the recorder changed', 3, adapted_page, BEFORE,
             False, True, True, False, 'written: encode; the recorder stored 1 field(s) otherwise', ['encode']),
            ('adapted allowed, once adapted: in sync', 3, adapted_again, ADAPTED_BEFORE,
             False, True, False, False, 'written: encode; the recorder holds what it held before', ['encode']),
            ('adapted again without allow_adapted still fails, unchanged', 3, adapted_again, ADAPTED_BEFORE,
             False, False, False, True, '(allow_adapted: true accepts this)', ['encode']),
            ('undecoded bytes only', 0, [{'page': 'recordplan', 'outcome': 'written', 'fields': [], 'adapted': []}], {},
             False, False, True, False, 'written: recordplan', ['recordplan']),
            ('write refused after one page', 5,
             [{'page': 'encode', 'outcome': 'written', 'fields': [FIELD], 'adapted': []},
              {'page': 'tcpip', 'outcome': 'not written', 'message': 'writing tcpip: refused by the recorder'}], BEFORE,
             False, False, True, True, 'tcpip not written: writing tcpip: refused by the recorder', ['encode']),
            ('outcome unknown counts as changed', 6,
             [{'page': 'encode', 'outcome': 'unknown', 'message': 'writing encode: the connection was lost'}], BEFORE,
             False, False, True, True, 'encode unknown: writing encode: the connection was lost', ['encode']),
            ('write refused in check mode is still a failure', 5, [], BEFORE, True, False, False, True,
             'orvconfig-cli ended with status 5', []),
            ('mismatch', 4, None, BEFORE, False, False, False, True, 'KV_HVR_7608', []),
        ]
        for name, rc, pages, before, check, allow, changed, failed, msg, written in cases:
            with self.subTest(name):
                doc = {'message': 'file for KV_HVR_7608; nothing written'} if rc == 4 else {}
                out = orvcli.interpret_apply(result(rc, pages, **doc), before, check, allow, '10.1.2.3:8000')
                self.assertEqual(out['changed'], changed)
                self.assertEqual(out['failed'], failed)
                self.assertIn(msg, out['msg'])
                self.assertEqual(out['written'], written)
                self.assertEqual(out['status'], rc)
                self.assertEqual(out['before'], before)

    def test_before_and_after_are_what_the_recorder_holds(self):
        pages = [{'page': 'encode', 'outcome': 'adapted',
                  'fields': [{'field': BITRATE, 'was': 2048, 'sent': 6144}, {'field': 'encode.channels.1.main.fps', 'was': 25, 'sent': 12}],
                  'adapted': [CLAMPED, {'field': 'encode.channels.1.sub.bitRate', 'sent': 512, 'stored': 256}]}]
        out = orvcli.interpret_apply(result(3, pages), BEFORE, False, True, 'r')
        self.assertEqual(out['after'], {'encode': {'channels': {'1': {'main': {'bitRate': 4096, 'fps': 12},
                                                                      'sub': {'bitRate': 256}}}}})
        self.assertEqual(BEFORE['encode']['channels']['1']['main'], {'bitRate': 2048, 'fps': 25})
        checked = orvcli.interpret_apply(result(1, [{'page': 'encode', 'outcome': 'would write', 'fields': [FIELD]}]),
                                         BEFORE, True, False, 'r')
        self.assertEqual(checked['after'], {'encode': {'channels': {'1': {'main': {'bitRate': 3072, 'fps': 25}}}}})
        lost = orvcli.interpret_apply(result(6, [{'page': 'encode', 'outcome': 'unknown'}]), BEFORE, False, False, 'r')
        self.assertEqual(lost['after'], {})

    def test_diff_shows_only_what_changed(self):
        out = orvcli.interpret_apply(
            result(3, [{'page': 'encode', 'outcome': 'adapted',
                        'fields': [FIELD, {'field': 'encode.channels.2.main.fps', 'was': 25, 'sent': 12},
                                   {'field': 'encode.channels.3.main.bitRate', 'was': 4096, 'sent': 6144}],
                        'adapted': [CLAMPED, {'field': 'encode.channels.3.main.bitRate', 'sent': 6144, 'stored': 4096}]},
                       {'page': 'tcpip', 'outcome': 'written', 'fields': [{'field': 'tcpip.dns.first', 'was': '192.168.1.1', 'sent': '10.0.0.53'}]}]),
            BEFORE, False, True, '10.1.2.3:8000')
        # Channel 3 was adapted before and is again: the recorder holds what it held, so no line.
        self.assertEqual(out['diff']['before'], textwrap.dedent('''\
            encode.channels.1.main.bitRate: 2048
            encode.channels.2.main.fps: 25
            tcpip.dns.first: "192.168.1.1"
            '''))
        self.assertEqual(out['diff']['after'], textwrap.dedent('''\
            encode.channels.1.main.bitRate: 4096  (sent 3072)
            encode.channels.2.main.fps: 12
            tcpip.dns.first: "10.0.0.53"
            '''))
        self.assertEqual(out['adapted'], [dict(CLAMPED, page='encode'),
                                          {'field': 'encode.channels.3.main.bitRate', 'sent': 6144, 'stored': 4096, 'page': 'encode'}])
        self.assertEqual(out['diff']['before_header'], '10.1.2.3:8000 (recorder before)')

    def test_warnings(self):
        plan = 'settings.recordplan.channels.2.tue[0]: channel 2 tue period 1 ends before it starts'
        would = [{'page': 'encode', 'outcome': 'would write', 'fields': [FIELD]}]
        cases = [
            # (name, doc, pages, check, allow, name_warning, warnings)
            ('the program\'s, as they are', {'warnings': [plan]}, [], False, False, None, [plan]),
            ('beside the file of src', {'warnings': [plan]}, [], False, False, lambda w: 'src /b.json: ' + w,
             ['src /b.json: ' + plan]),
            ('forced', {'forced': 'the file is for model KV_X, the recorder is KV_DVR_7216'}, [], False, False, None,
             ['force: the file is for model KV_X, the recorder is KV_DVR_7216; written all the same']),
            ('check mode with allow_adapted', {}, would, True, True, None,
             ['check mode cannot know what the recorder will store for %s: a value it adapts counts as in sync only '
              'once written (allow_adapted)' % BITRATE]),
            ('check mode without allow_adapted', {}, would, True, False, None, []),
            ('nothing to say', {'warnings': 'not a list'}, [], False, True, None, []),
        ]
        said = orvcli.CliResult(0, {'warnings': [plan]}, 'orvconfig-cli: warning: %s\norvconfig-cli: warning: other\nnoise\n' % plan)
        self.assertEqual(said.warnings(), [plan, 'other'])
        for name, doc, pages, check, allow, name_warning, want in cases:
            with self.subTest(name):
                out = orvcli.interpret_apply(result(1 if check else 0, pages, **doc), BEFORE, check, allow, 'r', name_warning)
                self.assertEqual(out['warnings'], want)

    def test_show(self):
        r = result(0, device={'serial': 'S'}, settings={'encode': {'a': 1}, 'tcpip': {'b': 2}})
        self.assertEqual(orvcli.interpret_show(r), {'device': {'serial': 'S'}, 'settings': r.doc['settings']})
        self.assertEqual(orvcli.interpret_show(result(0)), {'device': {}, 'settings': {}})


def ansible_python():
    """The Python ansible-core runs on, or None."""
    path = shutil.which('ansible-playbook')
    if not path:
        return None
    with open(path) as f:
        first = f.readline()
    python = first[2:].strip().split()[0] if first.startswith('#!') else None
    if python and os.path.basename(python) == 'env':
        python = shutil.which(first[2:].strip().split()[1])
    ok = python and subprocess.run([python, '-c', 'import ansible.module_utils.basic'],
                                   stderr=subprocess.DEVNULL, check=False).returncode == 0
    return python if ok else None


@unittest.skipUnless(ansible_python(), 'ansible-core is not installed')
class Modules(FakeCli):
    def module(self, name, args, check_mode=False):
        args = dict(args, _ansible_check_mode=check_mode, _ansible_tmpdir=self.dir, _ansible_remote_tmp=self.dir,
                    _ansible_keep_remote_files=False)
        path = os.path.join(self.dir, 'args.json')
        with open(path, 'w') as f:
            json.dump({'ANSIBLE_MODULE_ARGS': args}, f)
        env = dict(os.environ, PYTHONPATH=COLLECTIONS)
        p = subprocess.run([ansible_python(), os.path.join(COLLECTION, 'plugins', 'modules', name + '.py'), path],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, universal_newlines=True, check=False)
        self.assertNotIn(PASSWORD, p.stdout + p.stderr)
        self.assertNotIn('Traceback', p.stdout + p.stderr)
        return json.loads(p.stdout)

    def settings(self, **args):
        """The arguments of a settings task with args; an argument None is left out."""
        given = dict({'address': 'r1', 'password': PASSWORD, 'cli_path': self.cli,
                      'settings': {'encode': {'channels': {'1': {'main': {'bitRate': '3072'}}}}}}, **args)
        return dict((k, v) for k, v in given.items() if v is not None)

    def test_settings_in_check_mode_is_a_dry_run(self):
        self.answer(1, json.dumps({'exit': 1, 'pages': [{'page': 'encode', 'outcome': 'would write', 'fields': [FIELD]}]}),
                    FAKE_OUT_show=SHOW, FAKE_RC_show='0')
        out = self.module('settings', self.settings(), True)
        self.assertTrue(out['changed'])
        self.assertNotIn('failed', out)
        self.assertEqual(out['invocation']['module_args']['password'], 'VALUE_SPECIFIED_IN_NO_LOG_PARAMETER')
        self.assertEqual(out['before'], BEFORE)
        self.assertEqual(out['after']['encode']['channels']['1']['main']['bitRate'], 3072)
        show, apply = self.calls()
        self.assertEqual(show['argv'][:3], ['show', '--page', 'version,encode'])
        self.assertEqual(apply['argv'][0], 'apply')
        self.assertIn('--dry-run', apply['argv'])
        self.assertEqual(apply['stdin'], PASSWORD + '\n')

    def test_numbers_given_as_text_reach_the_program_as_numbers(self):
        seen = os.path.join(self.dir, 'seen.json')
        self.answer(0, json.dumps({'exit': 0, 'pages': [{'page': 'encode', 'outcome': 'unchanged'}]}), FAKE_OUT_show=SHOW,
                    FAKE_KEEP=seen)
        out = self.module('settings', self.settings())
        self.assertFalse(out['changed'])
        with open(seen) as f:
            self.assertEqual(json.load(f)['settings'], {'encode': {'channels': {'1': {'main': {'bitRate': 3072}}}}})

    def test_backup_then_apply(self):
        self.answer(0, json.dumps({'exit': 0, 'pages': [{'page': 'encode', 'outcome': 'unchanged'}]}),
                    FAKE_EXPORT=json.dumps({'format': 'orvconfig-settings', 'settings': BEFORE}))
        backups = os.path.join(self.dir, 'backups', 'site')
        out = self.module('settings', self.settings(port=8001, backup=True, backup_dir=backups))
        self.assertFalse(out['changed'])
        export, apply = self.calls()
        self.assertEqual(export['argv'][:2], ['export', '--out'])
        self.assertEqual(export['argv'][2], out['backup_path'])
        self.assertTrue(os.path.isdir(backups))
        self.assertRegex(os.path.basename(out['backup_path']), r'^r1_8001_\d{8}T\d{6}\.\d{3}\.json$')
        self.assertEqual(out['before'], BEFORE)
        self.assertEqual(apply['argv'][0], 'apply')
        self.assertNotIn('--dry-run', apply['argv'])
        os.environ['FAKE_EXPORT'] = '{}'
        named = self.module('settings', self.settings(backup=True, backup_options={'dir_path': backups, 'filename': 'hall.json'}))
        self.assertEqual(named['backup_path'], os.path.join(backups, 'hall.json'))

    def test_restore_hands_the_file_to_the_program(self):
        src = os.path.join(self.dir, 'backup.json')
        with open(src, 'w') as f:
            json.dump({'format': 'orvconfig-settings', 'formatVersion': 1, 'device': {'model': 'M'},
                       'settings': {'tcpip': {}, 'encode': {}}, 'raw': {'recordplan': ''}}, f)
        self.answer(4, json.dumps({'exit': 4, 'message': 'the file is for model M, the recorder is KV_DVR_7216; '
                                   'nothing written (--force writes it anyway)'}), FAKE_OUT_show=SHOW, FAKE_RC_show='0')
        out = self.module('settings', {'address': 'r1', 'password': PASSWORD, 'cli_path': self.cli, 'src': src})
        self.assertTrue(out['failed'])
        self.assertIn('the file is for model M', out['msg'])
        self.answer(2, '', 'orvconfig-cli: %s: settings.tcpip.cards.3: the recorder has 2 network card(s)\n' % src,
                    FAKE_OUT_show=SHOW, FAKE_RC_show='0')
        out = self.module('settings', {'address': 'r1', 'password': PASSWORD, 'cli_path': self.cli, 'src': src,
                                       'force': True, 'only': ['tcpip', 'recordplan']})
        self.assertEqual(out['msg'], 'src %s: settings.tcpip.cards.3: the recorder has 2 network card(s)' % src)
        calls = self.calls()
        self.assertEqual(calls[0]['argv'][:3], ['show', '--page', 'version,tcpip,encode,recordplan'])
        self.assertEqual(calls[1]['argv'][:2], ['apply', src])
        self.assertEqual(calls[2]['argv'][:3], ['show', '--page', 'version,tcpip,recordplan'])
        self.assertEqual(calls[3]['argv'][:7], ['apply', src, '--only', 'tcpip,recordplan', '--force', '--address', 'r1'])

    def test_the_task_timeout_bounds_every_run_together(self):
        # The export takes a second of the four, so a timeout given to each run anew would
        # end the apply no sooner than five seconds in.
        self.answer(0, json.dumps({'exit': 0, 'pages': []}), FAKE_SLEEP_export='1', FAKE_SLEEP_apply='60',
                    FAKE_OUT_show=SHOW, FAKE_EXPORT=json.dumps({'settings': BEFORE}))
        start = time.monotonic()
        out = self.module('settings', self.settings(timeout=4, backup=True, backup_dir=self.dir))
        self.assertLess(time.monotonic() - start, 4 + 1)
        self.assertTrue(out['failed'])
        self.assertEqual(out['msg'], "the task's timeout of 4 s ran out during apply; the recorder may hold part of the settings")
        self.assertTrue(out['changed'])
        self.assertEqual([c['argv'][0] for c in self.calls()], ['export', 'apply'])

    def test_refused_arguments(self):
        cases = [
            ({'backup': True}, 'backup needs a directory: backup_options.dir_path or backup_dir'),
            ({'settings': {'version': {}}}, "settings: 'version' is not one of tcpip, encode, recordplan"),
            ({'settings': {'encode': {'channels': {'1': {'main': {'fps': 'many'}}}}}},
             "settings.encode.channels.1.main.fps: expected an integer, got the text 'many'"),
            ({'src': '/b.json'}, 'parameters are mutually exclusive: settings|src'),
            ({'settings': None, 'src': '/nonexistent/b.json'}, 'src /nonexistent/b.json: no such file'),
            ({'settings': None}, 'one of the following is required: settings, src'),
            ({'settings': None, 'src': self.cli, 'backup': True}, 'backup needs a directory'),
            ({'only': ['storage']}, 'value of only must be one or more of'),
            ({'port': 70000}, 'port must be 0..65535, not 70000'),
            ({'address': 'r1\0--help'}, 'address holds a NUL byte'),
            ({'user': '\0'}, 'user holds a NUL byte'),
            ({'password': None}, 'password is missing'),
            ({'address': None}, 'address is missing'),
            ({'cli_path': '/etc/passwd'}, 'cli_path /etc/passwd is not an executable orvconfig-cli'),
            ({'cli_path': '/nonexistent/orvconfig-cli'}, 'cli_path /nonexistent/orvconfig-cli: no such file'),
        ]
        for change, msg in cases:
            with self.subTest(msg=msg):
                out = self.module('settings', self.settings(**change))
                self.assertTrue(out['failed'])
                self.assertIn(msg, out['msg'])
        self.assertFalse(os.path.exists(self.log), 'nothing may run for refused arguments')

    def test_info(self):
        self.answer(0, json.dumps({'exit': 0, 'device': {'serial': 'S'}, 'settings': {'tcpip': {}}}))
        out = self.module('info', {'address': 'r1', 'password': PASSWORD, 'cli_path': self.cli, 'pages': ['tcpip']})
        self.assertEqual(out['settings'], {'tcpip': {}})
        self.assertEqual(out['device'], {'serial': 'S'})
        self.assertFalse(out['changed'])
        self.assertEqual(self.calls()[0]['argv'][:3], ['show', '--page', 'version,tcpip'])
        self.answer(6, json.dumps({'exit': 6, 'message': 'cannot connect'}))
        port = simfleet.free_port()
        out = self.module('info', {'address': '127.0.0.1', 'port': port, 'password': PASSWORD, 'cli_path': self.cli})
        self.assertTrue(out['failed'])
        self.assertEqual(out['msg'], 'cannot connect to 127.0.0.1 port %d: Connection refused' % port)
        self.assertEqual(out['status'], 6)
        self.assertEqual(self.calls()[1]['argv'][:1], ['show'])
        self.assertNotIn('--page', self.calls()[1]['argv'])


if __name__ == '__main__':
    unittest.main()
