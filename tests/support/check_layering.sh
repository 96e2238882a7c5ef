#!/usr/bin/env bash
# Fails when code outside engine/ includes a platform library header directly.
set -u
root="$1"
pattern='#\s*include\s*[<"](SDL|SDL2/|GL/|epoxy/|bullet/|bt[A-Z]|Bullet|LinearMath/|AL/|al\.h|alc\.h|sndfile|sqlite3|ft2build|freetype|fontconfig|emscripten|GLES[23]/|vorbis/|ogg/)'
hits=$(grep -rnE "$pattern" "$root/game" "$root/framework" "$root/meshutility" "$root/joystick" 2>/dev/null)
if [ -n "$hits" ]; then
  echo "platform headers included outside engine/:"
  echo "$hits"
  exit 1
fi
echo "layering ok"
