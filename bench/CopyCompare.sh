#!/usr/bin/env bash
# Copying a card's new files, answered three ways over one tree in one run: our new-file copier
# (through `dockhaven-probe copy`, which makes the data durable before its ledger records it)
# against `cp -a` followed by `sync`, and the copier's second run (nothing new, the ledger
# answers) against a second `rsync -a` of the same tree. The tree, a few thousand files of mixed
# sizes, about 1 GiB, lies on one loop drive and is copied to another, both mounted through
# udisks2 as sticks are; the page cache is dropped before every timed run.
#
#   BUILD_DIR=build/release bash bench/CopyCompare.sh
#
# Needs root (loop devices, dropping caches), udisksd, mkfs.ext4, cp, rsync, sync and awk. Settings:
#   COPY_BENCH_RUNS (3)  COPY_BENCH_SMALL (2400)  COPY_BENCH_MEDIUM (500)  COPY_BENCH_LARGE (100)
set -euo pipefail

BUILD_DIR=${BUILD_DIR:?set BUILD_DIR to a build folder with tools/dockhaven-probe}
probe="$BUILD_DIR/tools/dockhaven-probe/dockhaven-probe"
runs=${COPY_BENCH_RUNS:-3}
small=${COPY_BENCH_SMALL:-2400}
medium=${COPY_BENCH_MEDIUM:-500}
large=${COPY_BENCH_LARGE:-100}

for need in "$probe" udisksctl mkfs.ext4 cp rsync sync awk; do
    command -v "$need" >/dev/null || { echo "missing: $need" >&2; exit 2; }
done
[ "$(id -u)" = 0 ] || { echo "run as root (loop devices, dropping caches)" >&2; exit 2; }

work=$(mktemp -d /tmp/dh-copy-bench.XXXXXX)
# shellcheck source=SCRIPTDIR/lib/loop-drives.sh
source "$(dirname "$0")/lib/loop-drives.sh"

cleanup() {
    set +e
    loop_drives_cleanup
    rm -rf "$work"
}
trap cleanup EXIT

make_loop_drive "$work/dhcpsrc.img" 2G dhcpsrc
source=$drive_mount
make_loop_drive "$work/dhcpdst.img" 4G dhcpdst
dest=$drive_mount

# The tree: camera-like folders of small, medium and large files cut from one random blob.
echo "making the tree: $small small, $medium medium, $large large files"
head -c $((8 * 1024 * 1024)) /dev/urandom >"$work/blob"
# size_between LOW HIGH: a pseudo-random size in [LOW, HIGH), the same on every run.
RANDOM=7
size_between() { echo $(( $1 + ( (RANDOM << 15 | RANDOM) % ($2 - $1) ) )); }
for i in $(seq 0 $((small - 1))); do
    folder="$source/DCIM/$((100 + i / 400))CANON"
    mkdir -p "$folder"
    head -c "$(size_between $((4 << 10)) $((64 << 10)))" "$work/blob" >"$(printf '%s/IMG_%04d.JPG' "$folder" "$i")"
done
mkdir -p "$source/DCIM/RAW" "$source/PRIVATE/M4ROOT/CLIP"
for i in $(seq 0 $((medium - 1))); do
    head -c "$(size_between $((256 << 10)) $((1 << 20)))" "$work/blob" >"$(printf '%s/DCIM/RAW/IMG_%04d.CR3' "$source" "$i")"
done
for i in $(seq 0 $((large - 1))); do
    head -c "$(size_between $((5 << 20)) $((7 << 20)))" "$work/blob" >"$(printf '%s/PRIVATE/M4ROOT/CLIP/C%04d.MP4' "$source" "$i")"
done
sync
files=$(find "$source" -type f | wc -l)
bytes=$(du -sb "$source" | cut -f1)
echo "tree: $files files, $((bytes / 1024 / 1024)) MiB"

fresh() {
    sync
    echo 3 >/proc/sys/vm/drop_caches
}

# seconds COMMAND...: wall time of the command in seconds.
seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

cp_and_sync() {
    cp -a "$source/." "$1" && sync
}

ours_first=()
cp_first=()
ours_second=()
rsync_second=()
for run in $(seq "$runs"); do
    rm -rf "$dest"/* "$work"/ledger-*.json
    fresh
    ours_first+=("$(seconds "$probe" copy "$source" "$dest/ours" --ledger "$work/ledger-$run.json")")
    fresh
    mkdir -p "$dest/cp"
    cp_first+=("$(seconds cp_and_sync "$dest/cp")")
    rsync -a "$source/" "$dest/rsync/"
    fresh
    ours_second+=("$(seconds "$probe" copy "$source" "$dest/ours" --ledger "$work/ledger-$run.json")")
    fresh
    rsync_second+=("$(seconds rsync -a "$source/" "$dest/rsync/")")
    echo "run $run: first copy ours ${ours_first[-1]} s, cp -a + sync ${cp_first[-1]} s;" \
         "second run ours ${ours_second[-1]} s, rsync -a ${rsync_second[-1]} s"
done

# The copier's own copy must be complete and equal.
diff -r -x lost+found "$source" "$dest/ours" >/dev/null || { echo "the copier's copy differs from the source" >&2; exit 1; }

median() {
    printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'
}

m_ours_first=$(median "${ours_first[@]}")
m_cp_first=$(median "${cp_first[@]}")
m_ours_second=$(median "${ours_second[@]}")
m_rsync_second=$(median "${rsync_second[@]}")

echo
printf '%-34s %10s %10s %8s\n' "median of $runs runs" "ours (s)" "other (s)" "ratio"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-34s %10.3f %10.3f %8s\n' "first copy vs cp -a + sync" "$m_ours_first" "$m_cp_first" \
    "$(ratio "$m_ours_first" "$m_cp_first")"
printf '%-34s %10.3f %10.3f %8s\n' "second run vs rsync -a second run" "$m_ours_second" "$m_rsync_second" \
    "$(ratio "$m_ours_second" "$m_rsync_second")"
# A ratio of at most 1 meets the figure; timings of a few seconds vary by some per cent between
# runs, which is why the medians are compared.
verdict() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b) ? "meets" : "misses" }'; }
first=$(verdict "$m_ours_first" "$m_cp_first")
second=$(verdict "$m_ours_second" "$m_rsync_second")
echo "first copy at least as fast as cp -a + sync: $first; second run no slower than rsync -a: $second"
[ "$first" = meets ] && [ "$second" = meets ]
