#!/usr/bin/env bash
# Converts the same large point lists with the project's converter
# (pointry-convert), GDAL's ogr2ogr and GPSBabel, and prints a table of median
# wall time, peak memory and the ratios to ogr2ogr measured in this run.
#
#   bash bench/compare-tools.sh [BUILD_DIR]      (default: build)
#
# Environment: REPS (runs per tool and case, default 3; 0 only writes the
# inputs), WORK (folder for the generated inputs and the outputs, kept; default
# a new temporary folder, removed at the end), LIMIT (seconds a run may take
# before it is stopped and shown as "> LIMIT", default 900), CASES (the cases
# to run, default all: gpx2json gpx2kml json2json wpt2json wpt2kml wpt2txt).
# The runs alternate between the tools, so that other load on the machine
# falls on all of them alike; the table shows medians.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
reps=${REPS:-3}
limit=${LIMIT:-900}

# Dependencies: the reference tools and GNU time for peak memory.
need=()
command -v ogr2ogr >/dev/null || need+=(gdal-bin)
command -v gpsbabel >/dev/null || need+=(gpsbabel)
[ -x /usr/bin/time ] || need+=(time)
command -v awk >/dev/null || need+=(gawk)
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}" >&2
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

convert=$build/PointryConvert/pointry-convert
if [ ! -x "$convert" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target pointry-convert -j4 >/dev/null
fi
convert=$(cd "$(dirname "$convert")" && pwd)/pointry-convert

work=${WORK:-$(mktemp -d -t pointry-compare.XXXXXX)}
mkdir -p "$work"
cleanup() { [ -n "${WORK:-}" ] || rm -rf "$work"; }
trap cleanup EXIT

# ---------------------------------------------------------------- inputs
track=$work/track-1m.gpx
waypoints=$work/waypoints-1m.gpx
trackjson=$work/track-1m.geojson
echo "Generating inputs in $work ..." >&2
# One track of 1,000,000 points in ten segments, with elevations and times.
awk 'BEGIN {
  n = 1000000; seg = n / 10
  print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
  print "<gpx version=\"1.1\" creator=\"compare-tools\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
  print "<trk><name>Compare track</name>"
  for (i = 0; i < n; i++) {
    if (i % seg == 0) print (i == 0 ? "<trkseg>" : "</trkseg>\n<trkseg>")
    printf "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%.2f</ele><time>2024-03-%02dT%02d:%02d:%02dZ</time></trkpt>\n",
      -33.5 - i * 0.0000013, 150.25 + i * 0.0000021, 100 + (i % 5000) * 0.25,
      1 + int(i / 86400) % 28, int(i / 3600) % 24, int(i / 60) % 60, i % 60
  }
  print "</trkseg>\n</trk>\n</gpx>"
}' > "$track"
# 1,000,000 named waypoints with elevations.
awk 'BEGIN {
  n = 1000000
  print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
  print "<gpx version=\"1.1\" creator=\"compare-tools\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
  for (i = 0; i < n; i++)
    printf "<wpt lat=\"%.6f\" lon=\"%.6f\"><ele>%.1f</ele><name>WP%07d</name></wpt>\n",
      -44 + (i % 400) * 0.05, 113 + int(i / 400) * 0.016, (i % 977) * 1.5, i
  print "</gpx>"
}' > "$waypoints"
# The GeoJSON input: the track as this program writes it (1,000,000 positions).
rm -f "$trackjson"
"$convert" "$track" "$trackjson"
[ "$reps" -gt 0 ] || exit 0

# ---------------------------------------------------------------- runs
# run NAME OUTPUT COMMAND...: one timed run; appends "milliseconds kib" to
# $work/NAME.times, or "timeout" when it was stopped after LIMIT seconds.
run() {
  local name=$1 out=$2
  shift 2
  rm -f "$out"
  sync
  local start end rc=0
  start=$(date +%s%N)
  /usr/bin/time -v -o "$work/time.txt" timeout "$limit" "$@" >"$work/run.log" 2>&1 || rc=$?
  end=$(date +%s%N)
  if [ "$rc" -eq 124 ]; then
    echo "timeout" >>"$work/$name.times"
    return
  fi
  if [ "$rc" -ne 0 ]; then
    echo "FAILED: $*" >&2
    cat "$work/run.log" >&2
    exit 1
  fi
  local kib
  kib=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
  echo "$(( (end - start) / 1000000 )) $kib" >>"$work/$name.times"
}

declare -A label
cases=(gpx2json gpx2kml json2json wpt2json wpt2kml wpt2txt)
label[gpx2json]="GPX track 1M -> GeoJSON"
label[gpx2kml]="GPX track 1M -> KML"
label[json2json]="GeoJSON 1M -> GeoJSON"
label[wpt2json]="GPX 1M waypoints -> GeoJSON"
label[wpt2kml]="GPX 1M waypoints -> KML"
# Own text; the other tools write their CSV (GPSBabel's unicsv, GDAL's CSV
# with X and Y columns) as the nearest text list they have.
label[wpt2txt]="GPX 1M waypoints -> text"
[ -z "${CASES:-}" ] || read -r -a cases <<<"$CASES"

# tools_of CASE: the tools compared in that case, the project's converter first.
tools_of() {
  case $1 in
    gpx2json) echo "pointry ogr2ogr gpsbabel" ;;
    gpx2kml) echo "pointry ogr2ogr" ;;
    json2json) echo "pointry ogr2ogr" ;;
    wpt2json | wpt2kml | wpt2txt) echo "pointry ogr2ogr gpsbabel" ;;
  esac
}

