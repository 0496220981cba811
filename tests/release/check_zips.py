#!/usr/bin/env python3
"""Checks that each portable zip holds exactly what a user needs beside the program, and nothing
else: dvwake.exe built for the zip's architecture, license.txt, Acknowledgements.txt when dist/
has one, and the Languages folder with LanguageCodes.csv and the language files of dist/. Every
file but the executable must be byte for byte the one in dist/.

    tests/release/check_zips.py DIST ZIP...

Prints "PASS <zip>" or "FAIL <zip>: <reasons>" per zip; the exit status is 1 when any failed.
"""

import os
import struct
import sys
import zipfile

# PE machine of the executable, by the architecture in the zip's name.
MACHINES = {'win64': 0x8664, 'win32': 0x14c}


def pe_machine(data):
    if data[:2] != b'MZ' or len(data) < 0x40:
        return None
    pe = struct.unpack_from('<I', data, 0x3c)[0]
    if data[pe:pe + 4] != b'PE\0\0':
        return None
    return struct.unpack_from('<H', data, pe + 4)[0]


def expected_files(dist):
    files = {'dvwake.exe', 'license.txt', 'Languages/LanguageCodes.csv'}
    if os.path.isfile(os.path.join(dist, 'Acknowledgements.txt')):
        files.add('Acknowledgements.txt')
    files |= {'Languages/' + name for name in os.listdir(os.path.join(dist, 'Languages'))
              if name.endswith('.lang.txt')}
    return files


def check(dist, path):
    problems = []
    arch = next((a for a in MACHINES if a in os.path.basename(path)), None)
    if arch is None:
        return ['the name names no architecture (win64 or win32)']
    with zipfile.ZipFile(path) as archive:
        names = [n for n in archive.namelist() if not n.endswith('/')]
        folders = {n for n in archive.namelist() if n.endswith('/')}
        want = expected_files(dist)
        missing, extra = sorted(want - set(names)), sorted(set(names) - want)
        if missing:
            problems.append('missing ' + ', '.join(missing))
        if extra:
            problems.append('not wanted ' + ', '.join(extra))
        if folders - {'Languages/'}:
            problems.append('not wanted folders ' + ', '.join(sorted(folders - {'Languages/'})))
        if len(names) != len(set(names)):
            problems.append('an entry is there twice')
        for name in sorted(want & set(names)):
            data = archive.read(name)
            if name == 'dvwake.exe':
                machine = pe_machine(data)
                if machine != MACHINES[arch]:
                    problems.append(f'dvwake.exe is not a {arch} executable (machine {machine!r})')
                continue
            with open(os.path.join(dist, *name.split('/')), 'rb') as f:
                if f.read() != data:
                    problems.append(name + ' differs from the one in dist/')
    return problems


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    dist, failed = argv[1], 0
    for path in argv[2:]:
        problems = check(dist, path) if os.path.isfile(path) else ['no such file']
        if problems:
            failed += 1
            print(f'FAIL {os.path.basename(path)}: ' + '; '.join(problems))
        else:
            print(f'PASS {os.path.basename(path)}')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
