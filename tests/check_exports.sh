#!/usr/bin/env bash
# Lists the dynamic symbols a library defines and fails on any but OrvConfig's members.
set -euo pipefail
lib=$1
symbols=$(nm -D --defined-only "$lib" | awk '{print $3}' | c++filt)
unexpected=$(printf '%s\n' "$symbols" | grep -v -E '^(OrvConfig::(OrvConfig\(\)|~OrvConfig\(\)|operator=\(OrvConfig const&\)|Init\(char\*, int, char\*, char\*, void\*\))|_edata|_end|__bss_start|_init|_fini)$' || true)
for member in 'OrvConfig::OrvConfig()' 'OrvConfig::~OrvConfig()' 'OrvConfig::operator=(OrvConfig const&)' \
              'OrvConfig::Init(char*, int, char*, char*, void*)'; do
  printf '%s\n' "$symbols" | grep -qxF "$member" || { echo "missing export: $member"; exit 1; }
done
if [ -n "$unexpected" ]; then
  echo "unexpected exports:"; printf '%s\n' "$unexpected"; exit 1
fi
echo "exports: OrvConfig only"
