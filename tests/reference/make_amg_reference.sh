#!/bin/sh
# Reference latitudes/longitudes (GDA94) for grid coordinates on AGD66, AGD84
# and GDA94, from PROJ's cs2cs. Two columns per datum:
#   epsg: the EPSG operation cs2cs chooses (AGD66/AGD84 shifts with EPSG parameters);
#   3par: the same grid with the three-parameter geocentric translation the
#         program uses (-127.8,-52.3,152.9 and -128.5,-53.0,153.4).
# Output lines: zone easting northing datum kind lat lon
set -e
points="56 334368.6336 6250948.3454
55 273741.2966 5796489.7769
56 502000 6960000
54 280000 6130000
50 392000 6465000"
echo "$points" | while read zone e n; do
  for d in 66 84 94; do
    case $d in
      66) code=202$zone; tow=-127.8,-52.3,152.9 ;;
      84) code=203$zone; tow=-128.5,-53.0,153.4 ;;
      94) code=283$zone; tow= ;;
    esac
    set -- $(echo "$e $n" | cs2cs -d 9 EPSG:$code EPSG:4283)
    echo "$zone $e $n $d epsg $1 $2"
    if [ -n "$tow" ]; then
      set -- $(echo "$e $n" | cs2cs -d 9 -f %.9f +proj=utm +zone=$zone +south +ellps=aust_SA \
        +towgs84=$tow +to +proj=longlat +ellps=GRS80 +towgs84=0,0,0)
      echo "$zone $e $n $d 3par $2 $1"
    fi
  done
done
