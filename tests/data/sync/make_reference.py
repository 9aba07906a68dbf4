#!/usr/bin/env python3
"""Makes the sync reference tables in this folder with PROJ (proj, cs2cs).

Each table describes one made-up map picture of a map type: a '#params' line
with the picture's transform, then rows 'set,x,y,lat,lon'. The positions come
from PROJ's projections, not from the program's code:

- flatmap.csv     +proj=eqc on a sphere of radius 180/pi (x, y in degrees)
- mercator.csv    +proj=merc +R=1 (y is the Mercator ordinate ln tan(45 + lat/2))
- mercatorlike.csv +proj=mill +R=1 (Miller rows: a scale the program only knows
                  through its degree-6 polynomial)
- globemap.csv    the WGS84 ellipsoid seen from the viewpoint: each pixel's view
                  ray is intersected with the ellipsoid here and the Earth-centred
                  point turned into latitude/longitude by +proj=cart

Sets: 'fit' rows are sync points at exact pixels; 'place' rows are positions
0.3 px right of and 0.2 px below a pixel, so that column truncation and row
rounding both land on (x, y); 'pixel' rows give the position of a pixel
(longitudes are not folded: +over).
Run from anywhere: python3 make_reference.py
"""
import math
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))


def run(cmd, lines):
    out = subprocess.run(cmd, input="\n".join(lines) + "\n", capture_output=True,
                         text=True, check=True).stdout
    return [l.split() for l in out.strip().splitlines()]


def proj_inverse(params, xy):
    rows = run(["proj", "-I", "-f", "%.12f"] + params.split() + ["+over"],
               ["%.15g %.15g" % p for p in xy])
    # lat, lon; None where PROJ has no position ('*': off the globe)
    return [None if "*" in r else (float(r[1]), float(r[0])) for r in rows]


def write(name, params, rows):
    with open(os.path.join(HERE, name), "w") as f:
        f.write("# made by make_reference.py with PROJ\n")
        f.write("#params " + " ".join("%s=%.15g" % kv for kv in params.items()) + "\n")
        for s, x, y, lat, lon in rows:
            f.write("%s,%d,%d,%.12f,%.12f\n" % (s, x, y, lat, lon))


