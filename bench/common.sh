# What the benchmark scripts share, read by each of them with ". bench/common.sh" after
# `cd "$(dirname "$0")/.."`. Sets $root, $build, $work, $eulcp (a Release build made here unless
# EULCP names one) and $measure (the process runner), and the helpers below.

root=$(pwd)
build=${1:-build}
case $build in
  /*) ;;
  *) build=$root/$build ;;
esac
work=$build/bench

command -v sqlite3 >/dev/null || {
  echo "bench: the sqlite3 shell is missing; run make deps first" >&2
  exit 1
}

# A Release build of its own, whatever type the build tree has, and the process runner.
eulcp=${EULCP:-}
if [ -z "$eulcp" ]; then
  echo "Building a Release eulcp in $work/release"
  cmake -S "$root" -B "$work/release" -DCMAKE_BUILD_TYPE=Release -DEULCP_WERROR=ON \
    -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$work/release" -j "${JOBS:-2}" >/dev/null
  eulcp=$work/release/eulcp
fi
case $eulcp in
  /*) ;;
  *) eulcp=$root/$eulcp ;;
esac
cmake -S "$root/bench" -B "$work/runner" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/runner" >/dev/null
measure=$work/runner/measure_process
echo "Measuring $eulcp"

median() {
  sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# Of a results file of "WALL_NS MAX_RSS_KIB" lines.
median_ms() {
  awk '{ print $1 / 1e6 }' "$1" | median
}
peak_mib() {
  awk 'BEGIN { p = 0 } $2 > p { p = $2 } END { printf "%.1f", p / 1024 }' "$1"
}

# Ends the script unless the current folder's file system has KIB kibibytes free, naming WHAT
# needs them.
require_free() {
  available=$(df -Pk . | awk 'NR == 2 { print $4 }')
  if [ "$available" -lt "$1" ]; then
    echo "bench: $2 needs $(($1 / 1024 / 1024)) GB free in $(pwd)" >&2
    exit 1
  fi
}

# An EUL holding one workbook, "Bench Workbook" of BENCH, whose document is the file DOCUMENT.
# Numbers other than 0 and 1 take room in SQLite's record, as ids do in a real EUL, so reading a
# column stored behind the document costs here what it costs there.
make_single_eul() {
  sqlite3 -bail "$1" <"$root/schema/eul4.sql"
  sqlite3 -bail "$1" <<SQL
INSERT INTO EUL4_EUL_USERS (EU_ID, EU_USERNAME) VALUES (100, 'BENCH');
INSERT INTO EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_DEVELOPER_KEY, DOC_LENGTH, DOC_BATCH,
  DOC_CONTENT_TYPE, DOC_DOCUMENT, DOC_EU_ID, DOC_ELEMENT_STATE, DOC_CREATED_BY, DOC_CREATED_DATE,
  DOC_UPDATED_BY, DOC_UPDATED_DATE, NOTM)
VALUES (10, 'Bench Workbook', '10', length(readfile('$2')), 0, 'application/vnd.oracle-disco.wb',
  readfile('$2'), 100, 0, 'BENCH', '2004-01-01 00:00:00', 'BENCH', '2004-01-01 00:00:00', 7);
SQL
  sync "$2" "$1"
}

# Runs OPERATION's sides ("eulcp_OP", "shell_OP" and any others that $sides names, each through
# measure_once) RUNS times each, taking turns and starting each run one side further on so that
# drift hits all alike; the first run of each side is checked.
sides="eulcp shell"
alternate() {
  run=1
  while [ "$run" -le "$2" ]; do
    order=$(echo "$sides" | awk -v r="$run" '{ for (i = 0; i < NF; ++i) printf "%s ", $((r - 1 + i) % NF + 1) }')
    for side in $order; do
      measure_once "${side}_$1"
      if [ "$run" -eq 1 ]; then check "${side}_$1"; fi
    done
    run=$((run + 1))
  done
}

# Runs one side once (the function of that name, after "prepare SIDE" has readied its files) and
# appends "WALL_NS MAX_RSS_KIB" to SIDE.results; a side that fails ends the script with its output.
measure_once() {
  prepare "$1"
  result=$("$1" "$1.log")
  read -r wall rss status <<EOF
$result
EOF
  if [ "$status" -ne 0 ]; then
    echo "bench: $1 ended with status $status; its output:" >&2
    cat "$1.log" >&2
    exit 1
  fi
  echo "$wall $rss" >>"$1.results"
}

# The median of eulcp/OTHER (the shell unless named) for OPERATION, the n-th runs of both sides sat
# side by side, so each ratio compares runs made under the same load.
median_ratio() {
  paste -d ' ' "eulcp_$1.results" "${2:-shell}_$1.results" | awk '{ print $1 / $3 }' | median
}
