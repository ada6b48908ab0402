#!/usr/bin/env bash
# Who holds this drive, answered side by side in one run: `dockhaven-probe holders MOUNT` as a
# user runs it, `fuser -m` and `lsof` on the mount, and our holder scan alone (normal and deep
# pass). The drive is a loop drive mounted through udisks2, as a stick would be. The question is
# asked twice: on the machine as it is (idle), then under a load of a few hundred children, each
# with several files open on the drive and dozens elsewhere, every third one working in a folder
# of the drive.
#
#   BUILD_DIR=build/release bash bench/HolderScanCompare.sh
#
# Needs root (loop devices), udisksd, fuser (psmisc), lsof and GNU time. Settings:
#   HOLDER_BENCH_CHILDREN (300)  HOLDER_BENCH_RUNS (9)  HOLDER_BENCH_OTHER_FILES (36)
set -euo pipefail

BUILD_DIR=${BUILD_DIR:?set BUILD_DIR to a build folder with bench/HolderScanBench}
bench="$BUILD_DIR/bench/HolderScanBench"
probe="$BUILD_DIR/tools/dockhaven-probe/dockhaven-probe"
children=${HOLDER_BENCH_CHILDREN:-300}
runs=${HOLDER_BENCH_RUNS:-9}
others=${HOLDER_BENCH_OTHER_FILES:-36}
gnutime=/usr/bin/time

for need in "$bench" "$probe" fuser lsof udisksctl mkfs.ext4 "$gnutime"; do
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

# Wall times are read from bash's own clock around the command alone (no timing or memory
# wrapper, whose start-up would be counted too), so a fast answer is not swamped by the cost of
# measuring it. Commands compared with each other take turns run by run, so that a burst of load
# from elsewhere on the machine hits them alike. Peak memory comes from separate runs under GNU
# time. Each figure is the median of the runs, after one warm-up run.
declare -A millis peak
measure_turns() {
    local names=("$@") name round start end m
    declare -A times=()
    for name in "${names[@]}"; do
        declare -n run="command_$name"
        "${run[@]}" >/dev/null 2>&1 || true
    done
    for round in $(seq "$runs"); do
        for name in "${names[@]}"; do
            declare -n run="command_$name"
            start=${EPOCHREALTIME/./}
            "${run[@]}" >"$work/out.$name" 2>/dev/null || true
            end=${EPOCHREALTIME/./}
            times[$name]+="$((end - start)) "
        done
    done
    for name in "${names[@]}"; do
        declare -n run="command_$name"
        # shellcheck disable=SC2086
        millis[$name]=$(printf '%s\n' ${times[$name]} | sort -n | sed -n "$(((runs + 1) / 2))p")
        peak[$name]=0
        for _ in 1 2 3; do
            "$gnutime" -f %M -o "$work/rss" "${run[@]}" >/dev/null 2>&1 || true
            m=$(tail -n 1 "$work/rss")
            if [ "$m" -gt "${peak[$name]}" ]; then peak[$name]=$m; fi
        done
    done
}
# shellcheck disable=SC2034 # read through the name references above
{
    command_probe=("$probe" holders "$mount")
    command_fuser=(fuser -m "$mount")
    command_lsof=(lsof -w "$mount")
    command_normal=("$bench" --scan-once "$mount")
    command_deep=("$bench" --scan-once "$mount" --deep)
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
ms() { awk -v u="$1" 'BEGIN { printf "%.2f", u / 1000 }'; }

# Idle: the machine's own processes only.
measure_turns probe fuser
idleProbe=${millis[probe]}
idleFuser=${millis[fuser]}
processes=(/proc/[0-9]*)
idleProcesses=${#processes[@]}

# Loaded.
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

measure_turns probe fuser
loadedProbe=${millis[probe]}
loadedFuser=${millis[fuser]}
measure_turns normal deep lsof

ours=$(cat "$work/out.normal")
scanKB() { sed -n 's/.*scanKB \([0-9]*\).*/\1/p' "$work/out.$1"; }
fuserPids=$(fuser -m "$mount" 2>/dev/null | wc -w)
echo "idle: $idleProcesses processes on the machine"
echo "loaded: $children children on $mount ($loop), 5 files on the drive and ${#elsewhere[@]} elsewhere each"
echo "our scan: $ours"
echo "fuser -m: $fuserPids processes"
echo
printf '%-26s %12s %12s\n' "who holds the drive (idle)" "median ms" "peak RSS KB"
printf '%-26s %12s\n' "dockhaven-probe holders" "$(ms "$idleProbe")"
printf '%-26s %12s\n' "fuser -m" "$(ms "$idleFuser")"
echo
printf '%-26s %12s %12s %14s\n' "who holds the drive (load)" "median ms" "peak RSS KB" "scan's own KB"
printf '%-26s %12s %12s\n' "dockhaven-probe holders" "$(ms "$loadedProbe")" "${peak[probe]}"
printf '%-26s %12s %12s\n' "fuser -m" "$(ms "$loadedFuser")" "${peak[fuser]}"
printf '%-26s %12s %12s %14s\n' "our scan, normal pass" "$(ms "${millis[normal]}")" "${peak[normal]}" "$(scanKB normal)"
printf '%-26s %12s %12s %14s\n' "our scan, deep pass" "$(ms "${millis[deep]}")" "${peak[deep]}" "$(scanKB deep)"
printf '%-26s %12s %12s\n' "lsof" "$(ms "${millis[lsof]}")" "${peak[lsof]}"
echo
echo "ratio idle:   probe / fuser -m = $(ratio "$idleProbe" "$idleFuser")"
echo "ratio loaded: probe / fuser -m = $(ratio "$loadedProbe" "$loadedFuser")"
echo
status=0
check() {
    if awk "BEGIN { exit !($2) }"; then echo "ok:   $1"; else echo "FAIL: $1"; status=1; fi
}
check "the probe under load in at most half of fuser -m's time ($(ratio "$loadedProbe" "$loadedFuser"))" \
    "2 * $loadedProbe <= $loadedFuser"
check "the probe on the idle machine no slower than fuser -m ($(ratio "$idleProbe" "$idleFuser"))" \
    "$idleProbe <= $idleFuser"
check "the deep pass at least as fast as lsof ($(ratio "${millis[deep]}" "${millis[lsof]}"))" \
    "${millis[lsof]} >= ${millis[deep]}"
# The program around the scan is a Qt program whose libraries alone take more than fuser's
# whole process; what is compared is the memory the scan itself took.
check "normal pass's own peak memory within fuser's (scan $(scanKB normal) KB vs fuser ${peak[fuser]} KB; whole program ${peak[normal]} KB)" \
    "$(scanKB normal) <= ${peak[fuser]}"
exit $status
