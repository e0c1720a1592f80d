# Argument and result handling of the orvconfig.recorder modules, with a stand-in for
# orvconfig-cli that records how it was called. Standard library only; the tests that run a
# whole module need the Python that ansible-core runs on and are skipped without it.
#   python3 -m unittest discover -s ansible/tests/unit

import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import textwrap
import unittest

COLLECTION = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
sys.path.insert(0, os.path.join(COLLECTION, 'plugins', 'module_utils'))

import orvcli  # noqa: E402

PASSWORD = 'pa ss\'"$word;'

# Prints what it was given to $FAKE_LOG and answers with $FAKE_OUT / $FAKE_ERR / $FAKE_RC.
FAKE_CLI = '''#!%s
import json, os, sys, time
stdin = sys.stdin.read()
with open(os.environ['FAKE_LOG'], 'a') as f:
    f.write(json.dumps({'argv': sys.argv[1:], 'stdin': stdin, 'env_password': os.environ.get('ORV_PASSWORD')}) + '\\n')
time.sleep(float(os.environ.get('FAKE_SLEEP', '0')))
if os.environ.get('FAKE_SIGNAL'):
    os.kill(os.getpid(), 9)
sys.stdout.write(os.environ.get('FAKE_OUT', ''))
sys.stderr.write(os.environ.get('FAKE_ERR', ''))
sys.exit(int(os.environ.get('FAKE_RC', '0')))
'''


def params(**kw):
    p = dict(address='10.1.2.3', port=8000, user='admin', password=PASSWORD, cli_path=None, timeout=30)
    p.update(kw)
    return p


def result(rc, pages=None, **doc):
    if pages is not None:
        doc['pages'] = pages
    return orvcli.CliResult(rc, doc, '')


FIELD = {'field': 'encode.channels.1.main.bitRate', 'was': 2048, 'sent': 3072}
CLAMPED = {'field': 'encode.channels.1.main.bitRate', 'sent': 6144, 'stored': 4096}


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
        os.environ.update(FAKE_RC=str(rc), FAKE_OUT=out, FAKE_ERR=err)
        os.environ.update(extra)


class RunCli(FakeCli):
    def test_password_only_on_standard_input(self):
        os.environ['ORV_PASSWORD'] = 'from-the-environment'
        self.answer(out=json.dumps({'command': 'show', 'exit': 0, 'summary': 's'}) + '\n')
        r = orvcli.run_cli(self.cli, ['show'], params())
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
            (7, 'not json\n', '', {}, 7, 'orvconfig-cli ended with status 7'),
            (0, '', '', {'FAKE_SIGNAL': '1'}, orvcli.EXIT_FAILED, 'orvconfig-cli died of signal 9'),
            (0, '', '', {'FAKE_SLEEP': '30'}, orvcli.EXIT_UNREACHABLE, 'no result within 1 s'),
        ]
        for rc, out, err, extra, want_rc, want_msg in cases:
            with self.subTest(want=want_msg):
                for k in ('FAKE_SIGNAL', 'FAKE_SLEEP'):
                    os.environ.pop(k, None)
                self.answer(rc, out, err, **extra)
                r = orvcli.run_cli(self.cli, ['show'], params(timeout=1))
                self.assertEqual(r.rc, want_rc)
                self.assertEqual(r.message(), want_msg)

    def test_missing_program(self):
        r = orvcli.run_cli(os.path.join(self.dir, 'none'), ['show'], params())
        self.assertEqual(r.rc, orvcli.EXIT_FAILED)
        self.assertIn('cannot start', r.message())

    def test_find_cli(self):
        self.assertEqual(orvcli.find_cli(self.cli), self.cli)
        self.assertIsNone(orvcli.find_cli(self.log))
        self.assertEqual(orvcli.find_cli(None, path=self.dir), self.cli)
        self.assertIsNone(orvcli.find_cli(None, path=os.path.join(self.dir, 'nowhere')))


class Arguments(unittest.TestCase):
    def test_check_params(self):
        cases = [
            ({}, None),
            ({'port': 65536}, 'port must be 0..65535, not 65536'),
            ({'port': -1}, 'port must be 0..65535, not -1'),
            ({'address': ''}, 'address must not be empty'),
            ({'user': ''}, 'user must not be empty'),
            ({'password': ''}, 'password must not be empty'),
            ({'password': 'two\nlines'}, 'password must be one line'),
            ({'timeout': 0}, 'timeout must be 1..3600 seconds, not 0'),
        ]
        for change, want in cases:
            with self.subTest(change=change):
                self.assertEqual(orvcli.check_params(params(**change)), want)

    def test_settings_document(self):
        doc = orvcli.settings_document({'encode': {'channels': {}}})
        self.assertEqual(doc, {'format': 'orvconfig-settings', 'formatVersion': 1,
                               'settings': {'encode': {'channels': {}}}})
        for bad, why in [({}, 'settings must be a mapping'), ([1], 'settings must be a mapping'),
                         ({'storage': {}}, "'storage' is not one of"), ({'tcpip': 'x'}, 'settings.tcpip must be a mapping')]:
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

    def test_export_name_is_one_file_name(self):
        for address, want in [('10.1.2.3', '10.1.2.3_8000_T.json'), ('../../etc', '.._.._etc_8000_T.json'),
                              ('::1', '__1_8000_T.json')]:
            with self.subTest(address=address):
                name = orvcli.export_name(address, 8000, 'T')
                self.assertEqual(name, want)
                self.assertNotIn('/', name)


