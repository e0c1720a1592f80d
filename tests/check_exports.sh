#!/usr/bin/env bash
# Lists the dynamic symbols a library defines and fails on any but OrvConfig's members, each of
# which must carry the library's version node ORVCONFIG_1.
set -euo pipefail
lib=$1
node=ORVCONFIG_1
raw=$(nm -D --defined-only "$lib" | awk '{print $3}')
unversioned=$(printf '%s\n' "$raw" | grep -v -E "(@@$node|^$node|^(_edata|_end|__bss_start|_init|_fini))\$" || true)
if [ -n "$unversioned" ]; then
  echo "exports without the version node $node:"; printf '%s\n' "$unversioned"; exit 1
fi
printf '%s\n' "$raw" | grep -qx "$node" || { echo "no version node $node"; exit 1; }
symbols=$(printf '%s\n' "$raw" | sed "s/@@$node\$//" | c++filt)
unexpected=$(printf '%s\n' "$symbols" | grep -v -E "^(OrvConfig::(OrvConfig\(\)|~OrvConfig\(\)|operator=\(OrvConfig const&\)|Init\(char\*, int, char\*, char\*, void\*\))|$node|_edata|_end|__bss_start|_init|_fini)\$" || true)
for member in 'OrvConfig::OrvConfig()' 'OrvConfig::~OrvConfig()' 'OrvConfig::operator=(OrvConfig const&)' \
              'OrvConfig::Init(char*, int, char*, char*, void*)'; do
  printf '%s\n' "$symbols" | grep -qxF "$member" || { echo "missing export: $member"; exit 1; }
done
if [ -n "$unexpected" ]; then
  echo "unexpected exports:"; printf '%s\n' "$unexpected"; exit 1
fi
echo "exports: OrvConfig only, version $node"
