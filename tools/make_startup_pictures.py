#!/usr/bin/env python3
"""Writes the start-up windows' pictures (splash, welcome, tip of the day) as SVG files
into resources/startup/. The program renders each at its own pixel size. Run from the
repository root: python3 tools/make_startup_pictures.py"""
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "startup")
FONT = "DejaVu Sans"
INK = "#12324a"


def svg(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n<defs>{defs}</defs>\n{body}\n</svg>\n')


def grad(gid, top, bottom, vertical=True):
    x2, y2 = ("0", "1") if vertical else ("1", "0")
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="{x2}" y2="{y2}">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>'
            f'</linearGradient>')


def text(x, y, size, s, fill=INK, weight="normal", anchor="start", family=FONT, style="normal"):
    return (f'<text x="{x}" y="{y}" font-family="{family}" font-size="{size}" '
            f'font-weight="{weight}" font-style="{style}" fill="{fill}" text-anchor="{anchor}">{s}</text>')


def lattice(x, y, w, h, step, colour, opacity):
    lines = []
    for i in range(-h, w + h, step):
        lines.append(f'<line x1="{x + i}" y1="{y}" x2="{x + i + h}" y2="{y + h}"/>')
        lines.append(f'<line x1="{x + i + h}" y1="{y}" x2="{x + i}" y2="{y + h}"/>')
    return (f'<g stroke="{colour}" stroke-width="1.5" opacity="{opacity}">'
            f'<clipPath id="lc{x}{y}"><rect x="{x}" y="{y}" width="{w}" height="{h}"/></clipPath>'
            f'<g clip-path="url(#lc{x}{y})">' + "".join(lines) + '</g></g>')


def logo(cx, cy, r):
    # A small lattice window: a rounded square with crossing bars.
    s = r * 2
    return (f'<g><rect x="{cx - r}" y="{cy - r}" width="{s}" height="{s}" rx="{r / 4}" fill="#f6b73c" '
            f'stroke="#ffffff" stroke-width="3"/>'
            f'<path d="M{cx - r} {cy} H{cx + r} M{cx} {cy - r} V{cy + r} M{cx - r} {cy - r} L{cx + r} {cy + r} '
            f'M{cx + r} {cy - r} L{cx - r} {cy + r}" stroke="#ffffff" stroke-width="2.5"/></g>')


def write(name, content):
    with open(os.path.join(OUT, name + ".svg"), "w", encoding="utf-8") as f:
        f.write(content)


def splash():
    body = ('<rect width="600" height="400" fill="url(#g)"/>' + lattice(0, 0, 600, 400, 40, "#ffffff", 0.08) +
            '<rect x="0" y="300" width="600" height="100" fill="#0b2336" opacity="0.55"/>' +
            logo(120, 150, 52) +
            text(200, 150, 64, "Lattica", "#ffffff", "bold") +
            text(470, 150, 64, "2.0", "#f6b73c", "bold") +
            text(202, 190, 20, "Your own web site, built at home", "#d7e9f5") +
            text(30, 345, 15, "Pictures, text, sounds and links, placed where you want them.", "#d7e9f5") +
            text(30, 372, 13, "Loading...", "#9fc4dd", style="italic") +
            '<rect x="0.5" y="0.5" width="599" height="399" fill="none" stroke="#0b2336"/>')
    write("277", svg(600, 400, body, grad("g", "#2a7ab0", "#123a5a")))


def welcome_background():
    body = ('<rect width="600" height="400" fill="url(#g)"/>' + lattice(0, 0, 600, 60, 30, "#ffffff", 0.10) +
            '<rect x="0" y="60" width="600" height="2" fill="#f6b73c"/>' +
            logo(44, 31, 18) +
            # the preview frame
            '<rect x="344" y="68" width="245" height="303" rx="6" fill="#0b2336" opacity="0.35"/>'
            '<rect x="348" y="72" width="237" height="295" fill="#ffffff"/>' +
            # the recent-sites panel
            '<rect x="24" y="228" width="264" height="164" rx="8" fill="#ffffff" opacity="0.16"/>' +
            text(34, 250, 14, "Open a recent web site:", "#ffffff", "bold") +
            '<rect x="33" y="257" width="246" height="100" fill="#ffffff"/>')
    write("470", svg(600, 400, body, grad("g", "#2f84bd", "#163f61")))


def welcome_title():
    body = (f'<text x="0" y="31" font-family="{FONT}" font-size="25" font-weight="bold" fill="#ffffff">'
            'Welcome to Lattica <tspan fill="#f6b73c">2.0</tspan></text>')
    write("469", svg(350, 44, body))


def preview(name, heading, lines, art):
    body = ['<rect width="235" height="293" fill="url(#g)"/>', art,
            text(117, 196, 17, heading, INK, "bold", "middle")]
    for i, line in enumerate(lines):
        body.append(text(117, 222 + i * 19, 13, line, "#34566e", anchor="middle"))
    write(name, svg(235, 293, "".join(body), grad("g", "#ffffff", "#e4f0f8")))


def page_sketch(x, y, w, h, colour):
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="#ffffff" stroke="{colour}" stroke-width="2"/>'
            f'<rect x="{x + 8}" y="{y + 8}" width="{w - 16}" height="{h // 4}" fill="{colour}" opacity="0.35"/>'
            f'<rect x="{x + 8}" y="{y + 16 + h // 4}" width="{w // 2 - 12}" height="{h // 3}" fill="#f6b73c" opacity="0.7"/>'
            + "".join(f'<rect x="{x + w // 2 + 4}" y="{y + 16 + h // 4 + k * 9}" width="{w // 2 - 12}" height="4" fill="#9fb7c8"/>'
                      for k in range(4)))