class Results(unittest.TestCase):
    def test_apply_outcomes(self):
        cases = [
            # (name, rc, pages, check_mode, allow_adapted, changed, failed, msg part, written)
            ('dry run with changes', 1, [{'page': 'encode', 'outcome': 'would write', 'fields': [FIELD]}],
             True, False, True, False, 'would write encode', []),
            ('dry run, nothing to do', 0, [{'page': 'encode', 'outcome': 'unchanged'}],
             True, False, False, False, 'nothing to change', []),
            ('written', 0, [{'page': 'encode', 'outcome': 'written', 'fields': [FIELD], 'adapted': []},
                            {'page': 'tcpip', 'outcome': 'unchanged'}],
             False, False, True, False, 'written: encode', ['encode']),
            ('second run', 0, [{'page': 'encode', 'outcome': 'unchanged'}],
             False, False, False, False, 'nothing to change', []),
            ('adapted fails', 3, [{'page': 'encode', 'outcome': 'adapted', 'fields': [FIELD], 'adapted': [CLAMPED]}],
             False, False, True, True, 'encode.channels.1.main.bitRate: sent 6144, stored 4096 (allow_adapted', ['encode']),
            ('adapted allowed', 3, [{'page': 'encode', 'outcome': 'adapted', 'fields': [FIELD], 'adapted': [CLAMPED]}],
             False, True, True, False, 'stored 1 field(s) otherwise', ['encode']),
            ('write refused after one page', 5,
             [{'page': 'encode', 'outcome': 'written', 'fields': [FIELD], 'adapted': []},
              {'page': 'tcpip', 'outcome': 'not written', 'message': 'writing tcpip: refused by the recorder'}],
             False, False, True, True, 'tcpip not written: writing tcpip: refused by the recorder', ['encode']),
            ('write refused in check mode is still a failure', 5, [], True, False, False, True,
             'orvconfig-cli ended with status 5', []),
            ('mismatch', 4, None, False, False, False, True, 'KV_HVR_7608', []),
        ]
        for name, rc, pages, check, allow, changed, failed, msg, written in cases:
            with self.subTest(name):
                doc = {'message': 'file for KV_HVR_7608; nothing written'} if rc == 4 else {}
                out = orvcli.interpret_apply(result(rc, pages, **doc), check, allow, '10.1.2.3:8000')
                self.assertEqual(out['changed'], changed)
                self.assertEqual(out['failed'], failed)
                self.assertIn(msg, out['msg'])
                self.assertEqual(out['written'], written)
                self.assertEqual(out['status'], rc)

    def test_diff_shows_what_the_recorder_holds(self):
        out = orvcli.interpret_apply(
            result(3, [{'page': 'encode', 'outcome': 'adapted', 'fields': [FIELD, {'field': 'encode.channels.2.main.fps', 'was': 25, 'sent': 12}],
                        'adapted': [CLAMPED]},
                       {'page': 'tcpip', 'outcome': 'written', 'fields': [{'field': 'tcpip.dns.first', 'was': '192.168.1.1', 'sent': '10.0.0.53'}]}]),
            False, True, '10.1.2.3:8000')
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
        self.assertEqual(out['adapted'], [dict(CLAMPED, page='encode')])
        self.assertEqual(out['diff']['before_header'], '10.1.2.3:8000 (recorder)')

    def test_show_by_page(self):
        r = result(0, device={'serial': 'S'}, settings={'encode': {'a': 1}, 'tcpip': {'b': 2}, 'recordplan': {}})
        self.assertEqual(orvcli.interpret_show(r), {'device': {'serial': 'S'}, 'settings': r.doc['settings']})
        self.assertEqual(orvcli.interpret_show(r, ['tcpip']), {'device': {'serial': 'S'}, 'settings': {'tcpip': {'b': 2}}})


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
                                   stderr=subprocess.DEVNULL).returncode == 0
    return python if ok else None


