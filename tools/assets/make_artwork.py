#!/usr/bin/env python3
"""Writes the program's vector artwork into assets/: the 17 condition pictograms
(40 x 40, in the order of the condition texts), the application icon and the main
window's background. tools/assets/render-artwork.sh turns them into the raster files the
program and the installers use.

    tools/assets/make_artwork.py assets
"""
import os
import sys

SUN = "#ffc83d"
SUN_EDGE = "#f29d12"
CLOUD = "#f4f7fb"
CLOUD_EDGE = "#8a9bb0"
DARK_CLOUD = "#9aa8b8"
DARK_EDGE = "#5d6b7c"
# Precipitation is drawn twice, a dark edge under a light core, so that it stands out
# from the main window's dark blue (the core) and from the week page's white (the edge).
RAIN = "#bfe0ff"
RAIN_EDGE = "#0b3a80"
SNOW = "#ffffff"
SNOW_EDGE = "#0b3a80"
WIND = "#eef3f8"
HAIL = "#dfeefc"
BOLT = "#ffd21f"


def svg(body, size=40):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
            f'viewBox="0 0 40 40">\n{body}</svg>\n')


def sun(cx=13, cy=13, r=6.5):
    rays = []
    for i in range(8):
        rays.append(f'<line x1="{cx}" y1="{cy - r - 2}" x2="{cx}" y2="{cy - r - 5}" '
                    f'transform="rotate({i * 45} {cx} {cy})"/>')
    return (f'<g stroke="{SUN_EDGE}" stroke-width="1.8" stroke-linecap="round">{"".join(rays)}</g>\n'
            f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{SUN}" stroke="{SUN_EDGE}" stroke-width="1.2"/>\n')


def cloud(dx=0, dy=0, scale=1.0, dark=False):
    fill, edge = (DARK_CLOUD, DARK_EDGE) if dark else (CLOUD, CLOUD_EDGE)
    path = ("M9 27 a6 6 0 0 1 1-11.9 a8.5 8.5 0 0 1 16.2-2.4 a6.3 6.3 0 0 1 6.8 6.2 "
            "a4.1 4.1 0 0 1 -0.6 8.1 z")
    return (f'<path d="{path}" fill="{fill}" stroke="{edge}" stroke-width="1.3" '
            f'stroke-linejoin="round" transform="translate({dx} {dy}) scale({scale})"/>\n')


def edged(shape, width, core, edge):
    """A stroked shape twice: its dark edge, then its light core on top."""
    return (f'<g stroke="{edge}" stroke-width="{width + 1.6:g}" stroke-linecap="round" '
            f'fill="none">{shape}</g>\n'
            f'<g stroke="{core}" stroke-width="{width:g}" stroke-linecap="round" '
            f'fill="none">{shape}</g>\n')


def drops(xs, y=30, length=7, width=2.6):
    lines = "".join(f'<line x1="{x}" y1="{y}" x2="{x - 1.8}" y2="{y + length}"/>' for x in xs)
    return edged(lines, width, RAIN, RAIN_EDGE)


def flake(x, y, r=3.4):
    arms = "".join(f'<line x1="{x}" y1="{y - r}" x2="{x}" y2="{y + r}" '
                   f'transform="rotate({a} {x} {y})"/>' for a in (0, 60, 120))
    return edged(arms, 1.8, SNOW, SNOW_EDGE)


def hail(x, y):
    return f'<circle cx="{x}" cy="{y}" r="2.5" fill="{HAIL}" stroke="{SNOW_EDGE}" stroke-width="1.4"/>\n'


def drizzle(xs, y=34):
    return "".join(f'<circle cx="{x}" cy="{y}" r="2.8" fill="{RAIN}" stroke="{RAIN_EDGE}" '
                   f'stroke-width="0.8"/>\n' for x in xs)


def bolt():
    return (f'<path d="M21 26 l-4 7 h3.5 l-2 6 l6.5-8.5 h-3.6 l2.6-4.5 z" fill="{BOLT}" '
            f'stroke="#7a4f00" stroke-width="1.2" stroke-linejoin="round"/>\n')


def wind(y, x1=4, x2=36):
    return edged(f'<path d="M{x1} {y} H{x2 - 6} a3 3 0 1 0 -3-3"/>', 1.6, WIND, RAIN_EDGE)


def sun_behind_cloud(body):
    return sun(14, 12, 6) + cloud(3, 2, 0.92) + body


# One per condition code 1..17, each telling its sky and its precipitation apart from
# its neighbours: sun for partly cloudy, a dark cloud for rain and storms, fewer and
# smaller marks for "light".
PICTOGRAMS = [
    cloud(dark=True) + drops([14, 20, 26]),                                 # 1 rain
    cloud() + flake(12, 33) + flake(20, 35) + flake(28, 33),                # 2 snow
    cloud(dark=True) + drops([13, 25]) + hail(19, 33) + hail(30, 36),       # 3 rain, hail
    cloud(dark=True) + drops([14, 27]) + flake(21, 34),                     # 4 precipitation
    cloud(-3, -3, 0.8, dark=True) + cloud(4, 4, 0.9),                       # 5 overcast
    sun(13, 12, 7) + cloud(6, 6, 0.85),                                     # 6 partly cloudy
    sun(18, 18, 9) + cloud(14, 14, 0.55),                                   # 7 mostly clear
    cloud(dark=True) + bolt() + drops([12, 30]),                            # 8 thunderstorm
    sun_behind_cloud(drops([14, 20, 26])),                                  # 9 partly cloudy, rain
    sun_behind_cloud(drops([17, 24], length=4.5, width=2)),               # 10 ... light rain
    cloud() + drops([16, 24], length=4.5, width=2),                       # 11 light rain
    sun_behind_cloud(flake(20, 34, 2.4)),                                   # 12 ... light snow
    cloud() + flake(15, 34, 2.4) + flake(25, 34, 2.4),                      # 13 light snow
    sun_behind_cloud(drops([15], length=4.5, width=2) + flake(25, 34, 2.2)),  # 14 ... light mix
    cloud() + drops([15], length=4.5, width=2) + flake(25, 34, 2.2),     # 15 light mix
    cloud() + drizzle((13, 20, 27)),                                        # 16 drizzle
    cloud(0, -3, 0.85) + wind(30) + wind(36, 8, 30) + flake(10, 25, 2.2) + flake(33, 24, 2.2),  # 17
]

# The sun low enough that its top ray keeps clear of the edge at 16 px.
ICON = svg(sun(14, 15, 6.5) + cloud(4, 5, 0.9))

BACKGROUND = """<svg xmlns="http://www.w3.org/2000/svg" width="620" height="341" viewBox="0 0 620 341">
<defs>
  <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#1a4682"/>
    <stop offset="0.55" stop-color="#2a64a4"/>
    <stop offset="1" stop-color="#3a78b8"/>
  </linearGradient>
  <radialGradient id="glow" cx="0.88" cy="0.1" r="0.5">
    <stop offset="0" stop-color="#ffe9a8" stop-opacity="0.3"/>
    <stop offset="1" stop-color="#ffe9a8" stop-opacity="0"/>
  </radialGradient>
</defs>
<rect width="620" height="341" fill="url(#sky)"/>
<rect width="620" height="341" fill="url(#glow)"/>
<g fill="#ffffff" opacity="0.10">
  <ellipse cx="560" cy="26" rx="60" ry="12"/><ellipse cx="540" cy="60" rx="40" ry="9"/>
  <ellipse cx="300" cy="28" rx="60" ry="10"/>
</g>
<rect x="18" y="82" width="550" height="230" rx="10" fill="#0b2a52" opacity="0.30"/>
<rect x="18" y="82" width="550" height="230" rx="10" fill="none" stroke="#ffffff" stroke-opacity="0.35"/>
<g stroke="#ffffff" stroke-opacity="0.25"><line x1="28" y1="158" x2="558" y2="158"/><line x1="28" y1="231" x2="558" y2="231"/></g>
<text x="30" y="30" font-family="DejaVu Sans, Tahoma, sans-serif" font-size="19" font-weight="bold"
      fill="#ffffff" fill-opacity="0.92">Прогноз погоды</text>
<text x="31" y="31" font-family="DejaVu Sans, Tahoma, sans-serif" font-size="19" font-weight="bold"
      fill="#0b2a52" fill-opacity="0.25">Прогноз погоды</text>
</svg>
"""


def main(assets):
    os.makedirs(os.path.join(assets, "pictograms"), exist_ok=True)
    os.makedirs(os.path.join(assets, "icon"), exist_ok=True)
    for number, body in enumerate(PICTOGRAMS, start=1):
        with open(os.path.join(assets, "pictograms", f"condition-{number:02d}.svg"), "w") as f:
            f.write(svg(body))
    with open(os.path.join(assets, "icon", "velmaro.svg"), "w") as f:
        f.write(ICON)
    with open(os.path.join(assets, "background.svg"), "w") as f:
        f.write(BACKGROUND)


if __name__ == "__main__":
    main(sys.argv[1])
