#!/usr/bin/env python3
"""The installed desktop entry as a Czech desktop and an English one read it, and the metainfo's
Czech texts.

    desktop_entry_test.py CMAKE BUILD_DIR

Installs the build into a prefix of its own, then reads the entry through GLib's GDesktopAppInfo,
as the application menus and searches of GLib-based desktops do, with the prefix as the only
data folder and the locale of each case: the name, generic name and comment in the locale's
language, and what a search of the desktop finds. In the installed AppStream metainfo, each text
a software centre shows in English has its Czech one beside it.
"""
import glob
import json
import locale
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

# Each desktop: its locale, the texts the entry shows there, the searches that find the entry
# and those that must not.
CASES = [
    {
        "locale": "cs_CZ.UTF-8",
        "name": "Calquo",
        "generic_name": "Kalkulačka",
        "comment": "Počítat krok za krokem, zleva doprava, s rozšířenou přesností",
        "found": ["kalkulačka", "kalkulacka", "Kalkul", "počítání", "aritmetika", "calquo"],
        "not_found": ["slovník"],
    },
    {
        "locale": "C.UTF-8",
        "name": "Calquo",
        "generic_name": "Calculator",
        "comment": "Calculate step by step, left to right, in extended precision",
        "found": ["calculator", "math", "calquo"],
        "not_found": ["kalkulačka", "počítání"],
    },
]
# The metainfo's elements that a software centre shows as text, each to be given in Czech too.
TRANSLATED = {"summary", "p", "li", "caption"}
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message, file=sys.stderr)


def read_entry(desktop_id, terms):
    """In a process started with the desktop's environment: what GLib reads of the entry."""
    try:
        locale.setlocale(locale.LC_ALL, "")
    except locale.Error:
        sys.exit("the locale %s is not installed" % os.environ["LC_ALL"])
    from gi.repository import Gio

    entry = Gio.DesktopAppInfo.new(desktop_id)
    if entry is None:
        sys.exit("GLib finds no entry %s" % desktop_id)
    json.dump({
        "file": entry.get_filename(),
        "name": entry.get_name(),
        "generic_name": entry.get_generic_name(),
        "comment": entry.get_description(),
        "search": {term: [i for group in Gio.DesktopAppInfo.search(term) for i in group]
                   for term in terms},
    }, sys.stdout)


def check_entry(prefix, desktop_id, case):
    env = {k: v for k, v in os.environ.items()
           if k not in ("LANGUAGE", "LC_MESSAGES") and not k.startswith("XDG_")}
    env.update({
        "LANG": case["locale"], "LC_ALL": case["locale"],
        # The prefix is the desktop's one data folder, and the program its entry starts is on
        # the path, where GLib looks for it before it takes the entry.
        "XDG_DATA_DIRS": os.path.join(prefix, "share"),
        "XDG_DATA_HOME": os.path.join(prefix, "home"),
        "XDG_CONFIG_HOME": os.path.join(prefix, "config"),
        "PATH": os.path.join(prefix, "bin") + os.pathsep + env.get("PATH", "/usr/bin:/bin"),
    })
    terms = case["found"] + case["not_found"]
    result = subprocess.run([sys.executable, __file__, "--read", desktop_id] + terms, env=env,
                            stdout=subprocess.PIPE, universal_newlines=True, timeout=60)
    where = case["locale"]
    if result.returncode != 0:
        fail("%s: reading the entry failed" % where)
        return
    read = json.loads(result.stdout)
    print("%s: %s" % (where, read))
    if not read["file"].startswith(prefix + os.sep):
        fail("%s: GLib read %s, not the installed entry" % (where, read["file"]))
    for key in ("name", "generic_name", "comment"):
        if read[key] != case[key]:
            fail("%s: the %s is %r, not %r" % (where, key.replace("_", " "), read[key], case[key]))
    for term in case["found"]:
        if desktop_id not in read["search"][term]:
            fail("%s: a search for %r does not find the entry" % (where, term))
    for term in case["not_found"]:
        if desktop_id in read["search"][term]:
            fail("%s: a search for %r finds the entry" % (where, term))


def check_metainfo(path):
    def walk(element):
        yield element
        for child in element:
            yield from walk(child)

    for parent in walk(ElementTree.parse(path).getroot()):
        for tag in TRANSLATED:
            texts = [c for c in parent if c.tag == tag]
            english = [c for c in texts if XML_LANG not in c.attrib]
            czech = [c for c in texts if c.get(XML_LANG) == "cs"]
            if len(english) != len(czech):
                fail("metainfo: <%s> has %d <%s> in English and %d in Czech"
                     % (parent.tag, len(english), tag, len(czech)))


def main():
    if sys.argv[1] == "--read":
        read_entry(sys.argv[2], sys.argv[3:])
        return
    cmake, build = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL, timeout=60)
        entries = glob.glob(os.path.join(prefix, "share", "applications", "*.desktop"))
        if len(entries) != 1:
            sys.exit("FAIL: not one installed desktop entry: %s" % entries)
        desktop_id = os.path.basename(entries[0])
        for case in CASES:
            check_entry(prefix, desktop_id, case)
        check_metainfo(os.path.join(prefix, "share", "metainfo",
                                    desktop_id[:-len(".desktop")] + ".metainfo.xml"))
    if failures:
        sys.exit(1)
    print("PASS")


if __name__ == "__main__":
    main()
