#!/usr/bin/env python3
"""A language added as a translator adds one: one <language>.po in po/ and its line in LINGUAS.

    new_language_test.py CMAKE SOURCE_DIR BUILD_DIR

Adds German, which the program has no catalogue for, to a copy of po/: a catalogue made here from
the template, with the names of spoken_names.txt's German column and a few texts of the desktop
entry and the metainfo. A build of the sources configured with that folder of catalogues makes
them, and installs them beside the program of BUILD_DIR, installed into a prefix of its own. On
a German desktop then the desktop entry reads German through GLib, the metainfo has German
copies, and a screen reader gets German names (accessibility_test.py, under openbox).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import desktop_entry_test  # noqa: E402  (the entry read through GLib, as a desktop reads it)

LOCALE = "de_DE.UTF-8"
# The entry's and the metainfo's texts the catalogue translates, beside the names.
TEXTS = {
    "Calculator": "Rechner",
    "Calculate step by step, left to right, in extended precision":
        "Schritt für Schritt rechnen, von links nach rechts, in erweiterter Genauigkeit",
    "calculator;arithmetic;math;": "Rechner;Taschenrechner;Arithmetik;Mathematik;",
    "Small calculator that works left to right": "Kleiner Rechner, der von links nach rechts rechnet",
}
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def german_names():
    with open(os.path.join(HERE, "spoken_names.txt"), encoding="utf-8") as table:
        rows = [line.rstrip("\n").split("\t") for line in table if not line.startswith("#")]
    english, german = rows[0].index("en"), rows[0].index("de")
    return {row[english]: row[german] for row in rows[1:] if row[english] != row[german]}


def quoted(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def write_catalogue(template, path):
    """A German catalogue of the template, as msginit starts one and a translator fills it."""
    subprocess.run(["msginit", "--no-translator", "--locale=" + LOCALE, "--input=" + template,
                    "--output-file=" + path], check=True, stderr=subprocess.DEVNULL)
    translations = dict(german_names(), **TEXTS)
    with open(path, encoding="utf-8") as catalogue:
        entries = catalogue.read().split("\n\n")
    done = set()
    for i, entry in enumerate(entries):
        lines = entry.split("\n")
        if 'msgstr ""' not in lines:
            continue
        at = lines.index('msgstr ""')
        msgid = "".join(line[line.index('"') + 1:-1] for line in lines[:at]
                        if line.startswith(("msgid", '"')))
        if msgid in translations:
            lines[at] = "msgstr " + quoted(translations[msgid])
            entries[i] = "\n".join(lines)
            done.add(msgid)
    missing = set(translations) - done
    if missing:
        sys.exit("FAIL: the template has none of %s" % sorted(missing))
    with open(path, "w", encoding="utf-8") as catalogue:
        catalogue.write("\n\n".join(entries))


def main():
    cmake, source, build = sys.argv[1:4]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        po = os.path.join(work, "po")
        shutil.copytree(os.path.join(source, "po"), po)
        write_catalogue(os.path.join(po, "calquo.pot"), os.path.join(po, "de.po"))
        with open(os.path.join(po, "LINGUAS"), "a") as linguas:
            linguas.write("de\n")

        # The program as the build made it, then the catalogues, the entry and the metainfo of a
        # build with the new folder of catalogues.
        prefix = os.path.join(work, "prefix")
        scratch = os.path.join(work, "build")
        quiet = {"stdout": subprocess.DEVNULL, "check": True}
        subprocess.run([cmake, "--install", build, "--prefix", prefix], **quiet)
        subprocess.run([cmake, "-S", source, "-B", scratch, "-DCALQUO_TESTS=OFF",
                        "-DCALQUO_PO_DIR=" + po], **quiet)
        subprocess.run([cmake, "--build", scratch, "--target", "catalogues", "desktop_files"],
                       **quiet)
        subprocess.run([cmake, "--install", scratch, "--prefix", prefix,
                        "--component", "translations"], **quiet)
        catalogue = os.path.join(prefix, "share", "locale", "de", "LC_MESSAGES", "calquo.mo")
        if not os.path.isfile(catalogue):
            failures.append("no German catalogue installed at share/locale/de/LC_MESSAGES")

        desktop_id = "io.github.calquo.Calquo.desktop"
        desktop_entry_test.check_entry(prefix, desktop_id, {
            "locale": LOCALE,
            "name": "Calquo",
            "generic_name": TEXTS["Calculator"],
            "comment": TEXTS["Calculate step by step, left to right, in extended precision"],
            "found": ["Taschenrechner", "Arithmetik", "calquo"],
            "not_found": ["kalkulačka"],
        })
        failures += desktop_entry_test.failures

        metainfo = os.path.join(prefix, "share", "metainfo", "io.github.calquo.Calquo.metainfo.xml")
        summaries = {element.get(XML_LANG): element.text
                     for element in ElementTree.parse(metainfo).getroot().iter("summary")}
        print("metainfo summaries: %s" % summaries)
        if summaries.get("de") != TEXTS["Small calculator that works left to right"]:
            failures.append("the metainfo's German summary is %r" % summaries.get("de"))
        if "cs" not in summaries:
            failures.append("the metainfo lost its Czech summary")

        environment = dict(os.environ, LC_ALL=LOCALE, LANG=LOCALE)
        heard = subprocess.run(["bash", os.path.join(HERE, "desktop.sh"), "openbox", "bash",
                                os.path.join(HERE, "accessibility_test.sh"), "de",
                                os.path.join(prefix, "bin", "calquo")], env=environment)
        if heard.returncode != 0:
            failures.append("a screen reader does not get the German names")
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print("PASS")


if __name__ == "__main__":
    main()
