#!/usr/bin/env bash
# Checks that translations/*.ts carry every text the code passes to tr, each one translated,
# and none that the code no longer has. lupdate reads the sources; the .ts files are not touched.
#   --update   bring the .ts files up to date instead: new texts come in unfinished, gone ones leave
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash "$top/scripts/deps.sh"
sources=(console client tree pages widgets records)
lupdate_opts=(-silent -locations none -extensions cpp,h -I "$top")

if [ "${1:-}" = --update ]; then
  for ts in translations/orvconfig_*.ts; do
    lang=$(basename "$ts" .ts); lang=${lang#orvconfig_}
    lupdate "${lupdate_opts[@]}" -no-obsolete -target-language "$lang" "${sources[@]}" -ts "$ts"
  done
  echo "updated; now translate every entry marked unfinished (Qt Linguist, or by hand), then run $0"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ts in translations/orvconfig_*.ts; do
  file_ok=1
  copy="$work/$(basename "$ts")"
  cp "$ts" "$copy"
  # Any complaint (a tr lupdate cannot place, a class without Q_OBJECT) means a text may be missed.
  if ! lupdate "${lupdate_opts[@]}" "${sources[@]}" -ts "$copy" >"$work/log" 2>&1 || [ -s "$work/log" ]; then
    echo "$ts: lupdate reported:"; cat "$work/log"; file_ok=0
  fi
  # The menu texts are built into XML unescaped: "<" or "&" in a tree text would empty the tree.
  if ! awk -v file="$ts" '
      /<name>/ { ctx = $0; gsub(/.*<name>|<\/name>.*/, "", ctx) }
      /<source>/ { src = $0; gsub(/.*<source>|<\/source>.*/, "", src) }
      /<translation/ {
        where = file ": " ctx ": \"" src "\""
        if ($0 ~ /type="unfinished"/) { print where " is not translated"; bad = 1 }
        else if ($0 ~ /type="(vanished|obsolete)"/) { print where " is no longer in the code"; bad = 1 }
        else if ($0 ~ /<translation><\/translation>/) { print where " has an empty translation"; bad = 1 }
        else if (ctx == "TreeModel" && $0 ~ /&lt;|&amp;/) { print where " puts < or & into the tree menu"; bad = 1 }
      }
      END { exit bad }' "$copy"; then
    file_ok=0
  fi
  if [ "$file_ok" = 1 ]; then
    echo "$ts: $(grep -c '<source>' "$copy") texts, all translated"
  else
    status=1
  fi
done
if [ "$status" != 0 ]; then
  echo "translations are incomplete: run scripts/translations.sh --update and translate what it lists" >&2
fi
exit $status
