#!/bin/sh
# Makes resources/defaultmap.png, the built-in 640 x 320 plate carree world
# picture, from the NASA Visible Earth image "earth.jpg" (2048 x 1024, not
# copyrighted) that Debian ships in the package xplanet-images.
# Needs apt-get (to fetch the package) and ImageMagick's convert.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
image=/usr/share/xplanet/images/earth.jpg
if [ ! -f "$image" ]; then
    (cd "$work" && apt-get download xplanet-images)
    dpkg-deb -x "$work"/xplanet-images_*.deb "$work/x"
    image="$work/x/usr/share/xplanet/images/earth.jpg"
fi
# Box filter: each output pixel is the mean of its 3.2 x 3.2 source pixels;
# 256 palette colours keep the picture at 8 bits per pixel.
convert "$image" -filter Box -resize '640x320!' -colors 256 -strip \
    PNG8:"$here/defaultmap.png"
