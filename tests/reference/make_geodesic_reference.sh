#!/bin/sh
# Destination points on WGS84 from GeographicLib's GeodSolve, for the circle and
# radial tests. Output lines: lat lon bearing km lat2 lon2
set -e
run() { # lat lon km bearings...
  lat=$1; lon=$2; km=$3; shift 3
  for b in "$@"; do
    set -- $(echo "$lat $lon $b $(echo "$km * 1000" | bc)" | GeodSolve -p 10)
    echo "$lat $lon $b $km $1 $2"
  done
}
run -37.75 145 10 0 45 90 135 180 225 270 315 359 360
run 10 -170 500 0 90 200 270
run -33.5 151.25 100 0 30 60 90 120 150 180 210 240 270 300 330 360