def cylindrical(name, proj, W, H, sx, sy, cx, cy, pixels):
    """sx degrees per column; sy projection units per row at R=1."""
    rows = []
    for s, dx, dy in (("fit", 0.0, 0.0), ("place", 0.3, 0.2)):
        xy = []
        for x, y in pixels:
            lon = cx + (x + dx - W // 2) * sx
            yy = cy + (y + dy - H // 2) * sy
            xy.append((math.radians(lon), yy))
        for (x, y), (lat, lon) in zip(pixels, proj_inverse(proj, xy)):
            rows.append((s, x, y, lat, lon))
    return rows


def flatmap():
    W, H, sx, sy, cx, cy = 1200, 900, 0.05, -0.04, 10.3, 47.2
    pixels = [(37, 12), (1150, 880), (600, 450), (250, 700), (900, 100), (480, 333), (1199, 0),
              (0, 899)]
    # eqc with R = 180/pi: x and y are longitude and latitude in degrees
    R = 180 / math.pi
    rows = []
    for s, dx, dy in (("fit", 0.0, 0.0), ("place", 0.3, 0.2)):
        xy = [(cx + (x + dx - W // 2) * sx, cy + (y + dy - H // 2) * sy) for x, y in pixels]
        for (x, y), (lat, lon) in zip(pixels, proj_inverse("+proj=eqc +R=%.17g" % R, xy)):
            rows.append((s, x, y, lat, lon))
    write("flatmap.csv", dict(type=2, width=W, height=H, scaleX=sx, scaleY=sy, centreX=cx,
                              centreY=cy), rows)


def mercator():
    W, H, sx, sy, cx = 1600, 1200, 0.1, -0.0015, 135.0
    cy = math.log(math.tan(math.radians(45 - 25 / 2)))  # latitude -25 at the centre row
    pixels = [(10, 20), (1590, 1190), (800, 600), (400, 900), (1200, 150), (777, 1111), (0, 0),
              (1599, 1199)]
    rows = cylindrical("mercator.csv", "+proj=merc +R=1", W, H, sx, sy, cx, cy, pixels)
    xy = [(math.radians(cx + (x - W // 2) * sx), cy + (y - H // 2) * sy)
          for x in (0, W // 2) for y in range(0, H, 50)]
    lat_lon = proj_inverse("+proj=merc +R=1", xy)
    pix = [(x, y) for x in (0, W // 2) for y in range(0, H, 50)]
    rows += [("pixel", x, y, lat, lon) for (x, y), (lat, lon) in zip(pix, lat_lon)]
    write("mercator.csv", dict(type=4, width=W, height=H, scaleX=sx, scaleY=sy, centreX=cx,
                               centreY=cy), rows)


def mercatorlike():
    # Miller rows from latitude 75 (top) to about -60 (bottom)
    W, H, sx, cx = 1000, 800, 0.25, 20.0
    top = 1.25 * math.log(math.tan(math.pi / 4 + 0.4 * math.radians(75)))
    bottom = 1.25 * math.log(math.tan(math.pi / 4 + 0.4 * math.radians(-60)))
    sy = (bottom - top) / (H - 1)
    cy = top - (0 - H // 2) * sy
    pixels = [(100, 0), (900, 60), (500, 130), (200, 210), (800, 300), (350, 390), (650, 470),
              (120, 560), (880, 640), (400, 720), (600, 799), (50, 420)]
    rows = cylindrical("mercatorlike.csv", "+proj=mill +R=1", W, H, sx, sy, cx, cy, pixels)
    pix = [(W // 2, y) for y in range(0, H, 10)] + [(W // 2, H - 1)]
    xy = [(math.radians(cx), cy + (y - H // 2) * sy) for _, y in pix]
    rows += [("pixel", x, y, lat, lon) for (x, y), (lat, lon) in
             zip(pix, proj_inverse("+proj=mill +R=1", xy))]
    write("mercatorlike.csv", dict(type=5, width=W, height=H, scaleX=sx, centreX=cx), rows)


def globemap():
    W, H, s = 1400, 1400, 0.0125
    vlat, vlon, d = -25.0, 135.0, 42164570.0
    a, e2 = 6378137.0, 0.0066943799901413165
    b2 = a * a * (1 - e2)
    p, l = math.radians(vlat), math.radians(vlon)
    viewer = (d * math.cos(p) * math.cos(l), d * math.cos(p) * math.sin(l), d * math.sin(p))
    nadir = (-math.cos(p) * math.cos(l), -math.cos(p) * math.sin(l), -math.sin(p))
    north = (-math.sin(p) * math.cos(l), -math.sin(p) * math.sin(l), math.cos(p))
    east = (-math.sin(l), math.cos(l), 0.0)

    def ray_point(h_deg, v_deg):
        th, tv = math.tan(math.radians(h_deg)), math.tan(math.radians(v_deg))
        dvec = [nadir[i] + tv * north[i] + th * east[i] for i in range(3)]
        A = (dvec[0] ** 2 + dvec[1] ** 2) / a ** 2 + dvec[2] ** 2 / b2
        B = 2 * ((viewer[0] * dvec[0] + viewer[1] * dvec[1]) / a ** 2 + viewer[2] * dvec[2] / b2)
        C = (viewer[0] ** 2 + viewer[1] ** 2) / a ** 2 + viewer[2] ** 2 / b2 - 1
        disc = B * B - 4 * A * C
        if disc < 0:
            return None  # off the globe
        t = (-B - math.sqrt(disc)) / (2 * A)
        return [viewer[i] + t * dvec[i] for i in range(3)]

    def positions(pixels, dx, dy):
        pts = [ray_point((x + dx - W // 2) * s, -(y + dy - H // 2) * s) for x, y in pixels]
        hit = [(pix, q) for pix, q in zip(pixels, pts) if q]
        ll = run(["cs2cs", "-f", "%.12f", "+proj=cart", "+datum=WGS84", "+to", "+proj=longlat",
                  "+datum=WGS84"], ["%.6f %.6f %.6f" % tuple(q) for _, q in hit])
        return [(x, y, float(r[1]), float(r[0])) for ((x, y), _), r in zip(hit, ll)]

    pixels = [(700, 700), (300, 350), (1100, 1000), (500, 1200), (950, 250), (200, 800),
              (1250, 650), (640, 90)]
    rows = []
    for st, dx, dy in (("fit", 0.0, 0.0), ("place", 0.3, 0.2)):
        rows += [(st,) + r for r in positions(pixels, dx, dy)]
    grid = [(x, y) for x in range(100, 1400, 200) for y in range(100, 1400, 200)]
    rows += [("pixel",) + r for r in positions(grid, 0.0, 0.0)]
    write("globemap.csv", dict(type=3, width=W, height=H, scaleX=s, scaleY=-s, centreX=0,
                               centreY=0, viewLat=vlat, viewLon=vlon, viewDist=d), rows)


if __name__ == "__main__":
    flatmap()
    mercator()
    mercatorlike()
    globemap()
