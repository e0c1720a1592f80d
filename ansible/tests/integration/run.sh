#!/usr/bin/env bash
# Runs the collection's playbooks against ten simulated recorders: gather, check mode, apply,
# apply again, a clamped value, a wrong password, a refused write, an unreachable recorder and
# a backup. Usage: run.sh BIN_DIR (where orvconfig-cli and orv-recorder-sim are).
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
  rm -rf "$work"
}
trap stop EXIT

recorders=10
password="fleet-$RANDOM$RANDOM$RANDOM"
fleet="$top/bench/fleet/simfleet.py"
"$python" "$fleet" profile --sim "$bin/orv-recorder-sim" --password-stdin <<<"$password" \
  --base "$top/recorder-sim/profiles/local8.json" --out "$work/profile.json"
mkdir -p "$work/state"
"$bin/orv-recorder-sim" --profile "$work/profile.json" --listen 127.0.0.1:0 --recorders "$recorders" \
  --state "$work/state" >"$work/sim.log" 2>&1 &
pids+=($!)
read -r -a ports <<<"$("$python" "$fleet" ports --log "$work/sim.log" --timeout 60 --pid "${pids[0]}")" || true
[ "${#ports[@]}" = "$recorders" ] || { echo "FAIL the simulator serves ${#ports[@]} recorders"; cat "$work/sim.log"; exit 1; }
gone=$("$python" "$fleet" free-port)

# Collection built and installed as a user would.
ansible-galaxy collection build --output-path "$work" "$collection" >/dev/null
ansible-galaxy collection install -p "$work/collections" "$work"/orvconfig-recorder-*.tar.gz >/dev/null 2>&1

# Inventory: the fleet, plus hosts that must fail (a wrong password, a viewer account that may
# not write, an address nothing listens on); the password only in the vault.
mkdir -p "$work/inventory/group_vars/all"
printf '%s\n' "vault-$RANDOM$RANDOM" >"$work/vault-pass"
chmod 600 "$work/vault-pass"
ansible-vault encrypt_string --vault-password-file "$work/vault-pass" --name orv_password "$password" \
  >"$work/inventory/group_vars/all/vault.yml" 2>/dev/null
{
  echo "all:"
  echo "  vars:"
  echo "    orv_address: 127.0.0.1"
  echo "    ansible_connection: local"
  echo "    ansible_python_interpreter: \"{{ ansible_playbook_python }}\""
  echo "  children:"
  echo "    recorders:"
  echo "      hosts:"
  for i in $(seq 1 "$recorders"); do
    printf '        rec%02d: {orv_port: %s}\n' "$i" "${ports[$((i - 1))]}"
  done
  echo "    faulty:"
  echo "      hosts:"
  echo "        wrongpw: {orv_port: ${ports[2]}, orv_password: not-the-password}"
  echo "        viewer: {orv_port: ${ports[3]}, orv_user: watcher}"
  echo "        gone: {orv_port: $gone}"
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
grep -q '^- allow_adapted$' "$work/doc-settings.txt" || { echo "FAIL ansible-doc settings: no allow_adapted"; exit 1; }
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
  ORV_CHECK_SECRET="$password" "$python" "$here/check.py" "$out" --inventory "$work/inventory/hosts.yml" "${checks[@]}" || { echo "FAIL $name"; cat "$work/step$step.log"; exit 1; }
  echo "ok   $name"
}

play "gather: facts and settings of every recorder" gather.yml 0 \
  --hosts recorders --ok recorders --changed none
play "check mode: changes reported, diff shown" enforce.yml 0 \
  --hosts recorders --changed recorders --diff-before 'encode.channels.1.main.bitRate: 2048' --diff-after 'encode.channels.1.main.bitRate: 3072' \
  -- --check --diff -e bitrate=3072
play "check mode: nothing written" expect.yml 0 --hosts recorders --ok recorders -- -e bitrate=2048
play "apply: changed" enforce.yml 0 --hosts recorders --changed recorders -- -e bitrate=3072
play "apply: stored" expect.yml 0 --hosts recorders --ok recorders -- -e bitrate=3072
play "apply again: not changed" enforce.yml 0 --hosts recorders --changed none -- -e bitrate=3072
play "clamped value fails" enforce.yml 2 \
  --hosts recorders --failed recorders --msg 'encode.channels.1.main.bitRate: sent 6144, stored 4096' -- -e bitrate=6144
play "clamped value passes with allow_adapted" enforce.yml 0 \
  --hosts recorders --ok recorders --adapted recorders -- -e bitrate=6144 -e allow_adapted=true
play "wrong password, refused write, unreachable: those hosts fail" enforce.yml 2 \
  --hosts recorders,faulty --ok recorders --failed faulty \
  --msg wrongpw='login refused: wrong password' --msg gone='cannot connect' --msg viewer='not written: writing' --msg viewer='refused by the recorder' \
  -- -e bitrate=2048 -e target=recorders:faulty
play "backup before the change" backup.yml 0 --hosts recorders --ok recorders -- -e backup_dir="$work/backup"
play "the example playbook in check mode" ../../examples/playbook.yml 0 --hosts recorders --ok recorders -- --check -e orv_backup_dir="$work/example-backup"

# Each backup is the recorder's full document as it stands: the cli finds no difference.
count=0
for f in "$work"/backup/*.json; do
  port=$(basename "$f" | cut -d_ -f2)
  ORV_PASSWORD="$password" "$bin/orvconfig-cli" diff "$f" --port "$port" >"$work/diff.out" 2>&1 ||
    { echo "FAIL backup $f differs from its recorder:"; cat "$work/diff.out"; exit 1; }
  count=$((count + 1))
done
[ "$count" = "$recorders" ] || { echo "FAIL backup: $count files for $recorders recorders"; exit 1; }
echo "ok   backup: $count documents equal to their recorders"
