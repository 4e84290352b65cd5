#!/usr/bin/env bash
# Copies the screenshots that the guides show from what the test suite keeps in
# build/dev/artefacts/ (the window tests and the week page test make them) into
# docs/images/. Run tools/test.sh first.
#   tools/docs/update-screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
artefacts=build/dev/artefacts
declare -A shots=(
  [main-window.png]="Form2-1-Liberation Sans.png"
  [settings-general.png]="Form1-1-Liberation Sans.png"
  [settings-connection.png]="Form1-2-Liberation Sans.png"
  [week-page.png]="week-page-1024.png"
)
for image in "${!shots[@]}"; do
  source_file="$artefacts/${shots[$image]}"
  [[ -s "$source_file" ]] || { echo "no $source_file: run tools/test.sh first" >&2; exit 1; }
  cp "$source_file" "docs/images/$image"
done
echo "docs/images: ${!shots[*]}"
