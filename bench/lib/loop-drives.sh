# Loop drives for the comparison scripts, made as a stick would appear: an ext4 image set up as a
# loop device and mounted through udisks2. Source this file, then call loop_drives_cleanup from
# the script's exit trap.

loop_drives=()
loop_mounts=()

# make_loop_drive IMAGE SIZE LABEL: a mounted loop drive on a new image; its mount path in
# $drive_mount, its device in $drive_loop.
make_loop_drive() {
    local image=$1 size=$2 label=$3 out=""
    truncate -s "$size" "$image"
    mkfs.ext4 -q -L "$label" "$image"
    drive_loop=$(udisksctl loop-setup --no-user-interaction -f "$image" | sed -n 's/.* as \(\/dev\/[^.]*\)\..*/\1/p')
    [ -n "$drive_loop" ] || { echo "loop setup failed" >&2; exit 1; }
    loop_drives+=("$drive_loop")
    for _ in $(seq 50); do
        out=$(udisksctl mount --no-user-interaction -b "$drive_loop" 2>/dev/null) && break
        sleep 0.1
    done
    drive_mount=$(printf '%s\n' "$out" | sed -n 's/^Mounted [^ ]* at \(.*\)$/\1/p' | sed 's/\.$//')
    [ -n "$drive_mount" ] && [ -d "$drive_mount" ] || { echo "mount failed" >&2; exit 1; }
    loop_mounts+=("$drive_mount")
}

# Unmounts and deletes every loop drive made so far; never fails.
loop_drives_cleanup() {
    local index
    for index in "${!loop_drives[@]}"; do
        [ -n "${loop_mounts[$index]:-}" ] && udisksctl unmount --no-user-interaction -b "${loop_drives[$index]}" >/dev/null 2>&1
        udisksctl loop-delete --no-user-interaction -b "${loop_drives[$index]}" >/dev/null 2>&1
    done
    return 0
}
