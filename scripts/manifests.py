#!/usr/bin/env python3
"""Writes the checksums and the package manifests of a release into its folder.

    scripts/manifests.py OUT DOWNLOAD_URL WIN64_TREE WIN32_TREE

OUT holds the four release files that scripts/release.sh made from the two trees. Written to OUT,
and their names printed one a line:
  SHA256SUMS                           the four files, as `sha256sum -c` reads them
  <Id>.yaml, <Id>.installer.yaml,      a winget manifest set (schema 1.10.0) for the installers,
  <Id>.locale.en-US.yaml               where <Id> is e.g. Quarvel.Drivewake
  <name>.json                          a Scoop manifest for the zips, e.g. drivewake.json

Every download address is DOWNLOAD_URL + the file's name. An empty DOWNLOAD_URL means the
maker's download folder https://<ServiceHost>/download/. Name, maker and version come from the
trees' CPackConfig.cmake (so from project() in CMakeLists.txt), the maker's web host from their
ServiceHost, the uninstall entry's key from the NSIS script that CPack made the installer from.
"""

import glob
import hashlib
import json
import os
import re
import sys

MANIFEST_VERSION = '1.10.0'
LOCALE = 'en-US'
# dist/license.txt: free of charge for private and commercial use, all rights reserved.
LICENSE = 'Freeware'
SHORT_DESCRIPTION = 'Keeps the disk drives you choose from spinning down or going to sleep.'
DESCRIPTION = ('While it runs, Drivewake writes a small text file with the current date and time '
               'to each ticked drive, once per interval (30 seconds unless you change it), so that '
               'each drive sees real write activity. It needs no administrator rights.')
TAGS = ['disk', 'drive', 'hard-drive', 'keep-awake', 'sleep', 'spin-down']
# Architectures: the tree's name, winget's and Scoop's.
ARCHS = [('win64', 'x64', '64bit'), ('win32', 'x86', '32bit')]
# The program keeps its settings in this file beside itself when its folder is writable.
SETTINGS_FILE = 'settings.ini'


def fail(message):
    sys.exit('manifests: ' + message)


def read(path):
    try:
        with open(path, encoding='utf-8') as f:
            return f.read()
    except OSError as e:
        fail(f'cannot read {path}: {e.strerror}')


def cpack_values(tree):
    text = read(os.path.join(tree, 'CPackConfig.cmake'))
    return dict(re.findall(r'^set\((CPACK_\w+) "([^"]*)"\)$', text, re.M))


def service_host(tree):
    found = re.search(r'^ServiceHost:\w+=(.*)$', read(os.path.join(tree, 'CMakeCache.txt')), re.M)
    if not found or not found.group(1):
        fail(f'no ServiceHost in {tree}/CMakeCache.txt')
    return found.group(1)


def uninstall_key_name(tree):
    """The last part of the installer's UNINSTALL_KEY, its ${...} defines resolved."""
    scripts = glob.glob(os.path.join(tree, 'packages', '_CPack_Packages', '*', 'NSIS', 'project.nsi'))
    if len(scripts) != 1:
        fail(f'no single NSIS script of the installer under {tree}/packages')
    defines = dict(re.findall(r'^!define (\w+) "([^"]*)"', read(scripts[0]), re.M))
    if 'UNINSTALL_KEY' not in defines:
        fail(f'{scripts[0]} defines no UNINSTALL_KEY')
    value = defines['UNINSTALL_KEY']
    for _ in range(10):
        value = re.sub(r'\$\{(\w+)\}', lambda m: defines.get(m.group(1), m.group(0)), value)
    if '${' in value or '@' in value or '\\Uninstall\\' not in value:
        fail(f'cannot resolve the uninstall key {defines["UNINSTALL_KEY"]!r}')
    return value.rsplit('\\', 1)[1]


def sha256(path):
    digest = hashlib.sha256()
    with open(path, 'rb') as f:
        for block in iter(lambda: f.read(1 << 20), b''):
            digest.update(block)
    return digest.hexdigest()


# ---- YAML: mappings, lists and strings, written the way winget's own manifests look ----

PLAIN = re.compile(r'[A-Za-z/][A-Za-z0-9 ._/:=<>()+,-]*')
YAML_WORDS = {'y', 'n', 'yes', 'no', 'true', 'false', 'on', 'off', 'null', '~'}


def scalar(text):
    if (PLAIN.fullmatch(text) and ': ' not in text and not text.endswith((':', ' '))
            and text.lower() not in YAML_WORDS):
        return text
    return "'" + text.replace("'", "''") + "'"


def yaml_lines(value, indent=''):
    lines = []
    if isinstance(value, dict):
        for key, item in value.items():
            if isinstance(item, str):
                lines.append(f'{indent}{key}: {scalar(item)}')
            else:
                lines.append(f'{indent}{key}:')
                lines += yaml_lines(item, indent + ('  ' if isinstance(item, dict) else ''))
    else:
        for item in value:
            if isinstance(item, str):
                lines.append(f'{indent}- {scalar(item)}')
            else:
                inner = yaml_lines(item, indent + '  ')
                lines.append(indent + '- ' + inner[0][len(indent) + 2:])
                lines += inner[1:]
    return lines


def write_yaml(path, kind, fields):
    header = f'# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}.{MANIFEST_VERSION}.schema.json\n\n'
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write(header + '\n'.join(yaml_lines(fields)) + '\n')


