#!/usr/bin/env bash
# The Ansible collection as its reviewers check it: ansible-test sanity (through
# ansible-test-offline.py beside this script: there is no package index for its own
# environments) and ansible-lint, each on a copy laid out as an installed collection. Fails on
# anything either reports, besides ansible-test's note that en_US.UTF-8 is not installed.
# Exits 77 (skipped) when the tools are missing (ORV_ANSIBLE=1 scripts/deps.sh installs them).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
for tool in ansible-test ansible-lint pylint yamllint shellcheck; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed; skipped"; exit 77; }
done
# ansible-test's own Python, where its package is.
python=$(head -1 "$(command -v ansible-test)" | sed 's/^#! *//; s/ .*//')
version=$("$python" -c 'import sys; print("%d.%d" % sys.version_info[:2])')

work=$(mktemp -d "${TMPDIR:-/tmp}/orv-ansible-checks.XXXXXX")
trap 'rm -rf "$work"' EXIT
copy="$work/ansible_collections/orvconfig/recorder"
mkdir -p "$(dirname "$copy")"
cp -r "$top/ansible" "$copy"
rm -rf "$copy/tests/output"

failed=0
# report NAME LOG: the lines of LOG that are more than progress, or nothing.
report() {
  local said
  said=$(grep -v -e '^Running sanity test' -e 'Using locale "C.UTF-8" instead of "en_US.UTF-8"' \
    -e '^WARNING: Reviewing previous 1 warning(s):$' -e '^Passed with production profile: 0 failure(s), 0 warning(s)' "$2" || true)
  if [ -n "$said" ]; then
    echo "FAIL $1:"; echo "$said"; failed=1
  else
    echo "ok   $1 reports nothing"
  fi
}

rc=0
(cd "$copy" && "$python" "$top/scripts/ansible-test-offline.py" sanity --python "$version" --local) >"$work/sanity.log" 2>&1 || rc=$?
report "ansible-test sanity (exit $rc)" "$work/sanity.log"
[ "$rc" = 0 ] || failed=1

# ansible-lint's runtime takes the collections from the folder above ANSIBLE_COLLECTIONS_PATH
# with this ansible-core, so it names ansible_collections itself.
rc=0
(cd "$copy" && ANSIBLE_COLLECTIONS_PATH="$work/ansible_collections" ANSIBLE_HOME="$work/home" \
  XDG_CACHE_HOME="$work/cache" ansible-lint --nocolor --offline) >"$work/lint.log" 2>&1 || rc=$?
report "ansible-lint (exit $rc)" "$work/lint.log"
[ "$rc" = 0 ] || failed=1
exit "$failed"
