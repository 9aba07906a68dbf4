#!/usr/bin/env python3
"""Writes the geodesy reference tables of the unit tests with independent tools.

GeographicLib's GeodSolve (geographiclib-tools) for geodesics on WGS84 and on
the 6371 km sphere, PROJ's cs2cs for the Australian grids, PROJ's cct for the
abridged Molodensky shift and for the globe view (cart + topocentric).
Run from anywhere: python3 tests/data/geodesy/make_reference.py
"""
import os
import random
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))


def run(cmd, lines):
    out = subprocess.run(cmd, input="\n".join(lines) + "\n", capture_output=True,
                         text=True, check=True).stdout
    return [l.split() for l in out.strip().splitlines()]


def write(name, header, rows):
    with open(os.path.join(HERE, name), "w", newline="\n") as f:
        for h in header:
            f.write("# " + h + "\n")
        for r in rows:
            f.write(" ".join(r) + "\n")


def fmt(v):
    return repr(float(v))


rng = random.Random(20240607)

# Inverse geodesics: general pairs, then nearly antipodal pairs.
general = [(-33.8688, 151.2093, 51.5, -0.12), (10, 20, 30, 20), (0, 0, 0, 10),
           (0, 0, 0.5, 179.5), (0, 0, 0.5, 179.7), (30, 0, -30, 180), (0, 0, 0, 180),
           (89.9, 0, -89.9, 0.5), (-45, 170, 45, -170), (0, -179.5, 0, 179.5),
           (60, 10, 60.0001, 10.0001), (-12.5, 130.8, -12.5, 130.8000001)]
for _ in range(150):
    general.append((round(rng.uniform(-89.9, 89.9), 6), round(rng.uniform(-180, 180), 6),
                    round(rng.uniform(-89.9, 89.9), 6), round(rng.uniform(-180, 180), 6)))
antipodal = []
for lat1 in (0, 0.05, 0.2, 1, 3, 10, 30, 60, 85):
    for dlat in (-0.5, -0.1, 0, 0.1, 0.5):
        for lon12 in (179, 179.5, 179.7, 179.8, 179.9, 179.97, 179.99, 180):
            antipodal.append((lat1, 0.0, -lat1 + dlat, lon12))
            # The same pair reversed, westwards and away from longitude 0.
            antipodal.append((-lat1 + dlat, -35.5, lat1, -35.5 - lon12))
# Along the equator on both sides of the point where it stops being shortest.
for lon12 in (179.39, 179.396, 179.3965, 179.397, -179.2):
    antipodal.append((0.0, 0.0, 0.0, lon12))
# Within a hair of exactly antipodal, on and off the opposite meridian.
for lat1 in (1, 30, 60, 89):
    for dlat in (-1e-4, -1e-7, 1e-7, 1e-4):
        for lon12 in (180, 180 - 1e-7, 180 - 1e-5):
            antipodal.append((lat1, 0.0, -lat1 + dlat, lon12))
for kind, pairs in (("general", general), ("antipodal", antipodal)):
    res = run(["GeodSolve", "-i", "-p", "9"], ["%r %r %r %r" % p for p in pairs])
    write("inverse_%s.txt" % kind,
          ["echo LAT1 LON1 LAT2 LON2 | GeodSolve -i -p 9 (WGS84)",
           "lat1 lon1 lat2 lon2 azi1 azi2 s12_metres (azi2 is the forward azimuth at point 2)"],
          [[fmt(v) for v in p] + r for p, r in zip(pairs, res)])

# Direct geodesics on WGS84.
direct = [(0, 0, 90, 1113195), (0, 179, 90, 222600), (-33.8688, 151.2093, 319.273, 16989231)]
for _ in range(120):
    direct.append((round(rng.uniform(-89, 89), 6), round(rng.uniform(-180, 180), 6),
                   round(rng.uniform(0, 360), 6), round(rng.uniform(0, 19900000), 3)))
res = run(["GeodSolve", "-p", "9"], ["%r %r %r %r" % p for p in direct])
write("direct_wgs84.txt",
      ["echo LAT1 LON1 AZI1 S12_METRES | GeodSolve -p 9 (WGS84)",
       "lat1 lon1 azi1 s12_metres lat2 lon2 azi2 (azi2 forward at point 2)"],
      [[fmt(v) for v in p] + r for p, r in zip(direct, res)])

# Sphere of radius 6371 km, both directions.
sphere_inv = [(0, 0, 0, 90), (0, 179, 0, -179)]
for _ in range(80):
    sphere_inv.append((round(rng.uniform(-89.9, 89.9), 6), round(rng.uniform(-180, 180), 6),
                       round(rng.uniform(-89.9, 89.9), 6), round(rng.uniform(-180, 180), 6)))
res = run(["GeodSolve", "-e", "6371000", "0", "-i", "-p", "9"],
          ["%r %r %r %r" % p for p in sphere_inv])
write("inverse_sphere.txt",
      ["echo LAT1 LON1 LAT2 LON2 | GeodSolve -e 6371000 0 -i -p 9",
       "lat1 lon1 lat2 lon2 azi1 azi2 s12_metres"],
      [[fmt(v) for v in p] + r for p, r in zip(sphere_inv, res)])
