#!/usr/bin/env bash
# check_manuals.sh BIN_DIR MAN_DIR PROGRAM...: every option and command that a
# program's --help names is in its manual page, and the manual names none that --help
# does not know (besides --help itself).
set -uo pipefail
bin="$1" man="$2"
shift 2
failed=0
for program in "$@"; do
  page="$man/$program.1"
  if ! help="$("$bin/$program" --help 2>/dev/null)"; then
    echo "FAIL $program: --help did not succeed"
    failed=$((failed + 1))
    continue
  fi
  # roff writes a hyphen as \-
  text="$(sed 's/\\-/-/g' "$page")"
  # Options, and commands: the first word after the program's name in a usage line.
  names="$( (printf '%s\n' "$help" | grep -oE -- '--[a-z][a-z-]*'
             printf '%s\n' "$help" | sed -nE "s/^ *$program ([a-z][a-z-]*).*/\1/p") | sort -u)"
  for name in $names; do
    if ! grep -qE -- "(^|[^a-z-])$name([^a-z-]|\$)" <<<"$text"; then
      echo "FAIL $program: $name is missing from $page"
      failed=$((failed + 1))
    fi
  done
  # Options the manual describes: those in its macro lines (synopsis, option list),
  # not in its examples.
  for option in $(grep -E '^\.(B|BI|BR|RB|IR|TP)' <<<"$text" | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    [ "$option" = --help ] && continue
    if ! grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$help"; then
      echo "FAIL $program: $page names $option, which --help does not know"
      failed=$((failed + 1))
    fi
  done
done
echo "$# manuals checked, $failed problems"
[ "$failed" -eq 0 ]
