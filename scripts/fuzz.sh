#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang into build/fuzz and runs each for a bounded
# time (FUZZ_SECONDS, default 15). Exits non-zero when a fuzzer finds a crash or does not build.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz"
seconds="${FUZZ_SECONDS:-15}"

cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build"

failed=()
for name in ini_fuzz settings_fuzz; do
  # New inputs go to a working corpus in the build tree; the seeds in the repo stay as they are.
  work="$build/corpus/$name"
  artifacts="$build/artifacts/$name"
  mkdir -p "$work" "$artifacts"
  echo "== $name: ${seconds}s"
  if ! "$build/$name" -max_total_time="$seconds" -timeout=10 -max_len=8192 -print_final_stats=1 \
       -artifact_prefix="$artifacts/" "$work" "$root/tests/fuzz/corpus/$name" \
       >"$build/$name.log" 2>&1; then
    failed+=("$name")
    tail -n 40 "$build/$name.log"
    echo "== $name FAILED; reproducer(s) in $artifacts"
  else
    grep -E '^(stat::number_of_executed_units|stat::new_units_added|Done )' "$build/$name.log" || true
  fi
done

if ((${#failed[@]})); then
  echo "fuzzers that failed: ${failed[*]}"
  exit 1
fi
echo "all fuzzers ran without a crash"
