#!/bin/sh
# Writes majorcities.txt, the list behind the "Major City" pickers, in the
# program's own point-list format: one lone marked point per time zone of the
# tz database, at the zone's principal city, labelled "City, Country".
# The zone table gives ISO 6709 degrees and minutes (+DDMM+DDDMM) or degrees,
# minutes and seconds (+DDMMSS+DDDMMSS); they become decimal degrees.
# Usage: make-majorcities.sh zone1970.tab iso3166.tab output-file
set -eu
if [ $# -ne 3 ]; then
    echo "usage: $0 zone1970.tab iso3166.tab output-file" >&2
    exit 2
fi
zones=$1
countries=$2
out=$3
tmp="$out.tmp.$$"
trap 'rm -f "$tmp"' EXIT HUP INT TERM

LC_ALL=C awk -F '\t' '
function fail(message) {
    printf "%s: %s\n", FILENAME ":" FNR, message > "/dev/stderr"
    failed = 1
    exit 1
}
# "+4852" or "-0740023": sign, degreeDigits digits of degrees, minutes, seconds.
function degrees(text, degreeDigits,   digits, sign, value) {
    digits = substr(text, 2)
    if (digits !~ /^[0-9]+$/ || (length(digits) != degreeDigits + 2 && length(digits) != degreeDigits + 4))
        fail("bad coordinate " text)
    sign = substr(text, 1, 1) == "-" ? -1 : 1
    value = substr(digits, 1, degreeDigits) + substr(digits, degreeDigits + 1, 2) / 60
    if (length(digits) == degreeDigits + 4)
        value += substr(digits, degreeDigits + 3, 2) / 3600
    return sign * value
}
# Up to six decimals, trailing zeros dropped.
function number(value,   text) {
    text = sprintf("%.6f", value)
    sub(/0+$/, "", text)
    sub(/\.$/, "", text)
    if (text == "-0")
        text = "0"
    return text
}
function quoted(text) {
    gsub(/"/, "\"\"", text)
    return "\"" text "\""
}
BEGIN {
    printf "\357\273\277"
    print "//Major cities: the principal city of every time zone of the tz database"
    print "//(zone1970.tab and iso3166.tab of the tzdata package, public domain)."
    print "//Each line: latitude, longitude (decimal degrees), \"City, Country\"."
    print ""
    print "L"
}
/^#/ || NF == 0 { next }
FNR == NR {
    country[$1] = $2
    next
}
{
    if (NF < 3)
        fail("expected country codes, coordinates and zone name")
    split($1, codes, ",")
    if (!(codes[1] in country))
        fail("unknown country code " codes[1])
    split_at = match(substr($2, 2), /[+-]/)
    if (split_at == 0)
        fail("bad coordinates " $2)
    lat = degrees(substr($2, 1, split_at), 2)
    lon = degrees(substr($2, split_at + 1), 3)
    count = split($3, parts, "/")
    city = parts[count]
    gsub(/_/, " ", city)
    print number(lat) "," number(lon) "," quoted(city ", " country[codes[1]])
    written++
}
END {
    if (failed)
        exit 1
    if (written == 0) {
        print "no zones read" > "/dev/stderr"
        exit 1
    }
}
' "$countries" "$zones" > "$tmp"
mv "$tmp" "$out"
trap - EXIT HUP INT TERM