# run_case CASE TOOL
run_case() {
  local c=$1 t=$2 o=$work/out-$1-$2
  case $c:$t in
    gpx2json:pointry) run "$c-$t" "$o.geojson" "$convert" "$track" "$o.geojson" ;;
    gpx2json:ogr2ogr) run "$c-$t" "$o.geojson" ogr2ogr -f GeoJSON -oo GPX_ELE_AS_25D=YES "$o.geojson" "$track" tracks ;;
    gpx2json:gpsbabel) run "$c-$t" "$o.geojson" gpsbabel -i gpx -f "$track" -o geojson -F "$o.geojson" ;;
    gpx2kml:pointry) run "$c-$t" "$o.kml" "$convert" "$track" "$o.kml" ;;
    gpx2kml:ogr2ogr) run "$c-$t" "$o.kml" ogr2ogr -f KML -oo GPX_ELE_AS_25D=YES "$o.kml" "$track" tracks ;;
    json2json:pointry) run "$c-$t" "$o.geojson" "$convert" "$trackjson" "$o.geojson" ;;
    json2json:ogr2ogr) run "$c-$t" "$o.geojson" ogr2ogr --config OGR_GEOJSON_MAX_OBJ_SIZE 0 -f GeoJSON "$o.geojson" "$trackjson" ;;
    wpt2json:pointry) run "$c-$t" "$o.geojson" "$convert" "$waypoints" "$o.geojson" ;;
    wpt2json:ogr2ogr) run "$c-$t" "$o.geojson" ogr2ogr -f GeoJSON -oo GPX_ELE_AS_25D=YES "$o.geojson" "$waypoints" waypoints ;;
    wpt2json:gpsbabel) run "$c-$t" "$o.geojson" gpsbabel -i gpx -f "$waypoints" -o geojson -F "$o.geojson" ;;
    wpt2kml:pointry) run "$c-$t" "$o.kml" "$convert" "$waypoints" "$o.kml" ;;
    wpt2kml:ogr2ogr) run "$c-$t" "$o.kml" ogr2ogr -f KML "$o.kml" "$waypoints" waypoints ;;
    wpt2kml:gpsbabel) run "$c-$t" "$o.kml" gpsbabel -i gpx -f "$waypoints" -o kml -F "$o.kml" ;;
    wpt2txt:pointry) run "$c-$t" "$o.pointry" "$convert" "$waypoints" "$o.pointry" ;;
    wpt2txt:ogr2ogr) run "$c-$t" "$o.csv" ogr2ogr -f CSV -lco GEOMETRY=AS_XY "$o.csv" "$waypoints" waypoints ;;
    wpt2txt:gpsbabel) run "$c-$t" "$o.csv" gpsbabel -i gpx -f "$waypoints" -o unicsv -F "$o.csv" ;;
  esac
}

rm -f "$work"/*.times
for ((r = 1; r <= reps; r++)); do
  echo "Round $r of $reps ..." >&2
  for c in "${cases[@]}"; do
    tools=($(tools_of "$c"))
    # Alternate the order from round to round as well.
    if ((r % 2 == 0)); then
      tools=($(printf '%s\n' "${tools[@]}" | tac))
    fi
    for t in "${tools[@]}"; do
      run_case "$c" "$t"
    done
  done
done

# ---------------------------------------------------------------- table
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '\nInputs: %s (%d MB), %s (%d MB), %s (%d MB)\n' \
  "$(basename "$track")" $(( $(stat -c %s "$track") / 1000000 )) \
  "$(basename "$trackjson")" $(( $(stat -c %s "$trackjson") / 1000000 )) \
  "$(basename "$waypoints")" $(( $(stat -c %s "$waypoints") / 1000000 ))
printf 'Median of %d alternating runs per tool; ratios are pointry-convert / tool, same run.\n\n' "$reps"
printf '%-30s %-9s %9s %10s %11s %11s\n' "case" "tool" "wall s" "peak MiB" "time ratio" "mem ratio"
printf '%-30s %-9s %9s %10s %11s %11s\n' "----" "----" "------" "--------" "----------" "---------"
for c in "${cases[@]}"; do
  pt=""
  pm=""
  for t in $(tools_of "$c"); do
    if grep -q timeout "$work/$c-$t.times"; then
      printf '%-30s %-9s %9s %10s %11s %11s\n' "${label[$c]}" "$t" "> $limit" "-" "-" "-"
      continue
    fi
    ms=$(cut -d' ' -f1 "$work/$c-$t.times" | median)
    kib=$(cut -d' ' -f2 "$work/$c-$t.times" | median)
    if [ "$t" = pointry ]; then
      pt=$ms
      pm=$kib
      tr="" mr=""
    else
      tr=$(awk -v a="$pt" -v b="$ms" 'BEGIN { printf "%.2f", a / b }')
      mr=$(awk -v a="$pm" -v b="$kib" 'BEGIN { printf "%.2f", a / b }')
    fi
    printf '%-30s %-9s %9.2f %10.0f %11s %11s\n' "${label[$c]}" "$t" \
      "$(awk -v v="$ms" 'BEGIN { print v / 1000 }')" "$(awk -v v="$kib" 'BEGIN { print v / 1024 }')" "$tr" "$mr"
  done
done
# The own text writer against the GeoJSON writer, same waypoints, same runs.
[ -f "$work/wpt2txt-pointry.times" ] && [ -f "$work/wpt2json-pointry.times" ] || exit 0
text_ms=$(cut -d' ' -f1 "$work/wpt2txt-pointry.times" | median)
json_ms=$(cut -d' ' -f1 "$work/wpt2json-pointry.times" | median)
printf '\npointry-convert, 1M waypoints: own text / GeoJSON time ratio %s\n' \
  "$(awk -v a="$text_ms" -v b="$json_ms" 'BEGIN { printf "%.2f", a / b }')"