def previews():
    preview("474", "Start here", ["Point at a button to see", "what it does, then click", "to begin."],
            logo(117, 95, 50))
    preview("452", "Open a recent site", ["Pick up where you left off:", "choose a site in the list", "and click Open Recent."],
            '<g>' + "".join(f'<rect x="{52 + k * 10}" y="{40 + k * 14}" width="110" height="80" fill="#ffffff" '
                            f'stroke="#2a7ab0" stroke-width="2"/>' for k in range(3)) +
            '<path d="M160 150 a34 34 0 1 0 -10 24" fill="none" stroke="#f6b73c" stroke-width="6"/>'
            '<path d="M146 170 l8 10 l8 -12 z" fill="#f6b73c"/></g>')
    preview("473", "Make a new web site", ["Start with one empty", "home page and add your", "pictures and words."],
            page_sketch(62, 30, 110, 130, "#2a7ab0") +
            '<circle cx="172" cy="150" r="20" fill="#3aa655"/><path d="M172 139 V161 M161 150 H183" '
            'stroke="#ffffff" stroke-width="5"/>')
    preview("471", "Open a page template", ["Start from a page that is", "already laid out, and", "make it your own."],
            page_sketch(36, 40, 80, 100, "#8a4fbf") + page_sketch(96, 30, 100, 125, "#2a7ab0"))
    preview("472", "Open a web site", ["Open a site you saved", "before (a .lsf file) and", "carry on working on it."],
            '<path d="M45 60 h50 l12 14 h85 v88 h-147 z" fill="#f6b73c" stroke="#b7801a" stroke-width="2"/>' +
            page_sketch(85, 40, 80, 96, "#2a7ab0") +
            '<path d="M40 92 h160 l-16 70 h-144 z" fill="#ffd27a" stroke="#b7801a" stroke-width="2"/>')


STATES = {
    "U": ("#ffffff", "#dcebf6", INK, "#ffffff", 0),
    "O": ("#fff6dd", "#f6c860", INK, "#f6b73c", 0),
    "D": ("#f0b23a", "#d79220", "#3a2400", "#b7801a", 1),
    "X": ("#d8dde1", "#c3c9ce", "#8a949c", "#b0b8be", 0),
}


def button(name, w, h, label, size, icon=""):
    for state, (top, bottom, ink, edge, shift) in STATES.items():
        r = min(10, h // 3)
        body = (f'<rect x="1" y="1" width="{w - 2}" height="{h - 2}" rx="{r}" fill="url(#g)" '
                f'stroke="{edge}" stroke-width="2"/>')
        cx = w / 2 + shift
        if icon:
            body += f'<g transform="translate({shift},{shift})" opacity="{0.45 if state == "X" else 1}">{icon}</g>'
            cx = (w + 40) / 2 + shift
        body += text(cx, h / 2 + size * 0.36 + shift, size, label, ink, "bold", "middle")
        write(name + state, svg(w, h, body, grad("g", top, bottom)))


def buttons():
    plus = ('<circle cx="26" cy="23" r="13" fill="#3aa655"/><path d="M26 16 V30 M19 23 H33" '
            'stroke="#ffffff" stroke-width="3.5"/>')
    folder = '<path d="M13 14 h10 l4 4 h13 v16 h-27 z" fill="#f6b73c" stroke="#b7801a" stroke-width="1.5"/>'
    pages = ('<rect x="12" y="12" width="16" height="21" fill="#ffffff" stroke="#8a4fbf" stroke-width="1.5"/>'
             '<rect x="20" y="15" width="18" height="22" fill="#ffffff" stroke="#2a7ab0" stroke-width="1.5"/>'
             '<rect x="23" y="19" width="12" height="5" fill="#2a7ab0" opacity="0.5"/>')
    button("NEWSITE", 220, 46, "New Web Site", 16, plus)
    button("OPENSITE", 220, 46, "Open Web Site", 16, folder)
    button("OPENTEMPL", 220, 46, "Open Page Template", 14, pages)
    button("OPENRECENT", 120, 28, "Open Recent", 12)
    button("WELCOMECANCEL", 80, 28, "Cancel", 12)
    button("TIPSNEXT", 90, 30, "Next Tip", 12)
    button("TIPSCLOSE", 90, 30, "Close", 12)


def tips_background():
    bulb = ('<circle cx="32" cy="34" r="15" fill="#ffe27a" stroke="#b7801a" stroke-width="2"/>'
            '<rect x="26" y="48" width="12" height="8" fill="#9fb7c8"/>'
            '<path d="M32 12 V6 M14 20 l-5 -4 M50 20 l5 -4" stroke="#ffe27a" stroke-width="2.5"/>')
    body = ('<rect width="450" height="250" fill="url(#g)"/>' + lattice(0, 0, 450, 50, 26, "#ffffff", 0.10) +
            bulb + text(62, 38, 20, "Did you know...", "#ffffff", "bold") +
            '<rect x="52" y="52" width="366" height="146" rx="8" fill="#ffffff"/>'
            '<rect x="0" y="198" width="450" height="52" fill="#0b2336" opacity="0.25"/>'
            '<rect x="27" y="208" width="19" height="19" fill="none" stroke="#ffffff" stroke-width="1"/>' +
            text(52, 223, 12, "Show tips at start-up", "#ffffff"))
    write("445", svg(450, 250, body, grad("g", "#2f84bd", "#163f61")))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    splash()
    welcome_background()
    welcome_title()
    previews()
    buttons()
    tips_background()
