# -*- coding: utf-8 -*-
# Copyright (c) 2026-2027 The orvconfig developers
# MIT License (see LICENSE or https://opensource.org/licenses/MIT)
# SPDX-License-Identifier: MIT

# Runs orvconfig-cli for the modules of orvconfig.recorder and reads its results.
# Nothing here imports Ansible, so the argument and result handling can be tested with the
# standard library alone.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import copy
import json
import os
import shutil
import socket
import subprocess
import time

from ansible_collections.orvconfig.recorder.plugins.module_utils import fields

EXIT_OK = 0
EXIT_DIFFERS = 1
EXIT_BAD_INPUT = 2
EXIT_ADAPTED = 3
EXIT_MISMATCH = 4
EXIT_REFUSED = 5
EXIT_UNREACHABLE = 6
EXIT_FAILED = 7

PAGES = fields.PAGES
WRITABLE_PAGES = fields.WRITABLE_PAGES

# Page outcomes of an apply after which the recorder holds what it was sent, or otherwise.
STORED_OUTCOMES = ('written', 'adapted')
# Page outcomes after which the recorder may hold something new that was not read back.
UNKNOWN_OUTCOMES = ('partly written', 'unknown', 'written, not read back')

# address, user and password come from the host's ansible_host, ansible_user and
# ansible_password when the task leaves them out (the action plugins fill them in).
COMMON_ARGUMENT_SPEC = dict(
    address=dict(type='str'),
    port=dict(type='int', default=8000),
    user=dict(type='str', default='admin'),
    password=dict(type='str', no_log=True),
    cli_path=dict(type='path'),
    timeout=dict(type='int', default=120),
)

# The one place that says how the password reaches the program: one line on its standard
# input. Its one-recorder worker mode reads it there and answers with one JSON line.
PASSWORD_ON_STDIN = ['--worker']
WARNING_PREFIX = 'orvconfig-cli: warning: '


# When the task began for its host, in seconds since the epoch: set by the action plugins in
# the module's environment, so that the timeout counts Ansible's own start of the module too.
TASK_STARTED = 'ORV_TASK_STARTED'


def task_age():
    """Seconds since the task began for this host; without the action plugins' word, since
    this process started."""
    try:
        age = time.time() - float(os.environ.get(TASK_STARTED, ''))
    except ValueError:
        return process_age()
    return age if 0 <= age <= 3600 else process_age()


