# -*- coding: utf-8 -*-
# Runs orvconfig-cli for the modules of orvconfig.recorder and reads its results.
# Nothing here imports Ansible, so the argument and result handling can be tested with the
# standard library alone.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os
import shutil
import subprocess

EXIT_OK = 0
EXIT_DIFFERS = 1
EXIT_BAD_INPUT = 2
EXIT_ADAPTED = 3
EXIT_MISMATCH = 4
EXIT_REFUSED = 5
EXIT_UNREACHABLE = 6
EXIT_FAILED = 7

PAGES = ('version', 'tcpip', 'encode', 'recordplan', 'storage')
WRITABLE_PAGES = ('tcpip', 'encode', 'recordplan')

# Page outcomes of an apply after which the recorder may hold something new.
WRITTEN_OUTCOMES = ('written', 'adapted', 'partly written', 'unknown', 'written, not read back')

COMMON_ARGUMENT_SPEC = dict(
    address=dict(type='str', required=True),
    port=dict(type='int', default=8000),
    user=dict(type='str', default='admin'),
    password=dict(type='str', required=True, no_log=True),
    cli_path=dict(type='path'),
    timeout=dict(type='int', default=120),
)

# The one place that says how the password reaches the program: one line on its standard
# input. Its one-recorder worker mode reads it there and answers with one JSON line.
PASSWORD_ON_STDIN = ['--worker']


class CliResult(object):
    def __init__(self, rc, doc, stderr):
        self.rc = rc
        self.doc = doc if isinstance(doc, dict) else {}
        self.stderr = stderr

    def message(self):
        """The program's own words for what happened."""
        text = self.doc.get('message')
        if text:
            return text
        # A failed write names its page and the recorder's answer there.
        pages = self.doc.get('pages') if isinstance(self.doc.get('pages'), list) else []
        failed = ['%s %s: %s' % (p.get('page'), p.get('outcome'), p['message']) for p in pages if p.get('message')]
        if failed:
            return '; '.join(failed)
        lines = [l for l in (self.stderr or '').splitlines() if l.strip()]
        if lines:
            return lines[-1].replace('orvconfig-cli: ', '', 1)
        return 'orvconfig-cli ended with status %d' % self.rc


def find_cli(cli_path, path=None):
    """cli_path if given, else orvconfig-cli on PATH; None when there is none."""
    if cli_path:
        return cli_path if os.access(cli_path, os.X_OK) and os.path.isfile(cli_path) else None
    return shutil.which('orvconfig-cli', path=path)


def target_args(params):
    return ['--address', params['address'], '--port', str(params['port']), '--user', params['user']]


def check_params(params):
    """A complaint about the connection arguments, or None."""
    if not params.get('address'):
        return 'address must not be empty'
    if not 0 <= params['port'] <= 65535:
        return 'port must be 0..65535, not %d' % params['port']
    if not params.get('user'):
        return 'user must not be empty'
    if not params.get('password'):
        return 'password must not be empty'
    if '\n' in params['password'] or '\r' in params['password']:
        return 'password must be one line'
    if not 1 <= params['timeout'] <= 3600:
        return 'timeout must be 1..3600 seconds, not %d' % params['timeout']
    return None


def parse_output(stdout):
    """The last JSON object the program printed, or None."""
    text = (stdout or '').strip()
    if not text:
        return None
    for candidate in (text, text.splitlines()[-1]):
        try:
            doc = json.loads(candidate)
        except ValueError:
            continue
        if isinstance(doc, dict):
            doc.pop('summary', None)
            return doc
    return None


def run_cli(cli, command_args, params):
    """Runs one command against the recorder of params; the password goes on standard input."""
    env = dict(os.environ)
    env.pop('ORV_PASSWORD', None)
    argv = [cli] + list(command_args) + target_args(params) + PASSWORD_ON_STDIN
    try:
        proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=env, close_fds=True)
    except OSError as e:
        return CliResult(EXIT_FAILED, {'message': '%s: cannot start: %s' % (cli, e)}, '')
    try:
        out, err = proc.communicate((params['password'] + '\n').encode('utf-8'), timeout=params['timeout'])
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        return CliResult(EXIT_UNREACHABLE, {'message': 'no result within %d s' % params['timeout']}, '')
    stdout = out.decode('utf-8', 'replace')
    stderr = err.decode('utf-8', 'replace')
    doc = parse_output(stdout)
    if proc.returncode < 0:
        return CliResult(EXIT_FAILED, {'message': 'orvconfig-cli died of signal %d' % -proc.returncode}, stderr)
    return CliResult(proc.returncode, doc if doc is not None else {}, stderr)


