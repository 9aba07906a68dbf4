#!/bin/bash
# Makes the GPX and OpenStreetMap reader fixtures in this folder with other
# GIS tools: gpsbabel (GPX 1.0, GPX 1.1, OSM XML) and GDAL's GPX driver.
# Run it from anywhere: bash tests/data/gpx/make_fixtures.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Waypoints (one with an elevation, one with a non-ASCII name), a route and a
# track of two segments, for gpsbabel to write out again.
cat > trip.gpx <<'GPX'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="hand" xmlns="http://www.topografix.com/GPX/1/1">
<wpt lat="-33.856784" lon="151.215297"><ele>5.5</ele><name>Opera House</name></wpt>
<wpt lat="-27.470125" lon="153.021072"><name>Brisbane Café</name></wpt>
<rte><name>Harbour</name>
<rtept lat="-33.8610" lon="151.2100"><name>Quay</name></rtept>
<rtept lat="-33.8523" lon="151.2108"/>
<rtept lat="-33.8400" lon="151.2300"><ele>12</ele></rtept>
</rte>
<trk><name>Walk</name>
<trkseg>
<trkpt lat="-34.100001" lon="150.100002"><ele>10.25</ele></trkpt>
<trkpt lat="-34.200003" lon="150.200004"><ele>11</ele></trkpt>
<trkpt lat="-34.300005" lon="150.300006"/>
</trkseg>
<trkseg>
<trkpt lat="-34.4" lon="150.4"><ele>13</ele></trkpt>
<trkpt lat="-34.5" lon="150.5"><ele>14</ele></trkpt>
</trkseg>
</trk>
</gpx>
GPX
gpsbabel -i gpx -f trip.gpx -o gpx,gpxver=1.0 -F "$here/gpsbabel_10.gpx"
gpsbabel -i gpx -f trip.gpx -o gpx,gpxver=1.1 -F "$here/gpsbabel_11.gpx"
gpsbabel -i gpx -f trip.gpx -o osm -F "$here/gpsbabel.osm"

# GDAL: waypoints, a route and a track of two segments from CSV layers,
# gathered in one SQLite file and written as one GPX file.
cat > waypoints.csv <<'CSV'
WKT,name,ele
"POINT (151.2153 -33.8568)",Opera House,5.5
"POINT (144.9631 -37.8136)",Melbourne,
CSV
cat > routes.csv <<'CSV'
WKT,name
"LINESTRING Z (149.13 -35.2809 580,149.2 -35.3 600,149.25 -35.35 612.25)",Canberra run
CSV
cat > tracks.csv <<'CSV'
WKT,name
"MULTILINESTRING Z ((150.1 -34.1 10,150.2 -34.2 11,150.3 -34.3 12.5),(150.4 -34.4 13,150.5 -34.5 14))",Two legs
CSV
open=(-oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO -a_srs EPSG:4326)
ogr2ogr -f SQLite layers.sqlite waypoints.csv -nln waypoints "${open[@]}" -nlt POINT \
    -oo AUTODETECT_TYPE=YES
ogr2ogr -update -f SQLite layers.sqlite routes.csv -nln routes "${open[@]}" -nlt LINESTRINGZ
ogr2ogr -update -f SQLite layers.sqlite tracks.csv -nln tracks "${open[@]}" -nlt MULTILINESTRINGZ
rm -f "$here/gdal.gpx"
ogr2ogr -f GPX "$here/gdal.gpx" layers.sqlite waypoints routes tracks