def main(argv):
    if len(argv) != 5:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out, download, trees = argv[1], argv[2], {'win64': argv[3], 'win32': argv[4]}

    values = {arch: cpack_values(tree) for arch, tree in trees.items()}
    for key in ('CPACK_PACKAGE_NAME', 'CPACK_PACKAGE_VENDOR', 'CPACK_PACKAGE_VERSION', 'CPACK_DW_EXE',
                'CPACK_DW_PACKAGE_BASE'):
        if not all(values[arch].get(key) for arch in trees):
            fail(f'{key} is missing in a CPackConfig.cmake')

    def one(what, read_tree):
        seen = {read_tree(arch) for arch in trees}
        if len(seen) != 1:
            fail(f'the trees differ in {what}: {", ".join(sorted(seen))}')
        return seen.pop()

    name, vendor, version, exe = (one(key, lambda arch: values[arch][key]) for key in
                                  ('CPACK_PACKAGE_NAME', 'CPACK_PACKAGE_VENDOR', 'CPACK_PACKAGE_VERSION',
                                   'CPACK_DW_EXE'))
    host = one('ServiceHost', lambda arch: service_host(trees[arch]))
    product_code = one('the uninstall key', lambda arch: uninstall_key_name(trees[arch]))

    download = download or f'https://{host}/download/'
    if not re.fullmatch(r'https?://[^/\s]+(/\S*)?', download):
        fail(f'the download folder {download!r} is not an http or https address')
    if not download.endswith('/'):
        download += '/'

    # What the program opens (src/about/about.cpp, src/app/links.cpp): its maker's home page and
    # its online help, the product's page.
    home = f'http://{host}/'
    help_page = f'http://{host}/help/{name.lower().replace(" ", "-")}/'

    files = {}
    for arch, _, _ in ARCHS:
        base = values[arch]['CPACK_DW_PACKAGE_BASE']
        for kind, file in (('zip', base + '.zip'), ('setup', base + '-setup.exe')):
            path = os.path.join(out, file)
            if not os.path.isfile(path):
                fail(f'{path} is missing')
            files[arch, kind] = (file, sha256(path))

    with open(os.path.join(out, 'SHA256SUMS'), 'w', encoding='utf-8', newline='\n') as f:
        for file, digest in sorted(files.values()):
            f.write(f'{digest}  {file}\n')

    # winget: one package version in three files.
    ident = f'{vendor.capitalize()}.{name}'
    head = {'PackageIdentifier': ident, 'PackageVersion': version}
    tail = {'ManifestVersion': MANIFEST_VERSION}
    write_yaml(os.path.join(out, ident + '.yaml'), 'version',
               head | {'DefaultLocale': LOCALE, 'ManifestType': 'version'} | tail)
    write_yaml(os.path.join(out, ident + '.installer.yaml'), 'installer', head | {
        'InstallerType': 'nullsoft',
        'Scope': 'user',
        'InstallModes': ['interactive', 'silent', 'silentWithProgress'],
        # NSIS's own switches: /S is silent, /D= (last, unquoted) chooses the folder.
        'InstallerSwitches': {'Silent': '/S', 'SilentWithProgress': '/S',
                              'InstallLocation': '/D=<INSTALLPATH>'},
        # Installing over an earlier version replaces the program's files and keeps the rest.
        'UpgradeBehavior': 'install',
        'ProductCode': product_code,
        'Installers': [{'Architecture': w, 'InstallerUrl': download + files[arch, 'setup'][0],
                        'InstallerSha256': files[arch, 'setup'][1].upper()} for arch, w, _ in ARCHS],
        'ManifestType': 'installer'} | tail)
    write_yaml(os.path.join(out, f'{ident}.locale.{LOCALE}.yaml'), 'defaultLocale', head | {
        'PackageLocale': LOCALE,
        'Publisher': vendor,
        'PublisherUrl': home,
        'PublisherSupportUrl': help_page,
        'Author': vendor,
        'PackageName': name,
        'PackageUrl': help_page,
        'License': LICENSE,
        'Copyright': f'Copyright (C) {vendor}',
        'ShortDescription': SHORT_DESCRIPTION,
        'Description': DESCRIPTION,
        'Moniker': name.lower(),
        'Tags': TAGS,
        'ManifestType': 'defaultLocale'} | tail)

    # Scoop: the portable zips. The program writes settings.ini beside itself (its Scoop folder is
    # the user's own). `persist` keeps that file in Scoop's persist folder across updates, linked
    # into each new version's folder. Scoop makes a folder of a persisted name that exists in
    # neither place, so pre_install first puts an empty file there (the program reads an empty
    # settings.ini as no settings). The program saves by writing a new file over the old one,
    # which ends the link, so the uninstaller (also run before an update) copies the current file
    # back into the persist folder.
    scoop = {
        'version': version,
        'description': SHORT_DESCRIPTION,
        'homepage': help_page,
        'license': LICENSE,
        'architecture': {s: {'url': download + files[arch, 'zip'][0], 'hash': files[arch, 'zip'][1]}
                         for arch, _, s in ARCHS},
        'pre_install': f'if (!(Test-Path "$persist_dir\\{SETTINGS_FILE}")) '
                       f'{{ New-Item "$dir\\{SETTINGS_FILE}" -ItemType File | Out-Null }}',
        'bin': exe,
        'shortcuts': [[exe, name]],
        'persist': SETTINGS_FILE,
        'uninstaller': {'script': f'if ($persist_dir -and (Test-Path "$dir\\{SETTINGS_FILE}")) {{ '
                                  f'[IO.File]::WriteAllBytes("$persist_dir\\{SETTINGS_FILE}", '
                                  f'[IO.File]::ReadAllBytes("$dir\\{SETTINGS_FILE}")) }}'},
    }
    with open(os.path.join(out, name.lower() + '.json'), 'w', encoding='utf-8', newline='\n') as f:
        f.write(json.dumps(scoop, indent=4) + '\n')

    print('\n'.join(['SHA256SUMS', f'{ident}.yaml', f'{ident}.installer.yaml', f'{ident}.locale.{LOCALE}.yaml',
                     name.lower() + '.json']))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