sphere_dir = [(0, 179, 90, 222400)]
for _ in range(80):
    sphere_dir.append((round(rng.uniform(-89, 89), 6), round(rng.uniform(-180, 180), 6),
                       round(rng.uniform(0, 360), 6), round(rng.uniform(0, 19000000), 3)))
res = run(["GeodSolve", "-e", "6371000", "0", "-p", "9"],
          ["%r %r %r %r" % p for p in sphere_dir])
write("direct_sphere.txt",
      ["echo LAT1 LON1 AZI1 S12_METRES | GeodSolve -e 6371000 0 -p 9",
       "lat1 lon1 azi1 s12_metres lat2 lon2 azi2"],
      [[fmt(v) for v in p] + r for p, r in zip(sphere_dir, res)])

# Australian grids: grid to geographic on the grid's own datum.
amg_rows = []
datums = ((0, "202", "EPSG:4202", range(49, 57)), (1, "203", "EPSG:4203", range(49, 57)),
          (2, "283", "EPSG:4283", range(49, 57)))
for datum, prefix, geog, zones in datums:
    for zone in zones:
        pts = [(500000.0, 10000000.0)] if zone == 55 else []
        for _ in range(4):
            pts.append((round(rng.uniform(250000, 750000), 4),
                        round(rng.uniform(5000000, 9950000), 4)))
        res = run(["cs2cs", "-f", "%.12f", "EPSG:%s%02d" % (prefix, zone), geog],
                  ["%r %r" % p for p in pts])
        for p, r in zip(pts, res):
            amg_rows.append([str(datum), str(zone), fmt(p[0]), fmt(p[1]), r[0], r[1]])
write("amg_grid.txt",
      ["echo E N | cs2cs -f %.12f EPSG:202ZZ EPSG:4202 (AGD66 / AMG), EPSG:203ZZ EPSG:4203",
       "(AGD84 / AMG), EPSG:283ZZ EPSG:4283 (GDA94 / MGA)",
       "datum zone easting northing lat lon"], amg_rows)

# Abridged Molodensky from the Australian National Spheroid to GRS80.
# df is chosen so that a*df + f*da is the program's fixed -0.594959323392456 m
# (1/298.257222101 - 1/298.25 would give -0.594947 m, 1e-10 degree apart).
df = (-0.594959323392456 - (1 / 298.25) * -23) / 6378160
shift_rows = []
for datum, (dx, dy, dz) in ((0, (-127.8, -52.3, 152.9)), (1, (-128.5, -53.0, 153.4))):
    pts = [(151.209308948, -33.868682834)]
    for _ in range(20):
        pts.append((round(rng.uniform(110, 155), 9), round(rng.uniform(-45, -9), 9)))
    cmd = ["cct", "-d", "12", "+proj=molodensky", "+a=6378160", "+rf=298.25", "+da=-23",
           "+df=%r" % df, "+dx=%r" % dx, "+dy=%r" % dy, "+dz=%r" % dz, "+abridged"]
    res = run(cmd, ["%r %r 0 0" % p for p in pts])
    for p, r in zip(pts, res):
        shift_rows.append([str(datum), fmt(p[1]), fmt(p[0]), r[1], r[0]])
write("datum_shift.txt",
      ["echo LON LAT 0 0 | cct -d 12 +proj=molodensky +a=6378160 +rf=298.25 +da=-23",
       "+df=%r +dx=DX +dy=DY +dz=DZ +abridged" % df,
       "datum lat lon lat_gda94 lon_gda94"], shift_rows)

# Globe view: WGS84 surface points in the view frame of a viewpoint at
# geocentric latitude/longitude and distance (east, north, up).
views = [(0, 0, 42164570), (-35, 150, 7000000), (60, -100, 12000000), (10, 40, 6478137)]
import math
globe_rows = []
for vlat, vlon, d in views:
    pl, ql = math.radians(vlat), math.radians(vlon)
    x0, y0, z0 = d * math.cos(pl) * math.cos(ql), d * math.cos(pl) * math.sin(ql), d * math.sin(pl)
    pts = [(vlat, vlon)]
    for _ in range(40):
        pts.append((round(vlat + rng.uniform(-60, 60), 6), round(vlon + rng.uniform(-60, 60), 6)))
    pts = [(max(-89.5, min(89.5, a)), b) for a, b in pts]
    cmd = ["cct", "-d", "6", "+proj=pipeline", "+step", "+proj=cart", "+ellps=WGS84", "+step",
           "+proj=topocentric", "+R=6378137", "+X_0=%r" % x0, "+Y_0=%r" % y0, "+Z_0=%r" % z0]
    res = run(cmd, ["%r %r 0 0" % (b, a) for a, b in pts])
    for p, r in zip(pts, res):
        globe_rows.append([fmt(vlat), fmt(vlon), fmt(d), fmt(p[0]), fmt(p[1]), r[0], r[1], r[2]])
write("globe_view.txt",
      ["echo LON LAT 0 0 | cct -d 6 +proj=pipeline +step +proj=cart +ellps=WGS84 +step",
       "+proj=topocentric +R=6378137 +X_0=X +Y_0=Y +Z_0=Z (the viewpoint; a sphere so that",
       "the frame is the geocentric one)",
       "view_lat view_lon view_dist lat lon east north up (metres)"], globe_rows)
