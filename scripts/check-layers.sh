#!/usr/bin/env bash
# The part of the layer rule the build cannot see. Each layer is a library target that shows its
# sources only its own folder and those of the layers it links (cmake/Layers.cmake), so an
# include of ours that goes the wrong way fails to compile. Two kinds of include get past that:
#  - one with "..", which the compiler resolves from the including file's own folder;
#  - below the pages, a Qt Widgets header named by its module path (<QtWidgets/QWidget>): Qt
#    Core's include root holds every Qt module.
# Prints each as file:line and exits 1 if there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(records secrets output kvnetsdk client recorder-sim cli widgets tree pages console host)
below=(records secrets output kvnetsdk client recorder-sim cli)
sources() { find "$@" -type f \( -name '*.h' -o -name '*.cpp' \) | sort; }

bad=0
while IFS= read -r hit; do
  echo "$hit: leaves its folder by a relative path"; bad=$((bad + 1))
done < <(sources "${layers[@]}" | xargs grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]*\.\./' || true)
while IFS= read -r hit; do
  echo "$hit: a Qt Widgets header below the pages"; bad=$((bad + 1))
done < <(sources "${below[@]}" | xargs grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<QtWidgets[/>]' || true)

if [ "$bad" != 0 ]; then
  echo "layer check: $bad include(s) go the wrong way" >&2
  exit 1
fi
echo "layer check: $(sources "${layers[@]}" | wc -l) sources, every include goes the right way"
