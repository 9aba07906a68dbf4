#!/bin/bash
# Makes the GeoJSON reader fixtures in this folder with GDAL's GeoJSON driver
# (gdal-bin): all seven geometry types, name/stroke properties and a root crs.
# Run it from anywhere: bash tests/data/geojson/make_fixtures.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat > geometries.csv <<'CSV'
WKT,name,stroke
"POINT (151.2 -33.9)",Sydney,#ff0000
"POINT Z (144.9631 -37.8136 31.5)",Melbourne,
"MULTIPOINT ((1 2),(3 4))",Pair,blue
"LINESTRING (150 -34,150.5 -34.5,151 -34.25)",Road,#00ff00
"LINESTRING Z (149 -35 600,149.1 -35.1 610)",,
"MULTILINESTRING ((10 10,11 11),(12 12,13 13,14 14))",Rivers,#112233
"POLYGON ((140 -30,141 -30,141 -31,140 -31,140 -30),(140.2 -30.2,140.4 -30.2,140.4 -30.4,140.2 -30.2))",Lake &amp; <b>Isle</b>,
"MULTIPOLYGON (((20 20,21 20,21 21,20 20)),((22 22,23 22,23 23,22 22)))",Islands,#0000ff80
"GEOMETRYCOLLECTION (POINT (5 6),LINESTRING (7 8,9 10))",Mixed,#123456
CSV
# -a_srs gives the root "crs" member (OGC CRS84 name).
ogr2ogr -f GeoJSON "$here/gdal_geometries.geojson" geometries.csv \
    -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO -a_srs EPSG:4326 \
    -nln geometries -lco COORDINATE_PRECISION=7

# Empty fields as JSON null (as GDAL writes unset fields), "color" beside
# "stroke", and a polygon with a third coordinate.
cat > nulls.csv <<'CSV'
WKT,name,stroke,color
"POINT (10 20)",,,#00ff00
"LINESTRING (0 0,1 1)",Edge,,
"POLYGON Z ((1 1 5,2 1 6,2 2 7,1 1 5))",,purple,red
CSV
ogr2ogr -f GeoJSON "$here/gdal_nulls.geojson" nulls.csv \
    -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO -oo EMPTY_STRING_AS_NULL=YES \
    -a_srs EPSG:4326 -nln nulls
