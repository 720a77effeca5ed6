#!/usr/bin/env bash
# Takes screenshots of everything a player sees in a run, headless, into a folder:
#   scripts/screenshots.sh OUTDIR [SEED]
# Uses the game built in BUILD_DIR (default: build; it is built there if missing). Every picture
# comes from its own launch with a fresh data folder, a fixed seed (SEED, default 1; the hazards
# run uses HAZARD_SEED, default 9, whose bot meets a slime-ball train early) and the debug options
# (--skip-tutorial, --env, --difficulty, --boost, --secret-room), so it can be taken again. The
# frames are found in the moments the game logs at --log-level debug ("frame 216: game state
# Countdown -> Gameplay", "portal entered", "spikes out", ...), plus fixed offsets into them.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="${1:?usage: scripts/screenshots.sh OUTDIR [SEED]}"
SEED="${2:-1}"
HAZARD_SEED="${HAZARD_SEED:-9}"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
GAME="$BUILD_DIR/gloopfall"
if [[ ! -x "$GAME" ]]; then
    # shellcheck source=scripts/setup.sh
    source "$ROOT/scripts/setup.sh"
    cmake --build "$BUILD_DIR" --target gloopfall
fi
mkdir -p "$OUT"
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
COMMON=(--headless --skip-tutorial)

# moments FILE SECONDS ARGS...: the logged moments of a launch, one "N what" per line.
moments() {
    local file="$1" seconds="$2"
    shift 2
    local data="$SCRATCH/data-moments"
    rm -rf "$data"
    "$GAME" "${COMMON[@]}" --data-dir "$data" --seconds "$seconds" --log-level debug "$@" 2>&1 |
        sed -n 's/^\[debug\] frame \([0-9]*\): \(.*\)$/\1 \2/p' >"$file"
}

# frame_of FILE TEXT [K]: the frame of the K-th (default first) moment TEXT, or nothing.
frame_of() {
    awk -v what="$2" -v k="${3:-1}" '{ n = $1; $1 = ""; sub(/^ /, ""); if ($0 == what && ++seen == k) { print n; exit } }' "$1"
}

# shot NAME FRAME ARGS...: writes OUT/NAME.png, frame FRAME of a launch with ARGS.
shot() {
    local name="$1" frame="$2"
    shift 2
    if [[ -z "$frame" || "$frame" -lt 1 ]]; then
        echo "skipped $name: its moment did not come in this run" >&2
        return
    fi
    local data="$SCRATCH/data-$name"
    rm -rf "$data"
    "$GAME" "${COMMON[@]}" --data-dir "$data" --screenshot "$OUT/$name.png" --at-frame "$frame" \
        --frames "$((frame + 1))" --log-level error "$@" >/dev/null 2>&1 || echo "failed $name (frame $frame)" >&2
    [[ -f "$OUT/$name.png" ]] && echo "$OUT/$name.png (frame $frame)"
}

# plus FRAME OFFSET: FRAME + OFFSET, or nothing when the moment never came.
plus() {
    if [[ -n "$1" ]]; then echo "$(($1 + $2))"; fi
}

# ---- a Grass run through its first portal: loading, intro, countdown, ride, reel, crane -------
RUN=(--seed "$SEED" --autoplay --env Grass)
moments "$SCRATCH/run.txt" 60 "${RUN[@]}"
countdown=$(frame_of "$SCRATCH/run.txt" "game state Loading -> Countdown")
crate=$(frame_of "$SCRATCH/run.txt" "crate burst")
ride=$(frame_of "$SCRATCH/run.txt" "elevator ride starts")
portal=$(frame_of "$SCRATCH/run.txt" "portal entered")
# The transfer ends back in Gameplay; the fly-in starts 1.9 s (114 frames) before that.
back=""
if [[ -n "$portal" ]]; then
    back=$(awk -v p="$portal" '$1 > p && $0 ~ /game state Transition -> Gameplay$/ { print $1; exit }' "$SCRATCH/run.txt")
fi
shot 01-curtains-closed 3 "${RUN[@]}"
shot 02-curtains-opening "$(plus "$countdown" 18)" "${RUN[@]}"
shot 03-crane-intro "$(plus "$countdown" 40)" "${RUN[@]}"
shot 04-countdown-ready "$(plus "$countdown" 90)" "${RUN[@]}"
shot 05-countdown-go "$(plus "$countdown" 146)" "${RUN[@]}"
shot 06-elevator-ride "$(plus "$ride" 30)" "${RUN[@]}"
shot 07-crate-burst "$(plus "$crate" 3)" "${RUN[@]}"
shot 08-reel-spinning "$(plus "$portal" 45)" "${RUN[@]}"
shot 09-reel-landed-crane-coming "$(plus "$portal" 215)" "${RUN[@]}"
shot 10-crane-swing "$(plus "$portal" 420)" "${RUN[@]}"
shot 11-new-world-flies-in "$(plus "$back" -111)" "${RUN[@]}"
shot 12-crane-leaves "$(plus "$back" -40)" "${RUN[@]}"
shot 13-next-world "$(plus "$back" 120)" "${RUN[@]}"

# ---- a run in each environment -----------------------------------------------------------
for env in Grass Ice Lava Space; do
    ENV=(--seed "$SEED" --autoplay --env "$env")
    moments "$SCRATCH/$env.txt" 20 "${ENV[@]}"
    shot "20-run-$env" "$(plus "$(frame_of "$SCRATCH/$env.txt" "game state Countdown -> Gameplay")" 240)" "${ENV[@]}"
done

# ---- every hazard kind, in the hardest difficulty record (all four are on there) -------------
HARD=(--seed "$HAZARD_SEED" --autoplay --env Grass --difficulty last)
moments "$SCRATCH/hard.txt" 120 "${HARD[@]}"
shot 30-spikes-out "$(plus "$(frame_of "$SCRATCH/hard.txt" "spikes out")" 10)" "${HARD[@]}"
shot 31-turret-beam "$(plus "$(frame_of "$SCRATCH/hard.txt" "turret beam")" 10)" "${HARD[@]}"
shot 32-incoming-reticle "$(plus "$(frame_of "$SCRATCH/hard.txt" "reticle shown")" 10)" "${HARD[@]}"
incoming=$(frame_of "$SCRATCH/hard.txt" "incoming block flies")
shot 33-incoming-block-hangs "$(plus "$incoming" 10)" "${HARD[@]}"
shot 34-incoming-block-lands "$(plus "$incoming" 30)" "${HARD[@]}"
shot 35-slime-ball-train "$(plus "$(frame_of "$SCRATCH/hard.txt" "slime balls")" 4)" "${HARD[@]}"

# ---- the magnet boost pulling coins (the second pull: the first comes with the crane) -------
MAGNET=(--seed "$SEED" --autoplay --env Grass --boost Magnet)
moments "$SCRATCH/magnet.txt" 30 "${MAGNET[@]}"
shot 40-magnet-pulls-a-coin "$(plus "$(frame_of "$SCRATCH/magnet.txt" "magnet pulls a coin" 2)" 3)" "${MAGNET[@]}"

# ---- the three secret rooms, entered the debug way once play starts ------------------------
for room in 0 1 2; do
    ROOM=(--seed "$SEED" --secret-room "$room")
    moments "$SCRATCH/room$room.txt" 10 "${ROOM[@]}"
    shot "5$room-secret-room-$room" "$(plus "$(frame_of "$SCRATCH/room$room.txt" "secret room entered")" 60)" "${ROOM[@]}"
done
