#!/bin/sh
# Positions the GeoJSON writer adds between two line vertices: the WGS84
# geodesic from GeographicLib's GeodSolve cut into n equal steps.
# Output lines: lat1 lon1 lat2 lon2 n i lat lon
set -e
run() { # lat1 lon1 lat2 lon2 n
  set -- $1 $2 $3 $4 $5 $(echo "$1 $2 $3 $4" | GeodSolve -i -p 10)
  # $6 az1, $7 az2, $8 s12 (metres)
  i=1
  while [ $i -lt $5 ]; do
    s=$(echo "scale=6; $8 * $i / $5" | bc)
    echo "$1 $2 $3 $4 $5 $i $(echo "$1 $2 $6 $s" | GeodSolve -p 10 | cut -d' ' -f1,2)"
    i=$((i + 1))
  done
}
run 0 0 0 10 10
run -33.9 151.2 -37.8 144.9 6
run 10 179 12 -179 2
run 50 -5 60 30 35