@unittest.skipUnless(ansible_python(), 'ansible-core is not installed')
class Modules(FakeCli):
    def setUp(self):
        super(Modules, self).setUp()
        root = os.path.join(self.dir, 'collections', 'ansible_collections', 'orvconfig')
        os.makedirs(root)
        os.symlink(COLLECTION, os.path.join(root, 'recorder'))

    def module(self, name, args, check_mode=False):
        args = dict(args, _ansible_check_mode=check_mode, _ansible_tmpdir=self.dir, _ansible_remote_tmp=self.dir,
                    _ansible_keep_remote_files=False)
        path = os.path.join(self.dir, 'args.json')
        with open(path, 'w') as f:
            json.dump({'ANSIBLE_MODULE_ARGS': args}, f)
        env = dict(os.environ, PYTHONPATH=os.path.join(self.dir, 'collections'))
        p = subprocess.run([ansible_python(), os.path.join(COLLECTION, 'plugins', 'modules', name + '.py'), path],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, universal_newlines=True)
        self.assertNotIn(PASSWORD, p.stdout + p.stderr)
        return json.loads(p.stdout)

    def test_settings_in_check_mode_is_a_dry_run(self):
        self.answer(1, json.dumps({'exit': 1, 'pages': [{'page': 'encode', 'outcome': 'would write', 'fields': [FIELD]}]}))
        out = self.module('settings', {'address': 'r1', 'password': PASSWORD, 'cli_path': self.cli,
                                       'settings': {'encode': {'channels': {'1': {'main': {'bitRate': 3072}}}}}}, True)
        self.assertTrue(out['changed'])
        self.assertNotIn('failed', out)
        self.assertEqual(out['invocation']['module_args']['password'], 'VALUE_SPECIFIED_IN_NO_LOG_PARAMETER')
        argv = self.calls()[0]['argv']
        self.assertEqual(argv[0], 'apply')
        self.assertIn('--dry-run', argv)
        self.assertEqual(self.calls()[0]['stdin'], PASSWORD + '\n')

    def test_backup_then_apply(self):
        self.answer(0, json.dumps({'exit': 0, 'pages': [{'page': 'encode', 'outcome': 'unchanged'}]}))
        backups = os.path.join(self.dir, 'backups', 'site')
        out = self.module('settings', {'address': 'r1', 'port': 8001, 'password': PASSWORD, 'cli_path': self.cli,
                                       'backup': True, 'backup_dir': backups, 'settings': {'encode': {}}})
        self.assertFalse(out['changed'])
        export, apply = self.calls()
        self.assertEqual(export['argv'][:2], ['export', '--out'])
        self.assertEqual(export['argv'][2], out['backup_path'])
        self.assertTrue(os.path.isdir(backups))
        self.assertRegex(os.path.basename(out['backup_path']), r'^r1_8001_\d{8}T\d{6}\.\d{3}\.json$')
        self.assertEqual(apply['argv'][0], 'apply')
        self.assertNotIn('--dry-run', apply['argv'])

    def test_refused_arguments(self):
        cases = [
            ({'backup': True}, 'backup is True but all of the following are missing: backup_dir'),
            ({'settings': {'version': {}}}, "settings: 'version' is not one of tcpip, encode, recordplan"),
            ({'only': ['storage']}, 'value of only must be one or more of'),
            ({'port': 70000}, 'port must be 0..65535, not 70000'),
            ({'cli_path': '/nonexistent/orvconfig-cli'}, 'orvconfig-cli is not on PATH; set cli_path'),
        ]
        for change, msg in cases:
            with self.subTest(msg=msg):
                args = dict({'address': 'r1', 'password': PASSWORD, 'cli_path': self.cli, 'settings': {'encode': {}}}, **change)
                out = self.module('settings', args)
                self.assertTrue(out['failed'])
                self.assertIn(msg, out['msg'])
        self.assertFalse(os.path.exists(self.log), 'nothing may run for refused arguments')

    def test_info(self):
        self.answer(0, json.dumps({'exit': 0, 'device': {'serial': 'S'}, 'settings': {'encode': {}, 'tcpip': {}}}))
        out = self.module('info', {'address': 'r1', 'password': PASSWORD, 'cli_path': self.cli, 'pages': ['tcpip']})
        self.assertEqual(out['settings'], {'tcpip': {}})
        self.assertEqual(out['device'], {'serial': 'S'})
        self.assertFalse(out['changed'])
        self.answer(6, json.dumps({'exit': 6, 'message': 'cannot connect'}))
        out = self.module('info', {'address': 'r1', 'password': PASSWORD, 'cli_path': self.cli})
        self.assertTrue(out['failed'])
        self.assertEqual(out['msg'], 'cannot connect')
        self.assertEqual(out['status'], 6)


if __name__ == '__main__':
    unittest.main()
