#!/usr/bin/env python3
"""Checks that the includes of src/ point down the layers only:

    app  >  engine, online, about  >  i18n  >  settings  >  ui  >  base

A file may include headers of its own folder and of the layers below it; the three subsystems of
one layer do not include each other, and nothing outside src/app includes app/. An include of a
folder that is not a layer (a new folder nobody placed yet) fails too. settings, the process's
configuration, stays below the window layer: it includes base and nothing else.

Within src/app, the main window's member functions are spread over several files (main.cpp,
cycle.cpp, ...). Those files must not call each other in a circle: a file that calls a member
defined in another file sits above it, and no call goes back up.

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


MEMBER = re.compile(r'^\S.*?\bTAppForm::(\w+)\(', re.M)


def app_calls(src):
    """The calls between the files of src/app: {file: {file it calls into}}, by the main window's
    members each file defines and names."""
    folder = os.path.join(src, 'app')
    texts = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith('.cpp'):
            with open(os.path.join(folder, name), encoding='utf-8') as f:
                texts[name] = f.read()
    home = {}
    for name, text in texts.items():
        for m in MEMBER.finditer(text):
            home.setdefault(m.group(1), name)
    calls = {name: set() for name in texts}
    for name, text in texts.items():
        for member, defined in home.items():
            if defined != name and re.search(r'(?<![\w:.>])' + member + r'\(|&TAppForm::' + member + r'\b', text):
                calls[name].add(defined)
    return calls


def circle(calls):
    """One circle of calls (a list of files, the first repeated at the end), or None."""
    state = {}

    def visit(name, path):
        state[name] = 'open'
        for target in sorted(calls[name]):
            if state.get(target) == 'open':
                return path[path.index(target):] + [target]
            if target not in state:
                found = visit(target, path + [target])
                if found:
                    return found
        state[name] = 'done'
        return None

    for name in sorted(calls):
        if name not in state:
            found = visit(name, [name])
            if found:
                return found
    return None


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    found = offences(sys.argv[1])
    loop = circle(app_calls(sys.argv[1]))
    if loop:
        found.append('app/: the files call each other in a circle: ' + ' -> '.join(loop))
    print('FAIL layers' if found else 'PASS layers')
    for line in found:
        print('  ' + line)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
