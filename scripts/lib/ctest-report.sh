# shellcheck shell=bash
# Sourced by scripts/test.sh: reads what a ctest run (with --output-on-failure)
# wrote to its log.
#
#   ctest_total LOG         the number of tests it ran ("... out of 431"), or nothing
#   ctest_failed LOG        one line per failed test: "NAME (Failed)", "NAME (Timeout)"
#   ctest_output_of LOG NAME [LINES]
#                           the last LINES (default 25) lines that test printed

ctest_total() {
  grep -Eo 'tests failed out of [0-9]+' "$1" | tail -1 | grep -Eo '[0-9]+$'
}

ctest_failed() {
  sed -n '/^The following tests FAILED:/,$p' "$1" |
    sed -nE 's/^[[:space:]]+[0-9]+ - (.+) \(([^)]+)\)[[:space:]]*$/\1 (\2)/p'
}

# ctest prints a test's output right below its result line, up to the next
# result line, the next "Start" line of a parallel run, or the closing
# "% tests passed".
ctest_output_of() {
  local log=$1 name=$2 lines=${3:-25}
  awk -v name="$name" '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      if (inside) exit
      line = $0
      sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", line)
      if (index(line, name " ") == 1 && line !~ /Passed +[0-9.]+ sec/) inside = 1
      next
    }
    /^ +Start +[0-9]+: / { if (inside) exit; next }
    /^[0-9]+% tests passed/ { if (inside) exit }
    inside { print }
  ' "$log" | tail -n "$lines"
}

# The failing tests of a ctest log, each with the tail of its output; for a
# stage's failure report.
ctest_report_failures() {
  local log=$1 line
  while IFS= read -r line; do
    echo "  --- ${line}, last lines of its output:"
    ctest_output_of "$log" "${line% (*}" | sed 's/^/    /'
  done < <(ctest_failed "$log")
}
