#!/bin/sh
# Runs every fuzz target built in build-fuzz/bin for SECONDS seconds each, over its seeds
# and its own growing corpus in build-fuzz/corpus/<target>/. Inputs that crash, hang or
# leak go to build-fuzz/findings/. Prints the executions and time of each target and
# ends with status 1 when anything was found.
# Usage: fuzz/run.sh SECONDS [TARGET...]
set -u
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift 2>/dev/null || true
targets=${*:-$(for d in fuzz/*/; do [ -d "$d/seeds" ] && basename "$d"; done)}
mkdir -p build-fuzz/corpus build-fuzz/findings build-fuzz/logs
status=0
summary=
for t in $targets; do
  program=build-fuzz/bin/${t}_fuzz
  if [ ! -x "$program" ]; then
    echo "fuzz: no program $program" >&2
    status=1
    continue
  fi
  mkdir -p "build-fuzz/corpus/$t"
  log=build-fuzz/logs/$t.log
  echo "== $t: $seconds s"
  "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/findings/$t-" "build-fuzz/corpus/$t" "fuzz/$t/seeds" \
    >"$log" 2>&1 </dev/null
  code=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  time=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
  result="no findings"
  if [ $code -ne 0 ]; then
    result="FOUND (exit $code, see $log and build-fuzz/findings/)"
    status=1
    grep -m1 -E 'ERROR|SUMMARY|deadly|timeout' "$log"
  fi
  line=$(printf '%-16s %12s runs %6s s  %s' "$t" "${runs:-?}" "${time:-?}" "$result")
  echo "$line"
  summary="$summary$line
"
done
printf '\n%s' "$summary"
exit $status