def settings_document(settings):
    """The settings document to hand to apply, or raises ValueError naming what is wrong."""
    if not isinstance(settings, dict) or not settings:
        raise ValueError('settings must be a mapping of pages (%s)' % ', '.join(WRITABLE_PAGES))
    for page, fields in settings.items():
        if page not in WRITABLE_PAGES:
            raise ValueError("settings: '%s' is not one of %s" % (page, ', '.join(WRITABLE_PAGES)))
        if not isinstance(fields, dict):
            raise ValueError('settings.%s must be a mapping' % page)
    return {'format': 'orvconfig-settings', 'formatVersion': 1, 'settings': settings}


def apply_args(document_path, only=None, force=False, check_mode=False):
    args = ['apply', document_path]
    if only:
        bad = [p for p in only if p not in WRITABLE_PAGES]
        if bad:
            raise ValueError("only: '%s' is not one of %s" % (bad[0], ', '.join(WRITABLE_PAGES)))
        args += ['--only', ','.join(only)]
    if check_mode:
        args.append('--dry-run')
    if force:
        args.append('--force')
    return args


def _text(value):
    return json.dumps(value, sort_keys=True, ensure_ascii=False)


def _diff(pages):
    """Before and after of each field an apply sent, as the recorder holds them."""
    before = []
    after = []
    for page in pages:
        stored = dict((a['field'], a.get('stored')) for a in page.get('adapted', []))
        for f in page.get('fields', []):
            before.append('%s: %s\n' % (f['field'], _text(f.get('was'))))
            value = stored[f['field']] if f['field'] in stored else f.get('sent')
            after.append('%s: %s%s\n' % (f['field'], _text(value), '  (sent %s)' % _text(f.get('sent'))
                                          if f['field'] in stored else ''))
    return ''.join(before), ''.join(after)


def interpret_apply(result, check_mode, allow_adapted, recorder):
    """The task result of an apply: changed, failed, msg, diff and what the recorder stored."""
    doc = result.doc
    pages = doc.get('pages', []) if isinstance(doc.get('pages'), list) else []
    adapted = [dict(a, page=p.get('page')) for p in pages for a in p.get('adapted', [])]
    written = [p.get('page') for p in pages if p.get('outcome') in WRITTEN_OUTCOMES]
    would = [p.get('page') for p in pages if p.get('outcome') == 'would write']
    before, after = _diff(pages)
    out = {
        'changed': bool(would) if check_mode else bool(written),
        'failed': False,
        'pages': pages,
        'adapted': adapted,
        'written': [] if check_mode else written,
        'status': result.rc,
        'diff': {'before': before, 'after': after,
                 'before_header': '%s (recorder)' % recorder, 'after_header': '%s (settings)' % recorder},
    }
    rc = result.rc
    if rc == EXIT_OK or (rc == EXIT_DIFFERS and check_mode):
        out['msg'] = ('would write %s' % ', '.join(would) if would else 'nothing to change') if check_mode else \
            ('written: %s' % ', '.join(written) if written else 'nothing to change')
    elif rc == EXIT_ADAPTED:
        fields = '; '.join('%s: sent %s, stored %s' % (a['field'], _text(a.get('sent')), _text(a.get('stored')))
                           for a in adapted)
        out['msg'] = 'the recorder stored %d field(s) otherwise: %s' % (len(adapted), fields)
        if not allow_adapted:
            out['failed'] = True
            out['msg'] += ' (allow_adapted: true accepts this)'
    else:
        out['failed'] = True
        out['msg'] = result.message()
    return out


def interpret_show(result, pages=None):
    """device and settings of a show, the settings limited to pages when given."""
    doc = result.doc
    settings = doc.get('settings', {}) if isinstance(doc.get('settings'), dict) else {}
    if pages:
        settings = dict((k, v) for k, v in settings.items() if k in pages)
    return {'device': doc.get('device', {}), 'settings': settings}


def export_name(address, port, stamp):
    """A backup's file name: the recorder and the time, nothing a path could be made of."""
    safe = ''.join(c if c.isalnum() or c in '.-' else '_' for c in address)
    return '%s_%d_%s.json' % (safe, port, stamp)
