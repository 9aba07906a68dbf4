#!/usr/bin/env bash
# Reference latitude/longitude (GDA94) of AMG grid positions, from PROJ's
# cs2cs: the grid inverted on the datum's ellipsoid, then AGD66/AGD84 moved
# to GDA94 with the same three translations the program uses.
# Writes amg_reference.txt: datum zone easting northing latitude longitude.
set -eu
cd "$(dirname "$0")"
points="55 273741.2966 5796489.7769
56 334368.6336 6250948.3454
50 391000.0 6466000.0
54 650000.5 7000000.0
52 420000.0 8600000.0
55 500000.0 10000000.0"
declare -A shift=([0]="-127.8,-52.3,152.9" [1]="-128.5,-53.0,153.4")
{
  echo "# datum zone easting northing latitude longitude (cs2cs $(cs2cs 2>&1 | head -n1 | awk '{print $2}'))"
  for datum in 0 1 2; do
    while read -r zone e n; do
      if [ "$datum" = 2 ]; then
        src="+proj=utm +zone=$zone +south +ellps=GRS80 +units=m +no_defs"
        dst="+proj=longlat +ellps=GRS80 +no_defs"
      else
        src="+proj=utm +zone=$zone +south +ellps=aust_SA +towgs84=${shift[$datum]} +units=m +no_defs"
        dst="+proj=longlat +ellps=GRS80 +towgs84=0,0,0 +no_defs"
      fi
      read -r lon lat _ < <(echo "$e $n" | cs2cs -f %.10f $src +to $dst)
      echo "$datum $zone $e $n $lat $lon"
    done <<< "$points"
  done
} > amg_reference.txt
