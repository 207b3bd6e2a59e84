#!/bin/sh
# The card batch into a PDF, each size in a fresh process, with its
# reference (the same cards drawn straight into Qt's PDF writer) in another
# fresh process: prints the benchmark's counters (cards/s, set-up seconds
# apart) and each process's peak memory. The report runs to 200,000 cards
# (its peak must not grow with them; the run takes minutes); the reference,
# a minute at 50,000 cards, to 50,000.
#   bench/cardpdf.sh [build-bench] [sizes...]
build=${1:-build-bench}
[ $# -gt 0 ] && shift
sizes=${*:-1000 10000 50000 200000}
for records in $sizes; do
  for bench in BM_CardsToPdf BM_QtPdfReference; do
    [ "$bench" = BM_QtPdfReference ] && [ "$records" -gt 50000 ] && continue
    echo "== $records cards: $bench"
    /usr/bin/time -f "peak memory: %M KiB, wall: %e s" \
      "$build/bench/bench_cardpdf_bench" --benchmark_filter="$bench/$records/" 2>&1 |
      grep -E "$bench|peak memory"
  done
done
# The heap as the program sets it (the rows above) beside the system's own
# settings (CW_BENCH_SYSTEM_HEAP), 10,000 cards each, in one run.
for heap in program system; do
  echo "== 10000 cards: BM_CardsToPdf, the $heap's heap settings"
  [ "$heap" = system ] && export CW_BENCH_SYSTEM_HEAP=1
  /usr/bin/time -f "peak memory: %M KiB, wall: %e s" \
    "$build/bench/bench_cardpdf_bench" --benchmark_filter="BM_CardsToPdf/10000/" 2>&1 |
    grep -E "BM_CardsToPdf|peak memory"
done
unset CW_BENCH_SYSTEM_HEAP
# Photos stored as BMP and PNG, which the report draws rather than embeds,
# beside the JPEG ones: 1,000 cards each.
for bench in BM_CardsToPdf BM_BmpCardsToPdf BM_PngCardsToPdf; do
  echo "== 1000 cards: $bench"
  /usr/bin/time -f "peak memory: %M KiB, wall: %e s" \
    "$build/bench/bench_cardpdf_bench" --benchmark_filter="$bench/1000/" 2>&1 |
    grep -E "$bench|peak memory"
done
# Two cards on an 8,000 x 8,000-pixel layout picture, beside the template's
# own picture (the reference), each in a fresh process.
for side in 0 8000; do
  echo "== 2 cards, layout picture side $side (0: the template's)"
  /usr/bin/time -f "peak memory: %M KiB, wall: %e s" \
    "$build/bench/bench_cardpdf_bench" --benchmark_filter="BM_LargeLayoutPicture/$side/" 2>&1 |
    grep -E "BM_LargeLayoutPicture|peak memory"
done
