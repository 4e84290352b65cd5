#!/usr/bin/env python3
"""Adds each station's offset from UTC, in minutes, to assets/stations.csv as a fifth
column, for providers that give their forecasts in UTC (MET Norway): the service cuts
their hours into the station's local days by it.

    tools/assets/add_station_time_zones.py assets/stations.csv METEOSTAT-STATIONS.tar.gz

The time zone of a station is the one the Meteostat station list gives it (IANA
names, CC BY 4.0); a station it lacks takes the zone of the nearest station it has.
The offset is the zone's on the day the script runs: Russia keeps no summer time
since 2014, so it holds all year. Run it after tools/assets/make_city_list.py, which
writes the file with four columns.
"""
import csv
import datetime
import io
import json
import math
import sys
import tarfile
import zoneinfo


def zones_by_code(tarball):
    zones, places = {}, {}
    with tarfile.open(tarball) as archive:
        for member in archive:
            if not member.isfile() or not member.name.endswith(".json"):
                continue
            station = json.load(archive.extractfile(member))
            code = (station.get("identifiers") or {}).get("wmo")
            zone = station.get("timezone")
            location = station.get("location") or {}
            if code and zone:
                zones[code] = zone
                places[code] = (location.get("latitude"), location.get("longitude"))
    return zones, places


def nearest(latitude, longitude, places):
    def distance(place):
        lat, lon = place
        if lat is None or lon is None:
            return math.inf
        dlat, dlon = math.radians(lat - latitude), math.radians(lon - longitude)
        a = (math.sin(dlat / 2) ** 2 + math.cos(math.radians(latitude)) *
             math.cos(math.radians(lat)) * math.sin(dlon / 2) ** 2)
        return 2 * math.asin(math.sqrt(a))
    return min(places, key=lambda code: distance(places[code]))


def main(stations_path, tarball):
    zones, places = zones_by_code(tarball)
    with open(stations_path, encoding="utf-8", newline="") as source:
        rows = list(csv.reader(source))
    now = datetime.datetime.now(datetime.timezone.utc)
    out = io.StringIO(newline="")
    writer = csv.writer(out, lineterminator="\n")
    writer.writerow(["code", "latitude", "longitude", "altitude", "utc_offset_minutes"])
    borrowed = 0
    for code, latitude, longitude, altitude, *_ in rows[1:]:
        zone = zones.get(code)
        if zone is None:
            zone = zones[nearest(float(latitude), float(longitude), places)]
            borrowed += 1
        offset = now.astimezone(zoneinfo.ZoneInfo(zone)).utcoffset()
        writer.writerow([code, latitude, longitude, altitude, int(offset.total_seconds() // 60)])
    with open(stations_path, "w", encoding="utf-8", newline="") as target:
        target.write(out.getvalue())
    print(f"{len(rows) - 1} stations, {borrowed} with the zone of the nearest station")


if __name__ == "__main__":
    main(*sys.argv[1:3])
