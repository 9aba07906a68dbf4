#!/bin/bash
# Makes the KML reader fixtures in this folder with other GIS tools:
# GDAL's KML and LIBKML drivers (gdal-bin) and gpsbabel.
# Run it from anywhere: bash tests/data/kml/make_fixtures.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Every geometry kind, with per-feature styles (OGR style strings).
cat > geometries.csv <<'CSV'
WKT,Name,OGR_STYLE
"POINT (151.2 -33.9)",Sydney,"LABEL(c:#00FF00)"
"POINT Z (144.9631 -37.8136 31.5)",Melbourne,
"LINESTRING (150 -34,150.5 -34.5,151 -34.25)",Road,"PEN(c:#0000FF,w:3px)"
"LINESTRING Z (149 -35 600,149.1 -35.1 610)",Ridge,
"POLYGON ((140 -30,141 -30,141 -31,140 -31,140 -30),(140.2 -30.2,140.4 -30.2,140.4 -30.4,140.2 -30.2))",Lake,"BRUSH(fc:#80FF8000);PEN(c:#112233)"
"MULTIPOINT ((1 2),(3 4))",Pair,
"MULTILINESTRING ((10 10,11 11),(12 12,13 13,14 14))",Rivers,
"MULTIPOLYGON (((20 20,21 20,21 21,20 20)),((22 22,23 22,23 23,22 22)))",Islands,
CSV
ogr2ogr -f KML "$here/gdal_geometries.kml" geometries.csv \
    -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO -dsco NameField=Name
ogr2ogr -f LIBKML "$here/libkml_geometries.kml" geometries.csv \
    -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO

# Altitude modes as LIBKML writes them from an altitudeMode field.
cat > altitude.csv <<'CSV'
WKT,name,altitudeMode
"POINT Z (151.2 -33.9 100)",Abs,absolute
"POINT Z (151.3 -33.8 25)",Rel,relativeToGround
"POINT Z (151.4 -33.7 999)",Clamped,clampToGround
"LINESTRING Z (150 -34 50,150.5 -34.5 60)",RelLine,relativeToGround
CSV
ogr2ogr -f LIBKML "$here/libkml_altitude.kml" altitude.csv \
    -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO

# Shared styles referred to by styleUrl (LIBKML turns the StyleMap into a Style).
cat > styles.kml <<'KML'
<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2">
<Document>
<Style id="red"><LineStyle><color>ff0000ff</color><width>2</width></LineStyle><LabelStyle><color>ff00ffff</color></LabelStyle><PolyStyle><color>7f00ff00</color></PolyStyle></Style>
<Style id="blue"><LineStyle><color>ffff0000</color></LineStyle><LabelStyle><color>ffff00ff</color></LabelStyle></Style>
<StyleMap id="hl"><Pair><key>highlight</key><styleUrl>#blue</styleUrl></Pair><Pair><key>normal</key><styleUrl>#red</styleUrl></Pair></StyleMap>
<Placemark><name>A</name><styleUrl>#hl</styleUrl><Point><coordinates>151.2,-33.9</coordinates></Point></Placemark>
<Placemark><name>B</name><styleUrl>#blue</styleUrl><LineString><coordinates>1,2 3,4</coordinates></LineString></Placemark>
<Placemark><name>C</name><styleUrl>#hl</styleUrl><Polygon><outerBoundaryIs><LinearRing><coordinates>1,1 2,1 2,2 1,1</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>
</Document>
</kml>
KML
ogr2ogr -f LIBKML "$here/libkml_styles.kml" styles.kml 2>/dev/null

# Waypoints, a route and a two-segment track with times: gpsbabel writes
# StyleMaps with normal and highlight pairs, LineStrings and a gx:Track.
cat > trip.gpx <<'GPX'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="fixture" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="-33.8688" lon="151.2093"><ele>58</ele><name>Sydney &amp; Co</name></wpt>
  <wpt lat="-35.2809" lon="149.1300"><name>Canberra</name></wpt>
  <rte><name>Hume</name>
    <rtept lat="-33.9" lon="151.0"><name>R1</name></rtept>
    <rtept lat="-34.5" lon="150.0"><name>R2</name></rtept>
    <rtept lat="-35.3" lon="149.1"><name>R3</name></rtept>
  </rte>
  <trk><name>Walk</name>
    <trkseg>
      <trkpt lat="-33.86" lon="151.20"><ele>10</ele><time>2024-03-01T10:00:00Z</time></trkpt>
      <trkpt lat="-33.87" lon="151.21"><ele>12.5</ele><time>2024-03-01T10:05:00Z</time></trkpt>
      <trkpt lat="-33.88" lon="151.22"><ele>15</ele><time>2024-03-01T10:10:00Z</time></trkpt>
    </trkseg>
    <trkseg>
      <trkpt lat="-33.90" lon="151.25"><ele>20</ele><time>2024-03-01T11:00:00Z</time></trkpt>
      <trkpt lat="-33.91" lon="151.26"><ele>21</ele><time>2024-03-01T11:05:00Z</time></trkpt>
    </trkseg>
  </trk>
</gpx>
GPX
gpsbabel -i gpx -f trip.gpx -o kml,track=1,points=0,line_color=ff00aa55 -F trip.kml
# The snippet carries the time of the run; drop it so the file stays the same.
grep -v '<snippet>Created' trip.kml > "$here/gpsbabel_trip.kml"
echo "fixtures written to $here"
