#!/bin/sh
# The card batch printed to a printer queue (of a print scheduler the bench
# starts itself; root only) beside the same print into a PDF file, each in
# a fresh process: the print's seconds, the bytes of the file or handed to
# the queue, and each process's peak memory.
#   bench/cardprinter.sh [build-bench] [cards]   (500, or 5000 to see the
#   memory stay as it is)
build=${1:-build-bench}
cards=${2:-500}
for bench in BM_CardsToFile BM_CardsToQueue; do
  echo "== $cards cards: $bench"
  /usr/bin/time -f "peak memory: %M KiB, wall: %e s" \
    "$build/bench/bench_cardprinter_bench" --benchmark_filter="$bench/$cards/" 2>&1 |
    grep -E "$bench|peak memory|error"
done
# One card picture, as the single card window prints it: into a file (the
# reference), to the 300 dpi queue and to a 1,200 dpi one.
for bench in BM_CardPictureToFile BM_CardPictureToQueue/300 BM_CardPictureToQueue/1200; do
  echo "== one card picture: $bench"
  /usr/bin/time -f "peak memory: %M KiB, wall: %e s" \
    "$build/bench/bench_cardprinter_bench" --benchmark_filter="^$bench/" 2>&1 | grep -E "$bench|peak memory|error"
done