def process_age():
    """Seconds since this process started (Ansible's start of the module), 0 when unknown."""
    try:
        with open('/proc/self/stat') as f:
            started = int(f.read().rsplit(')', 1)[1].split()[19]) / os.sysconf('SC_CLK_TCK')
        with open('/proc/uptime') as f:
            now = float(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return 0.0
    return max(0.0, now - started)


class Deadline(object):
    """The end of the task's timeout, counted from the start of the task."""

    def __init__(self, seconds, spent=None):
        self.seconds = seconds
        self.end = time.monotonic() + seconds - (task_age() if spent is None else spent)

    def left(self):
        return self.end - time.monotonic()


class CliResult(object):
    def __init__(self, rc, doc, stderr, timed_out=False):
        self.rc = rc
        self.doc = doc if isinstance(doc, dict) else {}
        self.stderr = stderr
        self.timed_out = timed_out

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
        lines = [line for line in (self.stderr or '').splitlines() if line.strip()]
        if lines:
            return lines[-1].replace('orvconfig-cli: ', '', 1)
        return 'orvconfig-cli ended with status %d' % self.rc

    def warnings(self):
        """The program's warnings: those of its result, then any it said on standard error."""
        found = self.doc.get('warnings')
        out = [w for w in found if isinstance(w, str)] if isinstance(found, list) else []
        for line in (self.stderr or '').splitlines():
            said = line[len(WARNING_PREFIX):] if line.startswith(WARNING_PREFIX) else None
            if said and said not in out:
                out.append(said)
        return out


def find_cli(cli_path, path=None):
    """(the program, None), or (None, why there is none)."""
    if cli_path:
        if not os.path.exists(cli_path):
            return None, 'cli_path %s: no such file; it must name an executable orvconfig-cli' % cli_path
        if not os.path.isfile(cli_path) or not os.access(cli_path, os.X_OK):
            return None, 'cli_path %s is not an executable orvconfig-cli' % cli_path
        return cli_path, None
    found = shutil.which('orvconfig-cli', path=path)
    if not found:
        return None, 'orvconfig-cli is not on PATH; install it or set cli_path'
    return found, None


def target_args(params):
    return ['--address', params['address'], '--port', str(params['port']), '--user', params['user']]


def check_params(params):
    """A complaint about the connection arguments, or None. Never quotes the password."""
    for name in sorted(params):
        if isinstance(params[name], str) and '\0' in params[name]:
            return '%s holds a NUL byte, which no %s can' % (name, name.replace('_', ' '))
    if not params.get('address'):
        return 'address is missing: give address, or ansible_host in the inventory'
    if not 0 <= params['port'] <= 65535:
        return 'port must be 0..65535, not %d' % params['port']
    if not params.get('user'):
        return 'user must not be empty'
    if not params.get('password'):
        return 'password is missing: give password, or a vaulted ansible_password in the inventory'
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


def run_cli(cli, command_args, params, deadline):
    """Runs one command against the recorder of params within what is left of the task's
    time; the password goes on standard input."""
    left = deadline.left()
    ran_out = CliResult(EXIT_UNREACHABLE, {'message': "the task's timeout of %d s ran out during %s"
                                           % (deadline.seconds, command_args[0])}, '', timed_out=True)
    if left <= 0:
        return ran_out
    env = dict(os.environ)
    env.pop('ORV_PASSWORD', None)
    env.pop(TASK_STARTED, None)
    argv = [cli] + list(command_args) + target_args(params) + PASSWORD_ON_STDIN
    try:
        proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=env, close_fds=True)
    except (OSError, ValueError) as e:
        return CliResult(EXIT_FAILED, {'message': '%s: cannot start: %s' % (cli, e)}, '')
    try:
        out, err = proc.communicate((params['password'] + '\n').encode('utf-8'), timeout=left)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        return ran_out
    stdout = out.decode('utf-8', 'replace')
    stderr = err.decode('utf-8', 'replace')
    doc = parse_output(stdout)
    if proc.returncode < 0:
        return CliResult(EXIT_FAILED, {'message': '%s died of signal %d' % (cli, -proc.returncode)}, stderr)
    if doc is None and 'orvconfig-cli: ' not in stderr:
        # Not the program's answer, nor its complaint about its arguments.
        return CliResult(EXIT_FAILED, {'message': '%s did not answer as orvconfig-cli does (exit %d); is it orvconfig-cli?'
                                       % (cli, proc.returncode)}, stderr)
    return CliResult(proc.returncode, doc if doc is not None else {}, stderr)


def connect_reason(address, port, seconds):
    """Why a connection to the recorder fails, in the system's words."""
    try:
        probe = socket.create_connection((address, port), timeout=max(0.1, min(3.0, seconds)))
    except socket.gaierror as e:
        return 'the name cannot be resolved (%s)' % (e.strerror or e)
    except socket.timeout:
        return 'no answer to the connection within %d s' % max(1, min(3, int(seconds)))
    except OSError as e:
        return e.strerror or str(e)
    probe.close()
    return 'it accepts connections now: the recorder may have been starting'


def failure_message(result, params, deadline):
    """The message of a failed command, naming the recorder when it could not be reached."""
    text = result.message()
    if result.rc != EXIT_UNREACHABLE or result.timed_out:
        return text
    if text == 'cannot connect':
        return 'cannot connect to %s port %d: %s' % (params['address'], params['port'],
                                                     connect_reason(params['address'], params['port'], deadline.left()))
    return '%s port %d: %s' % (params['address'], params['port'], text)


