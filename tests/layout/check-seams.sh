#!/usr/bin/env bash
# The game reaches outside services only through the interfaces it sees: no file of src/game or
# src/framework includes a stand-in's header (the simulated networks, their thread and behaviour, the
# services' overlay, the platform back-ends). Those are for src/services, src/app (where the
# implementations are chosen) and the tests. A new stand-in header belongs in the list below. The
# hub itself (src/services/ServiceHub.* and ServiceBackends.h) includes none either: it runs the
# backends it is given, so a platform's binding never edits it.
#
# Usage: check-seams.sh SOURCE_ROOT   prints each offending include; exits 1 when there is one
#        check-seams.sh --self-check  proves on a scratch tree that an offending include is found
set -uo pipefail

stand_ins=(
  'services/ads/MediationNetwork\.h'
  'services/ads/AdManagerNetwork\.h'
  'services/ads/AdNetworkBase\.h'
  'services/ads/AdNetworkThread\.h'
  'services/ads/AdBehaviour\.h'
  'services/ads/Creatives\.h'
  'services/overlay/'
  'services/analytics/Analytics\.h'
  'services/review/ReviewService\.h'
  'services/remoteconfig/RemoteConfigService\.h'
  'services/notifications/DesktopNotifications\.h'
  'services/StandInServices\.h'
)
hub_files=(src/services/ServiceHub.h src/services/ServiceHub.cpp src/services/ServiceBackends.h)

check() {  # ROOT
  local root=$1 pattern found=0
  for dir in src/game src/framework; do
    [ -d "$root/$dir" ] || { echo "check-seams: $root/$dir is missing" >&2; return 2; }
  done
  pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($(IFS='|'; echo "${stand_ins[*]}"))"
  while IFS= read -r hit; do
    echo "check-seams: the game includes a stand-in: $hit" >&2
    found=1
  done < <(grep -rnE --include='*.h' --include='*.cpp' "$pattern" "$root/src/game" "$root/src/framework")
  for file in "${hub_files[@]}"; do
    [ -f "$root/$file" ] || continue
    while IFS= read -r hit; do
      echo "check-seams: the hub includes a stand-in: $root/$file:$hit" >&2
      found=1
    done < <(grep -nE "$pattern" "$root/$file")
  done
  return $found
}

if [ "${1:-}" = "--self-check" ]; then
  scratch=$(mktemp -d /tmp/check-seams.XXXXXX)
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch/src/game/ads" "$scratch/src/framework"
  printf '#include "services/ads/MediationSdk.h"\n' > "$scratch/src/game/ads/Good.cpp"
  check "$scratch" 2>/dev/null || { echo "check-seams: an interface's include was refused" >&2; exit 1; }
  printf '// #include "services/ads/MediationNetwork.h" is only a comment here\n' > "$scratch/src/framework/Note.h"
  check "$scratch" 2>/dev/null || { echo "check-seams: a comment was taken for an include" >&2; exit 1; }
  printf '  #include "services/overlay/ServiceOverlay.h"\n' > "$scratch/src/game/ads/Bad.cpp"
  check "$scratch" 2>/dev/null && { echo "check-seams: a stand-in's include went unnoticed" >&2; exit 1; }
  rm "$scratch/src/game/ads/Bad.cpp"
  mkdir -p "$scratch/src/services"
  printf '#include "services/ServiceBackends.h"\n' > "$scratch/src/services/ServiceHub.cpp"
  check "$scratch" 2>/dev/null || { echo "check-seams: the hub's own include was refused" >&2; exit 1; }
  printf '#include "services/StandInServices.h"\n' >> "$scratch/src/services/ServiceHub.cpp"
  check "$scratch" 2>/dev/null && { echo "check-seams: the hub's stand-in include went unnoticed" >&2; exit 1; }
  exit 0
fi
[ $# -eq 1 ] || { echo "usage: $0 SOURCE_ROOT | --self-check" >&2; exit 2; }
check "$1"
