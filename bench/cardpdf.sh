#!/bin/sh
# The card batch into a PDF, each size in a fresh process, with its
# reference (the same cards drawn straight into Qt's PDF writer) in another
# fresh process: prints the benchmark's counters (cards/s, set-up seconds
# apart) and each process's peak memory.
#   bench/cardpdf.sh [build-bench]
build=${1:-build-bench}
for records in 1000 10000; do
  for bench in BM_CardsToPdf BM_QtPdfReference; do
    echo "== $records cards: $bench"
    /usr/bin/time -f "peak memory: %M KiB, wall: %e s" \
      "$build/bench/bench_cardpdf_bench" --benchmark_filter="$bench/$records/" 2>&1 |
      grep -E "$bench|peak memory"
  done
done
# Photos stored as BMP and PNG, which the report draws rather than embeds,
# beside the JPEG ones: 1,000 cards each.
for bench in BM_CardsToPdf BM_BmpCardsToPdf BM_PngCardsToPdf; do
  echo "== 1000 cards: $bench"
  /usr/bin/time -f "peak memory: %M KiB, wall: %e s" \
    "$build/bench/bench_cardpdf_bench" --benchmark_filter="$bench/1000/" 2>&1 |
    grep -E "$bench|peak memory"
done
