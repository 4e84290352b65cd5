#!/usr/bin/env python3
"""Builds assets/mclist.dat, the city list the program ships, from the station
catalogue (meteostations.csv: WMO index and Russian name of every Russian station).

    tools/assets/make_city_list.py CATALOGUE.csv assets/mclist.dat [assets/stations.csv]

Selection: stations still in service ("не закрыто"), in the Russian WMO range, that
run the full weather programme: meteorological stations and the observatories and
centres that are the main stations of large cities (types 16, 29, 3, 11, 2, 4, 5).
Hydrological, marine, aerological and other special stations are left out.

Order: alphabetical (ё sorts as е), the order a person scans a long list in. The
program's built-in default is entry 633, Moscow (27612), so the list keeps the
stations whose observations began no later than a cut-off date, the latest one that
puts Moscow at position 633: long-running stations first, newer posts left out.

Names are tidied: Latin look-alike letters become Cyrillic, abbreviations are upper
case, spacing is normalised, 27612 is plain "Москва", and names that occur more than
once get their region in parentheses. Output: Windows-1251, CR LF, "code;name".

The stations file gives the forecast service each listed station's position, from
the catalogue's ШИР, ДОЛ and ВЫС columns: UTF-8, LF, a header line, then
"code,latitude,longitude,altitude" in the order of the city list.
tools/assets/add_station_time_zones.py then adds each station's offset from UTC.
"""
import csv
import datetime
import io
import re
import sys

WEATHER_TYPES = {"16", "29", "3", "11", "2", "4", "5"}
DEFAULT_INDEX = 633
DEFAULT_CODE = "27612"
DEFAULT_NAME = "Москва"

LOOKALIKES = str.maketrans("ABCEHKMOPTXaceopxykmT", "АВСЕНКМОРТХасеорхукмТ")
ABBREVIATIONS = {"Вднх": "ВДНХ", "Гго": "ГГО", "Км": "км"}
LOWER_WORDS = {"обл.", "край", "авт.", "округ", "ао", "р-н"}


def fix_lookalikes(text):
    # Only words that hold Cyrillic letters: a Latin word stays Latin.
    return re.sub(r"[\w]+", lambda m: m.group(0).translate(LOOKALIKES)
                  if re.search("[А-Яа-яЁё]", m.group(0)) else m.group(0), text)


def tidy_name(name):
    name = fix_lookalikes(name)
    name = re.sub(r"\b(" + "|".join(ABBREVIATIONS) + r")\b",
                  lambda m: ABBREVIATIONS[m.group(1)], name)
    name = re.sub(r"(\S)\(", r"\1 (", name)
    name = re.sub(r",(\S)", r", \1", name)
    return re.sub(r"\s+", " ", name).strip()


def region_of(description):
    region = fix_lookalikes(description.split(",")[0]).lower()
    region = re.sub(r"\.(?=\w)", ". ", region)
    words = [w if w in LOWER_WORDS else
             re.sub(r"(^|[-(])(\w)", lambda m: m.group(1) + m.group(2).upper(), w)
             for w in region.split()]
    text = " ".join(words)
    return text[:1].upper() + text[1:]


def sort_key(name):
    return name.lower().replace("ё", "е")


def opened(row):
    return datetime.datetime.strptime(row[9].strip(), "%d.%m.%Y").date()


def write_stations(entries, positions, path):
    lines = ["code,latitude,longitude,altitude\n"]
    for code, _ in entries:
        latitude, longitude, altitude = positions[code]
        float(latitude), float(longitude), float(altitude)  # each must be a number
        lines.append(f"{code},{latitude},{longitude},{altitude}\n")
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.writelines(lines)
    print(f"{len(entries)} station positions written to {path}")


def main(catalogue, output, stations_output=None):
    text = open(catalogue, encoding="utf-8-sig").read()
    rows = list(csv.reader(io.StringIO(text), delimiter=";"))[1:]
    stations = [r for r in rows
                if r[-1].strip() == "не закрыто" and 20000 <= int(r[0]) < 39000
                and r[2] in WEATHER_TYPES]
    for r in stations:
        r[3] = DEFAULT_NAME if r[0] == DEFAULT_CODE else tidy_name(r[3])

    def before_default(selection):
        return sum(1 for r in selection if sort_key(r[3]) < sort_key(DEFAULT_NAME))

    chosen = None
    for cutoff in sorted({opened(r) for r in stations}):
        selection = [r for r in stations if opened(r) <= cutoff]
        if before_default(selection) > DEFAULT_INDEX:
            break
        if before_default(selection) == DEFAULT_INDEX:
            chosen = selection
    if chosen is None:
        sys.exit("no cut-off date puts the default station at its position")

    counts = {}
    for r in chosen:
        counts[sort_key(r[3])] = counts.get(sort_key(r[3]), 0) + 1
    entries = []
    for r in chosen:
        name = r[3]
        if counts[sort_key(name)] > 1:
            name = f"{name} ({region_of(r[7])})"
        entries.append((r[0].strip(), name))
    entries.sort(key=lambda e: (sort_key(e[1]), e[0]))

    assert entries[DEFAULT_INDEX] == (DEFAULT_CODE, DEFAULT_NAME), entries[DEFAULT_INDEX]
    lines = "".join(f"{code};{name}\r\n" for code, name in entries)
    with open(output, "wb") as f:
        f.write(lines.encode("cp1251"))
    print(f"{len(entries)} stations written to {output}")
    if stations_output:
        positions = {r[0].strip(): (r[4].strip(), r[5].strip(), r[6].strip()) for r in chosen}
        write_stations(entries, positions, stations_output)


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    main(*sys.argv[1:])
