#!/usr/bin/env python3
"""Checks that the includes of src/ point down the layers only:

    app  >  engine, online, about  >  i18n  >  settings  >  ui  >  base

A file may include headers of its own folder and of the layers below it; the three subsystems of
one layer do not include each other, and nothing outside src/app includes app/. An include of a
folder that is not a layer (a new folder nobody placed yet) fails too. settings, the process's
configuration, stays below the window layer: it includes base and nothing else.

    tests/layers/check_layers.py SRC

Prints "PASS layers" or "FAIL layers" and one line per offending include; the exit status is 1
when there is one.
"""

import os
import re
import sys

RANK = {'base': 0, 'ui': 1, 'settings': 2, 'i18n': 3, 'engine': 4, 'online': 4, 'about': 4, 'app': 5}
# Layers that may include only these, whatever their rank allows.
ONLY = {'settings': {'base'}}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def offences(src):
    found = []
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        if folder not in RANK:
            found.append(f'{folder}/: a folder that is not a layer')
            continue
        for root, _, files in os.walk(path):
            for name in sorted(files):
                if not name.endswith(('.h', '.cpp')):
                    continue
                file = os.path.join(root, name)
                rel = os.path.relpath(file, src).replace(os.sep, '/')
                with open(file, encoding='utf-8') as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or '/' not in m.group(1):
                            continue
                        target = m.group(1).split('/', 1)[0]
                        if target == folder:
                            continue
                        if target not in RANK:
                            found.append(f'{rel}:{number}: includes "{m.group(1)}", outside the layers')
                        elif RANK[target] >= RANK[folder] or target not in ONLY.get(folder, {target}):
                            found.append(f'{rel}:{number}: includes "{m.group(1)}" ({folder} may not include {target})')
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    found = offences(sys.argv[1])
    print('FAIL layers' if found else 'PASS layers')
    for line in found:
        print('  ' + line)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
