#!/usr/bin/env bash
# Checks the include direction between the layers and prints every include that goes the wrong way
# as file:line; exits 1 if there is one.
#  - client/, recorder-sim/, cli/, kvnetsdk/ and output/ never include a widget header: a header of widgets/,
#    a Qt Widgets header, or any header of ours that declares a class derived (directly or through
#    our own classes) from a Qt Widgets class, or that includes such a header. The widget-free
#    record layouts beside the pages are what these folders may take from pages/.
#  - pages/ never includes a header of console/.
# An include is resolved as the compiler does (the including file's folder, then the source root);
# one that resolves nowhere is matched by file name, so a bare "OrvDlg.h" is caught all the same.
#   --list   print the headers taken for widget headers, each with the reason, and check nothing
set -euo pipefail
list=0
[ "${1:-}" = --list ] && list=1
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

folders=(console client kvnetsdk pages recorder-sim cli tree widgets host output)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every class name of Qt Widgets: the installed module headers, plus the common ones should the
# headers not be found.
{
  printf '%s\n' QWidget QDialog QFrame QLabel QLineEdit QAbstractButton QPushButton QToolButton \
    QCheckBox QRadioButton QComboBox QAbstractSpinBox QSpinBox QDateTimeEdit QTimeEdit QGroupBox \
    QAbstractScrollArea QScrollArea QAbstractItemView QTreeView QTreeWidget QTableView QTableWidget \
    QListView QListWidget QHeaderView QAbstractItemDelegate QItemDelegate QStyledItemDelegate \
    QMainWindow QMenu QMessageBox QTabWidget QStackedWidget QSplitter QTextEdit QPlainTextEdit \
    QProgressBar QSlider QLayout QBoxLayout QHBoxLayout QVBoxLayout QGridLayout QApplication QStyle
  for dir in "$(pkg-config --variable=includedir Qt5Widgets 2>/dev/null || true)" \
             "$(qmake -query QT_INSTALL_HEADERS 2>/dev/null || true)" \
             /usr/include/x86_64-linux-gnu/qt5 /usr/include/qt5; do
    if [ -n "$dir" ] && [ -d "$dir/QtWidgets" ]; then
      ls "$dir/QtWidgets" | grep -E '^Q[A-Z][A-Za-z0-9]*$' || true
      break
    fi
  done
} | sort -u >"$work/qtwidgets"

find "${folders[@]}" -type f | sort >"$work/files"
grep -E '\.(h|hh|hpp|hxx|cpp|cc|cxx)$' "$work/files" >"$work/sources" || true
[ -s "$work/sources" ] || { echo "check-layers: no sources under ${folders[*]}" >&2; exit 2; }