def settings_document(settings):
    """The settings document to hand to apply, with every value of a known field converted
    to its type; raises ValueError naming what is wrong."""
    if not isinstance(settings, dict) or not settings:
        raise ValueError('settings must be a mapping of pages (%s)' % ', '.join(WRITABLE_PAGES))
    for page, value in settings.items():
        if page not in WRITABLE_PAGES:
            raise ValueError("settings: '%s' is not one of %s" % (page, ', '.join(WRITABLE_PAGES)))
        if not isinstance(value, dict):
            raise ValueError('settings.%s must be a mapping' % page)
    return {'format': 'orvconfig-settings', 'formatVersion': 1,
            'settings': fields.convert(settings, fields.SCHEMA, 'settings')}


def document_pages(document, only=None):
    """The writable pages a document holds settings or a raw record for, limited to only."""
    held = set()
    for section in ('settings', 'raw'):
        if isinstance(document.get(section), dict):
            held.update(document[section])
    return [p for p in WRITABLE_PAGES if p in held and (not only or p in only)]


def read_document(path):
    """A document file as JSON, or None when it cannot be read (the program says why)."""
    try:
        with open(path, 'rb') as f:
            doc = json.loads(f.read().decode('utf-8'))
    except (OSError, ValueError):
        return None
    return doc if isinstance(doc, dict) else None


def show_args(pages=None):
    """show for these pages only (the version page comes with every read), or all."""
    if not pages:
        return ['show']
    return ['show', '--page', ','.join(['version'] + [p for p in PAGES if p in pages and p != 'version'])]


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


def name_document(message, path, option):
    """message about the document at path told in terms of the task: the option's name
    instead of a temporary file's (settings), or beside the user's file (src)."""
    if not message.startswith(path + ': '):
        return message
    rest = message[len(path) + 2:]
    if option == 'settings':
        return rest if rest.startswith('settings') else 'settings: ' + rest
    return '%s %s: %s' % (option, path, rest)


def _text(value):
    return json.dumps(value, sort_keys=True, ensure_ascii=False)


def get_field(tree, field):
    node = tree
    for key in field.split('.'):
        if not isinstance(node, dict) or key not in node:
            return None
        node = node[key]
    return node


def set_field(tree, field, value):
    keys = field.split('.')
    node = tree
    for key in keys[:-1]:
        if not isinstance(node.get(key), dict):
            node[key] = {}
        node = node[key]
    node[keys[-1]] = value


def _changes(pages, before, check_mode):
    """The fields whose value the task changes (or would), as (field, before, after, sent),
    the pages changed in undecoded bytes only, the pages whose outcome is unknown, and the
    settings after the task."""
    after = copy.deepcopy(before)
    changed = []
    raw_only = []
    unknown = []
    for page in pages:
        outcome = page.get('outcome')
        sent = dict((f['field'], f) for f in page.get('fields', []) if 'field' in f)
        stored = dict((a['field'], a.get('stored')) for a in page.get('adapted', []) if 'field' in a)
        if outcome in UNKNOWN_OUTCOMES:
            unknown.append(page.get('page'))
            after.pop(page.get('page'), None)
            continue
        if outcome not in STORED_OUTCOMES and not (check_mode and outcome == 'would write'):
            continue
        if not sent and not stored:
            raw_only.append(page.get('page'))
        for field in sorted(set(sent) | set(stored)):
            was = sent[field].get('was') if field in sent else get_field(before, field)
            value = stored[field] if field in stored else sent[field].get('sent')
            set_field(after, field, value)
            if value != was:
                changed.append((field, was, value, sent[field].get('sent') if field in sent else was))
    return changed, raw_only, unknown, after


def _diff(changed, recorder):
    before = ''.join('%s: %s\n' % (f, _text(was)) for f, was, _now, _sent in changed)
    after = ''.join('%s: %s%s\n' % (f, _text(now), '  (sent %s)' % _text(sent) if sent != now else '')
                    for f, _was, now, sent in changed)
    return {'before': before, 'after': after,
            'before_header': '%s (recorder before)' % recorder, 'after_header': '%s (recorder after)' % recorder}


