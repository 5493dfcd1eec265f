#!/usr/bin/env bash
# Fails when a source file under src/ includes a header of a layer above its own. The
# layers, from the bottom: platform, common, imaging, objects with text (and the upload
# engine) beside them, documents, editor, gallery, app. A folder's ui/ part belongs to
# its layer.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A rank=(
  [platform]=0 [common]=1 [imaging]=2
  [objects]=3 [text]=3 [upload]=3
  [documents]=4 [editor]=5 [gallery]=6 [app]=7
)

failed=0
while IFS= read -r -d '' file; do
  layer=${file#src/}
  layer=${layer%%/*}
  own=${rank[$layer]:-}
  if [ -z "$own" ]; then
    echo "$file: src/$layer is not a known layer"
    failed=1
    continue
  fi
  while IFS= read -r line; do
    number=${line%%:*}
    target=${line#*:}
    target=${target#*\"}
    target=${target%%/*}
    theirs=${rank[$target]:-}
    [ -n "$theirs" ] || continue
    if [ "$theirs" -gt "$own" ]; then
      echo "$file:$number includes a header of $target/, a layer above $layer/"
      failed=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' "$file" || true)
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print0)

if [ "$failed" != 0 ]; then
  echo "layer check failed: a layer includes only the layers below it"
  exit 1
fi
echo "layer check passed"