cat >"$work/layers.awk" <<'AWK'
function dirname(p) { return (p ~ /\//) ? substr(p, 1, match(p, /\/[^\/]*$/) - 1) : "." }
function basename(p) { sub(/.*\//, "", p); return p }
function ishead(p) { return p ~ /\.(h|hh|hpp|hxx)$/ }
function lower(p) { return p ~ /^(client|recorder-sim|cli|kvnetsdk|output)\// }
# Folds "." and ".."; "" for a path that leaves the source root.
function norm(p,   n, part, i, k, stack, out) {
  n = split(p, part, "/"); k = 0
  for (i = 1; i <= n; i++) {
    if (part[i] == "" || part[i] == ".") continue
    if (part[i] == "..") { if (k == 0) return ""; k--; continue }
    stack[++k] = part[i]
  }
  out = ""
  for (i = 1; i <= k; i++) out = out (i > 1 ? "/" : "") stack[i]
  return out
}
# Fills res[1..nres] with the files an include may mean.
function resolve(f, p, angle,   c, n, list, i) {
  nres = 0
  if (!angle) { c = norm(dirname(f) "/" p); if (c in exists) { res[++nres] = c; return } }
  c = norm(p); if (c in exists) { res[++nres] = c; return }
  if (basename(p) in byname) {
    n = split(byname[basename(p)], list, SUBSEP)
    for (i = 1; i <= n; i++) if (list[i] != "") res[++nres] = list[i]
  }
}
# Code of a line without comments and string contents; the comment state carries across lines.
function strip(line,   out, i, j) {
  if (line !~ /^[ \t]*#/) { gsub(/'(\\.|[^'\\])'/, "''", line); gsub(/"([^"\\]|\\.)*"/, "\"\"", line) }
  out = ""
  while (line != "") {
    if (inblock) {
      i = index(line, "*/"); if (!i) return out
      line = substr(line, i + 2); inblock = 0; out = out " "
      continue
    }
    i = index(line, "/*"); j = index(line, "//")
    if (j && (!i || j < i)) return out substr(line, 1, j - 1)
    if (!i) return out line
    out = out substr(line, 1, i - 1); line = substr(line, i + 2); inblock = 1
  }
  return out
}
# Records every "class Name : bases {" of a file body.
function scan(f, body,   m, head, bases, n, b, i, w, name, prev) {
  body = " " body
  while (match(body, /[^A-Za-z_0-9](class|struct)[ \t]+[A-Za-z_][A-Za-z_0-9]*([ \t]+[A-Za-z_][A-Za-z_0-9]*)*[ \t]*:[^:{;][^{;]*\{/)) {
    m = substr(body, RSTART + 1, RLENGTH - 1); body = substr(body, RSTART + RLENGTH)
    i = index(m, ":"); head = substr(m, 1, i - 1); bases = substr(m, i + 1, length(m) - i - 1)
    n = split(head, w, /[ \t]+/); name = ""
    for (i = 2; i <= n; i++) if (w[i] != "" && w[i] != "final") name = w[i]
    do { prev = bases; gsub(/<[^<>]*>/, "", bases) } while (bases != prev)
    n = split(bases, b, ",")
    ++nclass; cname[nclass] = name; cfile[nclass] = f; cbases[nclass] = " "
    for (i = 1; i <= n; i++) {
      gsub(/(^|[ \t])(public|protected|private|virtual)[ \t]/, " ", b[i])
      gsub(/[ \t]/, "", b[i]); sub(/.*::/, "", b[i])
      if (b[i] != "") cbases[nclass] = cbases[nclass] b[i] " "
    }
  }
}
function finish() { if (cur != "") scan(cur, body); body = ""; inblock = 0 }
BEGIN {
  while ((getline l < qtlist) > 0) { qt[l] = 1; widget[l] = "a Qt Widgets class" }
  while ((getline l < filelist) > 0) { exists[l] = 1; byname[basename(l)] = byname[basename(l)] SUBSEP l }
  while ((getline l < sourcelist) > 0) {
    cur = l; lineno = 0; nsrc++
    while ((getline line < cur) > 0) {
      lineno++
      code = strip(line)
      if (match(code, /^[ \t]*#[ \t]*include[ \t]*("[^"]*"|<[^>]*>)/)) {
        p = substr(code, RSTART, RLENGTH); sub(/^[^"<]*/, "", p)
        ++ninc; ifile[ninc] = cur; iline[ninc] = lineno; itext[ninc] = p
        iangle[ninc] = (substr(p, 1, 1) == "<"); ipath[ninc] = substr(p, 2, length(p) - 2)
        continue
      }
      body = body " " code
    }
    close(cur); finish(); cur = ""
  }

  # Widget classes: derived from a Qt Widgets class, through any number of our own.
  do {
    changed = 0
    for (k = 1; k <= nclass; k++) {
      if (cname[k] == "" || (cname[k] in widget)) continue
      n = split(cbases[k], b, " ")
      for (i = 1; i <= n; i++) if (b[i] in widget) { widget[cname[k]] = "derived from " b[i]; changed = 1; break }
    }
  } while (changed)

  # Widget headers: of widgets/, declaring a widget class, or including a widget header.
  for (k = 1; k <= nclass; k++)
    if (ishead(cfile[k]) && (cname[k] in widget) && !(cfile[k] in why))
      why[cfile[k]] = "declares " cname[k] ", " widget[cname[k]]
  for (f in exists) if (f ~ /^widgets\// && ishead(f) && !(f in why)) why[f] = "a header of widgets/"
  for (i = 1; i <= ninc; i++) {
    resolve(ifile[i], ipath[i], iangle[i]); nr[i] = nres
    for (r = 1; r <= nres; r++) target[i, r] = res[r]
    qtw[i] = (nres == 0 && (ipath[i] ~ /^QtWidgets\// || (ipath[i] in qt)))
    if (qtw[i] && ishead(ifile[i]) && !(ifile[i] in why)) why[ifile[i]] = "includes " itext[i]
  }
  do {
    changed = 0
    for (i = 1; i <= ninc; i++) {
      if (!ishead(ifile[i]) || (ifile[i] in why)) continue
      for (r = 1; r <= nr[i]; r++)
        if (target[i, r] in why) { why[ifile[i]] = "includes " target[i, r]; changed = 1; break }
    }
  } while (changed)

  if (list) { for (f in why) print f ": " why[f] | "sort"; exit 0 }
  bad = 0
  for (i = 1; i <= ninc; i++) {
    where = ifile[i] ":" iline[i] ": #include " itext[i]
    if (lower(ifile[i])) {
      if (qtw[i]) { print where ": a Qt Widgets header below the pages"; bad++ }
      for (r = 1; r <= nr[i]; r++) {
        t = target[i, r]
        # A header of these folders that is one only by what it includes is reported at that include.
        if (!(t in why) || (lower(t) && why[t] ~ /^includes /)) continue
        print where ": " t " is a widget header (" why[t] ")"; bad++; break
      }
    }
    if (ifile[i] ~ /^pages\//)
      for (r = 1; r <= nr[i]; r++)
        if (target[i, r] ~ /^console\//) { print where ": a page includes the console (" target[i, r] ")"; bad++; break }
  }
  if (bad) { printf "layer check: %d include(s) go the wrong way\n", bad > "/dev/stderr"; exit 1 }
  printf "layer check: %d sources, every include goes the right way\n", nsrc
}
AWK
awk -v list=$list -v qtlist="$work/qtwidgets" -v filelist="$work/files" -v sourcelist="$work/sources" -f "$work/layers.awk"
