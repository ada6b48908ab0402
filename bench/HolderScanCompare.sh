#!/usr/bin/env bash
# Who holds this drive, answered three ways over one load in one run: our holder scan (normal
# and deep pass), `fuser -m` and `lsof` on the mount. The load is a loop drive (mounted through
# udisks2, as a stick would be) and a few hundred children, each with several files open on the
# drive and dozens elsewhere, every third one working in a folder of the drive.
#
#   BUILD_DIR=build/release bash bench/HolderScanCompare.sh
#
# Needs root (loop devices), udisksd, fuser (psmisc), lsof and GNU time. Settings:
#   HOLDER_BENCH_CHILDREN (300)  HOLDER_BENCH_RUNS (7)  HOLDER_BENCH_OTHER_FILES (36)
set -euo pipefail

BUILD_DIR=${BUILD_DIR:?set BUILD_DIR to a build folder with bench/HolderScanBench}
bench="$BUILD_DIR/bench/HolderScanBench"
children=${HOLDER_BENCH_CHILDREN:-300}
runs=${HOLDER_BENCH_RUNS:-7}
others=${HOLDER_BENCH_OTHER_FILES:-36}
gnutime=/usr/bin/time

for need in "$bench" fuser lsof udisksctl mkfs.ext4 "$gnutime"; do
    command -v "$need" >/dev/null || { echo "missing: $need" >&2; exit 2; }
done
[ "$(id -u)" = 0 ] || { echo "run as root (loop devices)" >&2; exit 2; }

work=$(mktemp -d /tmp/dh-holder-bench.XXXXXX)
# shellcheck source=SCRIPTDIR/lib/loop-drives.sh
source "$(dirname "$0")/lib/loop-drives.sh"
pids=()

cleanup() {
    set +e
    if [ ${#pids[@]} -gt 0 ]; then
        kill -KILL "${pids[@]}" 2>/dev/null
        wait "${pids[@]}" 2>/dev/null
    fi
    loop_drives_cleanup
    rm -rf "$work"
}
trap cleanup EXIT

# The drive.
make_loop_drive "$work/drive.img" 128M dhbench
loop=$drive_loop
mount=$drive_mount

for d in $(seq 0 19); do
    mkdir -p "$mount/d$d"
    for f in $(seq 0 4); do head -c 4096 /dev/zero >"$mount/d$d/f$f"; done
done

# Files elsewhere: readable files of the system that every child opens too.
mapfile -t elsewhere < <(find /usr/lib /etc -maxdepth 2 -type f -readable -size +0 2>/dev/null | head -n "$others")

# The children: fds 3-6 read files of the drive, 7 appends to one, 10 and up hold files
# elsewhere; every third child sits in a folder of the drive. Each ends as `sleep`.
for i in $(seq 1 "$children"); do
    d="$mount/d$((i % 20))"
    (
        if [ $((i % 3)) = 0 ]; then cd "$d"; else cd /; fi
        exec 3<"$d/f0" 4<"$d/f1" 5<"$d/f2" 6<"$d/f3" 7>>"$d/w$i"
        n=10
        for file in "${elsewhere[@]}"; do
            eval "exec $n<\"\$file\""
            n=$((n + 1))
        done
        exec sleep 3600
    ) &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    for _ in $(seq 200); do
        case "$(readlink "/proc/$pid/exe" 2>/dev/null)" in */sleep) break ;; esac
        sleep 0.01
    done
done

# One measure: median wall time over the runs (after a warm-up) and the largest peak RSS.
declare -A millis peak
measure() {
    local name=$1
    shift
    local times=() kb=0 start end m
    "$@" >/dev/null 2>&1 || true
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        "$gnutime" -f %M -o "$work/rss" "$@" >"$work/out.$name" 2>/dev/null || true
        end=$(date +%s%N)
        times+=($(((end - start) / 1000)))
        m=$(tail -n 1 "$work/rss")
        [ "$m" -gt "$kb" ] && kb=$m
    done
    millis[$name]=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
    peak[$name]=$kb
}

measure normal "$bench" --scan-once "$mount"
measure deep "$bench" --scan-once "$mount" --deep
measure fuser fuser -m "$mount"
measure lsof lsof -w "$mount"

ours=$(cat "$work/out.normal")
scanKB() { sed -n 's/.*scanKB \([0-9]*\).*/\1/p' "$work/out.$1"; }
fuserPids=$(fuser -m "$mount" 2>/dev/null | wc -w)
echo "load: $children children on $mount ($loop), 5 files on the drive and ${#elsewhere[@]} elsewhere each"
echo "our scan: $ours"
echo "fuser -m: $fuserPids processes"
echo
printf '%-18s %12s %14s %12s %14s\n' "question" "median ms" "vs ours" "peak RSS KB" "scan's own KB"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", (b > 0 ? a / b : 0) }'; }
ms() { awk -v u="$1" 'BEGIN { printf "%.2f", u / 1000 }'; }
printf '%-18s %12s %14s %12s %14s\n' "ours, normal" "$(ms "${millis[normal]}")" "1.00x" "${peak[normal]}" "$(scanKB normal)"
printf '%-18s %12s %14s %12s %14s\n' "ours, deep" "$(ms "${millis[deep]}")" "$(ratio "${millis[deep]}" "${millis[normal]}")" "${peak[deep]}" "$(scanKB deep)"
printf '%-18s %12s %14s %12s\n' "fuser -m" "$(ms "${millis[fuser]}")" "$(ratio "${millis[fuser]}" "${millis[normal]}")" "${peak[fuser]}"
printf '%-18s %12s %14s %12s\n' "lsof" "$(ms "${millis[lsof]}")" "$(ratio "${millis[lsof]}" "${millis[normal]}")" "${peak[lsof]}"
echo
status=0
check() {
    if awk "BEGIN { exit !($2) }"; then echo "ok:   $1"; else echo "FAIL: $1"; status=1; fi
}
check "normal pass at least twice as fast as fuser -m ($(ratio "${millis[fuser]}" "${millis[normal]}"))" \
    "${millis[fuser]} >= 2 * ${millis[normal]}"
check "deep pass at least as fast as lsof ($(ratio "${millis[lsof]}" "${millis[deep]}"))" \
    "${millis[lsof]} >= ${millis[deep]}"
# The program around the scan is a Qt program whose libraries alone take more than fuser's
# whole process; what is compared is the memory the scan itself took.
check "normal pass's own peak memory within fuser's (scan $(scanKB normal) KB vs fuser ${peak[fuser]} KB; whole program ${peak[normal]} KB)" \
    "$(scanKB normal) <= ${peak[fuser]}"
exit $status
