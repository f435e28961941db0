#!/usr/bin/env bash
# Passes when no browser started from this build tree is still running (it may take a
# second or two to notice that its pipe has closed).
build="$1"
for _ in $(seq 1 40); do
  left=$(ps -eo pid=,args= | grep -F -- "--user-data-dir=$build/" | grep -v -F grep || true)
  [ -z "$left" ] && { echo "no browser process left"; exit 0; }
  sleep 0.5
done
echo "browser processes still running:"; echo "$left"
exit 1
