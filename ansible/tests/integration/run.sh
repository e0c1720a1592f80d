#!/usr/bin/env bash
# Copyright (c) 2026-2027 The orvconfig developers
# MIT License (see LICENSE or https://opensource.org/licenses/MIT)
# SPDX-License-Identifier: MIT
#
# Runs the collection's playbooks, installed as a user installs it, against six simulated
# recorders, a slow one and hosts that must fail, from an inventory that names them only by
# the standard variables (ansible_host, ansible_port, ansible_user and a vaulted
# ansible_password): gather, check mode, apply and apply again, values typed as users type
# them, a value the recorder adapts, a warning, backup and restore, force, a timeout, a wrong
# password, a refused write, an unreachable recorder, the example playbook and a play of the
# first release. Usage: run.sh BIN_DIR (where orvconfig-cli and orv-recorder-sim are).
# Exits 77 (skipped) when ansible-core is not installed (ORV_ANSIBLE=1 scripts/deps.sh installs it).
set -euo pipefail
bin=$(cd "${1:?usage: run.sh BIN_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
collection=$(cd "$here/../.." && pwd)
top=$(cd "$collection/.." && pwd)
for tool in ansible-playbook ansible-galaxy ansible-vault; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed; skipped"; exit 77; }
done
python=$(head -1 "$(command -v ansible-playbook)" | sed 's/^#! *//; s/ .*//')
[ -x "$python" ] || python=python3

work=$(mktemp -d "${TMPDIR:-/tmp}/orv-ansible.XXXXXX")
pids=()
stop() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  if [ "${ORV_KEEP:-0}" = 1 ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap stop EXIT

recorders=6
password="fleet-$RANDOM$RANDOM$RANDOM"
fleet="$top/bench/fleet/simfleet.py"
"$python" "$fleet" profile --sim "$bin/orv-recorder-sim" --password-stdin <<<"$password" \
  --base "$top/recorder-sim/profiles/local8.json" --out "$work/profile.json"
mkdir -p "$work/state"
"$bin/orv-recorder-sim" --profile "$work/profile.json" --listen 127.0.0.1:0 --recorders "$recorders" \
  --state "$work/state" >"$work/sim.log" 2>&1 &
pids+=($!)
# The slow one answers each request after 1.5 s: a login and a read take longer than 5 s.
"$bin/orv-recorder-sim" --profile "$work/profile.json" --listen 127.0.0.1:0 --delay 1500 >"$work/slow.log" 2>&1 &
pids+=($!)
read -r -a ports <<<"$("$python" "$fleet" ports --log "$work/sim.log" --timeout 60 --pid "${pids[0]}")" || true
[ "${#ports[@]}" = "$recorders" ] || { echo "FAIL the simulator serves ${#ports[@]} recorders"; cat "$work/sim.log"; exit 1; }
slow=$("$python" "$fleet" ports --log "$work/slow.log" --timeout 60 --pid "${pids[1]}")
gone=$("$python" "$fleet" free-port)

# Collection built and installed as a user would.
ansible-galaxy collection build --output-path "$work" "$collection" >/dev/null
ansible-galaxy collection install -p "$work/collections" "$work"/orvconfig-recorder-*.tar.gz >/dev/null 2>&1

# Inventory: the standard connection variables only, the password only in the vault; no
# ansible_connection, so Ansible's default (ssh) is what the plays would get without the
# collection's action plugins.
mkdir -p "$work/inventory/group_vars/all"
printf '%s\n' "vault-$RANDOM$RANDOM" >"$work/vault-pass"
chmod 600 "$work/vault-pass"
ansible-vault encrypt_string --vault-password-file "$work/vault-pass" --name ansible_password "$password" \
  >"$work/inventory/group_vars/all/vault.yml" 2>/dev/null
{
  echo "all:"
  echo "  vars:"
  echo "    ansible_host: 127.0.0.1"
  echo "  children:"
  echo "    recorders:"
  echo "      hosts:"
  for i in $(seq 1 "$recorders"); do
    printf '        rec%02d: {ansible_port: %s}\n' "$i" "${ports[$((i - 1))]}"
  done
  echo "    faulty:"
  echo "      hosts:"
  echo "        wrongpw: {ansible_port: ${ports[2]}, ansible_password: not-the-password}"
  echo "        viewer: {ansible_port: ${ports[3]}, ansible_user: watcher}"
  echo "        gone: {ansible_port: $gone}"
  echo "    slow:"
  echo "      hosts:"
  echo "        slow01: {ansible_port: $slow}"
} >"$work/inventory/hosts.yml"

export ANSIBLE_COLLECTIONS_PATH="$work/collections" ANSIBLE_LOCAL_TEMP="$work/tmp" ANSIBLE_REMOTE_TEMP="$work/tmp" \
  ANSIBLE_HOME="$work/home" ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_NOCOLOR=1 ANSIBLE_FORKS=10 \
  ANSIBLE_CALLBACK_PLUGINS="$here/callback_plugins" ANSIBLE_CALLBACKS_ENABLED=record \
  ANSIBLE_DEPRECATION_WARNINGS=0 ANSIBLE_CONFIG="$work/ansible.cfg" PATH="$bin:$PATH"
: >"$work/ansible.cfg"
# The documentation renders, with every option the modules take.
for module in info settings; do
  ansible-doc "orvconfig.recorder.$module" >"$work/doc-$module.txt" 2>&1 ||
    { echo "FAIL ansible-doc orvconfig.recorder.$module"; cat "$work/doc-$module.txt"; exit 1; }
  for option in address port user password cli_path timeout; do
    grep -q "^[-=] $option\$" "$work/doc-$module.txt" || { echo "FAIL ansible-doc $module: no option $option"; exit 1; }
  done
done
for option in allow_adapted src backup_options; do
  grep -q "^- $option\$" "$work/doc-settings.txt" || { echo "FAIL ansible-doc settings: no $option"; exit 1; }
done
echo "ok   ansible-doc renders both modules"
step=0
# play NAME PLAYBOOK EXPECTED_RC CHECKS... [-- ANSIBLE-PLAYBOOK ARGS]
play() {
  local name=$1 book=$2 want=$3; shift 3
  local checks=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do checks+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  step=$((step + 1))
  local out="$work/step$step.json" rc=0
  ORV_RECORD="$out" ansible-playbook -i "$work/inventory/hosts.yml" --vault-password-file "$work/vault-pass" "$here/$book" "$@" \
    >"$work/step$step.log" 2>&1 || rc=$?
  if [ "$rc" != "$want" ]; then
    echo "FAIL $name: ansible-playbook exit $rc, expected $want"; cat "$work/step$step.log"; exit 1
  fi
  ORV_CHECK_SECRET="$password" "$python" "$here/check.py" "$out" --inventory "$work/inventory/hosts.yml" "${checks[@]}" ||
    { echo "FAIL $name"; cat "$work/step$step.log"; exit 1; }
  if grep -q -- "$password" "$work/step$step.log"; then echo "FAIL $name: the password shows in the output"; exit 1; fi
  echo "ok   $name"
}
rate=encode.channels.1.main.bitRate

play "gather: facts and settings of every recorder, one page alone" gather.yml 0 \
  --hosts recorders --ok recorders --changed none --no-warnings
play "check mode: changes reported, diff shown" enforce.yml 0 \
  --hosts recorders --changed recorders --diff-before "$rate: 2048" --diff-after "$rate: 3072" --no-warnings \
  -- --check --diff -e bitrate=3072
play "check mode: nothing written" expect.yml 0 --hosts recorders --ok recorders -- -e bitrate=2048
play "apply: changed" enforce.yml 0 --hosts recorders --changed recorders -- -e bitrate=3072
play "apply: stored" expect.yml 0 --hosts recorders --ok recorders -- -e bitrate=3072
play "apply again: not changed" enforce.yml 0 --hosts recorders --changed none -- -e bitrate=3072
play "values typed as users type them, a wrong one refused by name" types.yml 0 --hosts recorders --ok recorders --changed none

# A bit rate the recorder lowers (6144 stored as 4096).
play "adapted value: changed, accepted with allow_adapted" enforce.yml 0 \
  --hosts recorders --changed recorders --adapted recorders --diff-after "$rate: 4096  (sent 6144)" \
  -- -e bitrate=6144 -e allow_adapted=true --diff
play "adapted value again with allow_adapted: in sync, not changed" enforce.yml 0 \
  --hosts recorders --ok recorders --changed none --adapted recorders -- -e bitrate=6144 -e allow_adapted=true --diff
play "adapted value in check mode: what it cannot know is said" enforce.yml 0 \
  --hosts recorders --changed recorders --warning "check mode cannot know what the recorder will store for $rate" \
  -- -e bitrate=6144 -e allow_adapted=true --check
play "adapted value without allow_adapted fails" enforce.yml 2 \
  --hosts recorders --failed recorders --changed none --msg "$rate: sent 6144, stored 4096" -- -e bitrate=6144
play "back to the profile's rate" enforce.yml 0 --hosts recorders --changed recorders -- -e bitrate=2048

play "warning of the program in the task" warn.yml 0 --hosts recorders --ok recorders \
  --warning "settings.recordplan.channels.2.tue[0]: channel 2 tue period 1 ends before it starts (22:00:00-06:00:00)" \
  -- --check
# Ansible wraps the lines of a warning to the screen's width.
tr '\n' ' ' <"$work/step$step.log" | grep -q '\[WARNING\]: settings.recordplan.channels.2.tue\[0\]: channel 2 tue period 1 ends before it starts' ||
  { echo "FAIL the warning is not shown"; cat "$work/step$step.log"; exit 1; }

play "backup, change, restore through src: the old settings" restore.yml 0 --hosts recorders --ok recorders \
  -- -e backup_dir="$work/backup"
# Each backup is the recorder's full document as it stands, now that it is restored: the cli
# finds no difference.
count=0
for f in "$work"/backup/*.json; do
  port=$(basename "$f" | cut -d_ -f2)
  ORV_PASSWORD="$password" "$bin/orvconfig-cli" diff "$f" --port "$port" >"$work/diff.out" 2>&1 ||
    { echo "FAIL backup $f differs from its recorder:"; cat "$work/diff.out"; exit 1; }
  count=$((count + 1))
done
[ "$count" = "$recorders" ] || { echo "FAIL backup: $count files for $recorders recorders"; exit 1; }
echo "ok   restored: $count recorders equal to their backups"

play "a document for another model: refused, written with force" force.yml 0 --hosts recorders --ok recorders \
  --warning "force: the file is for model KV_HVR_7608, the recorder is KV_DVR_7216; written all the same" \
  -- -e backup_dir="$work/force"

play "timeout: 5 against a slow recorder fails by 6 s" slow.yml 2 --hosts slow --failed slow --seconds 6 \
  --msg "the task's timeout of 5 s ran out during " -- -e backup_dir="$work/slow"

play "wrong password, refused write, unreachable: those hosts fail" enforce.yml 2 \
  --hosts recorders,faulty --ok recorders --failed faulty \
  --msg wrongpw='login refused: wrong password' --msg gone="cannot connect to 127.0.0.1 port $gone: Connection refused" \
  --msg viewer='not written: writing' --msg viewer='refused by the recorder' \
  -- -e bitrate=2048 -e target=recorders:faulty
play "the example playbook in check mode" ../../examples/playbook.yml 0 --hosts recorders --ok recorders \
  -- --check -e orv_backup_dir="$work/example-backup"
play "the example restore in check mode, from the example's backups" ../../examples/restore.yml 0 --hosts recorders \
  --ok recorders --changed none -- --check -e orv_backup_dir="$work/example-backup"
play "a play of the first release (connection local, module_defaults)" legacy.yml 0 --hosts recorders --ok recorders

# With -vvvv the password shows nowhere, and no module file is put anywhere: the module's
# arguments, the password among them, reach it on its standard input.
play "the password is nowhere, with -vvvv" gather.yml 0 --hosts recorders --ok recorders -- -vvvv
grep -q 'ESTABLISH LOCAL CONNECTION' "$work/step$step.log" || { echo "FAIL -vvvv shows no connection"; exit 1; }
if grep -q 'PUT .*AnsiballZ' "$work/step$step.log"; then echo "FAIL a module file was put on disk"; exit 1; fi
echo "ok   the modules' arguments went through no file"
