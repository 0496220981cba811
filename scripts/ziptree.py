#!/usr/bin/env python3
"""Packs a folder into a zip whose bytes depend only on the files' names and contents.

    scripts/ziptree.py FOLDER OUT.zip EPOCH

Entries are sorted by name (folders as entries of their own, before their contents), every entry
has the time EPOCH (seconds since 1970, taken as UTC), no owner, permission or extra fields, and
files are deflated at level 9. The folder's own name is not part of the paths.
"""

import os
import sys
import time
import zipfile


def entries(folder):
    found = []
    for here, dirs, files in os.walk(folder):
        rel = os.path.relpath(here, folder)
        prefix = '' if rel == '.' else rel.replace(os.sep, '/') + '/'
        found += [(prefix + d + '/', None) for d in dirs]
        found += [(prefix + f, os.path.join(here, f)) for f in files]
    return sorted(found)


def main(argv):
    if len(argv) != 4 or not argv[3].isdigit():
        print(__doc__.strip(), file=sys.stderr)
        return 2
    folder, out, epoch = argv[1], argv[2], int(argv[3])
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # zip times start in 1980
    tmp = out + '.part'
    with zipfile.ZipFile(tmp, 'w') as archive:
        for name, path in entries(folder):
            info = zipfile.ZipInfo(name, stamp)
            info.create_system = 0  # MS-DOS: attributes below, nothing of the Unix owner
            if path is None:
                info.external_attr = 0x10  # directory
                archive.writestr(info, b'')
            else:
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, 'rb') as f:
                    archive.writestr(info, f.read(), compresslevel=9)
    os.replace(tmp, out)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