def interpret_apply(result, before, check_mode, allow_adapted, recorder, name_warning=None):
    """The task result of an apply: changed (the recorder's settings after the task differ
    from before it), failed, msg, warnings, before, after and the diff of what changed."""
    doc = result.doc
    pages = [p for p in doc.get('pages', []) if isinstance(p, dict)] if isinstance(doc.get('pages'), list) else []
    adapted = [dict(a, page=p.get('page')) for p in pages for a in p.get('adapted', [])]
    written = [p.get('page') for p in pages if p.get('outcome') in STORED_OUTCOMES + UNKNOWN_OUTCOMES]
    would = [p.get('page') for p in pages if p.get('outcome') == 'would write']
    changed, raw_only, unknown, after = _changes(pages, before, check_mode)
    warnings = [name_warning(w) if name_warning else w for w in result.warnings()]
    if doc.get('forced'):
        warnings.append('force: %s; written all the same' % doc['forced'])
    if check_mode and would and allow_adapted:
        what = ', '.join(f[0] for f in changed) or 'the undecoded bytes of %s' % ', '.join(raw_only)
        warnings.append('check mode cannot know what the recorder will store for %s: a value it adapts '
                        'counts as in sync only once written (allow_adapted)' % what)
    out = {
        'changed': bool(would) if check_mode else bool(changed or raw_only or unknown),
        'failed': False,
        'pages': pages,
        'adapted': adapted,
        'written': [] if check_mode else written,
        'status': result.rc,
        'before': before,
        'after': after,
        'diff': _diff(changed, recorder),
        'warnings': warnings,
    }
    rc = result.rc
    if rc == EXIT_OK or (rc == EXIT_DIFFERS and check_mode) or (rc == EXIT_ADAPTED and allow_adapted):
        if check_mode:
            out['msg'] = 'would write %s' % ', '.join(would) if would else 'nothing to change'
        elif out['changed']:
            out['msg'] = 'written: %s' % ', '.join(written)
        elif written:
            out['msg'] = 'written: %s; the recorder holds what it held before' % ', '.join(written)
        else:
            out['msg'] = 'nothing to change'
        if adapted:
            out['msg'] += '; the recorder stored %d field(s) otherwise: %s' % (len(adapted), _adapted_text(adapted))
    elif rc == EXIT_ADAPTED:
        out['failed'] = True
        out['msg'] = 'the recorder stored %d field(s) otherwise: %s (allow_adapted: true accepts this)' \
            % (len(adapted), _adapted_text(adapted))
    else:
        out['failed'] = True
        out['msg'] = result.message()
    return out


def _adapted_text(adapted):
    return '; '.join('%s: sent %s, stored %s' % (a.get('field'), _text(a.get('sent')), _text(a.get('stored')))
                     for a in adapted)


def interpret_show(result):
    """device and settings of a show."""
    doc = result.doc
    settings = doc.get('settings', {}) if isinstance(doc.get('settings'), dict) else {}
    device = doc.get('device', {}) if isinstance(doc.get('device'), dict) else {}
    return {'device': device, 'settings': settings}


def export_name(address, port, stamp):
    """A backup's file name: the recorder and the time, nothing a path could be made of."""
    safe = ''.join(c if c.isalnum() or c in '.-' else '_' for c in address)
    return '%s_%d_%s.json' % (safe, port, stamp)


def backup_path(params, stamp):
    """Where backup writes: (path, None), or (None, why not)."""
    options = params.get('backup_options') or {}
    directory = options.get('dir_path') or params.get('backup_dir')
    if not directory:
        return None, 'backup needs a directory: backup_options.dir_path or backup_dir'
    name = options.get('filename')
    if name is not None and (not name or '/' in name or name in ('.', '..')):
        return None, 'backup_options.filename must be a file name, without a directory'
    return os.path.join(directory, name or export_name(params['address'], params['port'], stamp)), None
