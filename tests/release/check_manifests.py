#!/usr/bin/env python3
"""Checks the checksums and package manifests that scripts/release.sh writes beside the packages.

    tests/release/check_manifests.py SOURCE RELEASE TREE

SOURCE is the checkout (the version is read from project() in its CMakeLists.txt), RELEASE the
folder with the four packages and what describes them, TREE a configured Windows tree (its
ServiceHost is the maker's web host). Every hash is computed again from its file. The winget
fields are those that the winget manifest schemas 1.10.0 require, with their patterns, lengths and
allowed values as those schemas define them; the Scoop fields are the ones Scoop's manifest schema
requires (version, homepage, license) and what this package needs (description, both
architectures with url and hash, bin, shortcuts, persist of settings.ini). The schemas themselves
are not available here, so these rules are written out below.

Prints "PASS <file>" or "FAIL <file>: <reasons>" for SHA256SUMS and each manifest; the exit
status is 1 when any failed.
"""

import hashlib
import json
import os
import re
import sys

try:
    import yaml
except ImportError:  # another python3 first on the PATH: Debian's has python3-yaml (scripts/setup.sh)
    if sys.executable != '/usr/bin/python3' and os.path.exists('/usr/bin/python3'):
        os.execv('/usr/bin/python3', ['/usr/bin/python3'] + sys.argv)
    raise

IDENTIFIER = 'Quarvel.Drivewake'  # the package's name in winget; it must never change
SCOOP_FILE = 'drivewake.json'
MANIFEST_VERSION = '1.10.0'
ARCHS = {'x64': 'win64', 'x86': 'win32'}                 # winget's name -> the package's
SCOOP_ARCHS = {'64bit': 'win64', '32bit': 'win32'}

# From the winget manifest schemas.
ID_PATTERN = r'[^.\s\\/:*?"<>|\x01-\x1f]{1,32}(\.[^.\s\\/:*?"<>|\x01-\x1f]{1,32}){1,7}'
VERSION_PATTERN = r'[^\\/:*?"<>|\x01-\x1f]{1,128}'
LOCALE_PATTERN = r'([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*'
URL_PATTERN = r'[Hh][Tt][Tt][Pp][Ss]?://.+'
SHA256_PATTERN = r'[A-Fa-f0-9]{64}'
WINGET_ARCHS = {'x86', 'x64', 'arm', 'arm64', 'neutral'}
INSTALLER_TYPES = {'msix', 'msi', 'appx', 'exe', 'zip', 'inno', 'nullsoft', 'wix', 'burn', 'pwa',
                   'portable', 'font'}
UPGRADE_BEHAVIORS = {'install', 'uninstallPrevious', 'deny'}
INSTALL_MODES = {'interactive', 'silent', 'silentWithProgress'}
SWITCHES = {'Silent', 'SilentWithProgress', 'Interactive', 'InstallLocation', 'Log', 'Upgrade',
            'Custom', 'Repair'}
# Text fields of the locale manifest: (least, most) characters.
LOCALE_LENGTHS = {'Publisher': (2, 256), 'PackageName': (2, 256), 'License': (3, 512),
                  'ShortDescription': (3, 256), 'Description': (3, 10000), 'Author': (2, 256),
                  'Copyright': (3, 512), 'Moniker': (1, 40)}
LOCALE_URLS = ('PublisherUrl', 'PublisherSupportUrl', 'PrivacyUrl', 'PackageUrl', 'LicenseUrl',
               'CopyrightUrl', 'ReleaseNotesUrl', 'PurchaseUrl')


def sha256(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


def project_version(source):
    with open(os.path.join(source, 'CMakeLists.txt'), encoding='utf-8') as f:
        found = re.search(r'^project\(\w+ VERSION ([0-9.]+)', f.read(), re.M)
    return found.group(1) if found else None


def service_host(tree):
    with open(os.path.join(tree, 'CMakeCache.txt'), encoding='utf-8') as f:
        found = re.search(r'^ServiceHost:\w+=(.+)$', f.read(), re.M)
    return found.group(1) if found else None


class Checker:
    def __init__(self, release, version, host):
        self.release, self.version, self.host = release, version, host
        self.packages = sorted(n for n in os.listdir(release) if n.endswith(('.zip', '-setup.exe')))
        self.problems = []

    def problem(self, text):
        self.problems.append(text)

    def text(self, fields, key, pattern=None, lengths=None, required=True):
        value = fields.get(key)
        if value is None:
            if required:
                self.problem(f'{key} is missing')
            return None
        if not isinstance(value, str) or not value:
            self.problem(f'{key} is not a text: {value!r}')
            return None
        if pattern and not re.fullmatch(pattern, value):
            self.problem(f'{key} {value!r} does not match the schema')
        if lengths and not lengths[0] <= len(value) <= lengths[1]:
            self.problem(f'{key} is not {lengths[0]} to {lengths[1]} characters long')
        return value

    def equal(self, fields, key, want):
        if fields.get(key) != want:
            self.problem(f'{key} is {fields.get(key)!r}, not {want!r}')

    def download(self, what, url, digest, arch, suffix):
        """A package's address and hash: a file of this release for `arch`, its hash recomputed."""
        name = url.rsplit('/', 1)[-1] if isinstance(url, str) else ''
        if not isinstance(url, str) or not re.fullmatch(URL_PATTERN, url):
            self.problem(f'{what}: {url!r} is not an http or https address')
        elif name not in self.packages or not name.endswith(f'-{arch}{suffix}'):
            self.problem(f'{what}: {url} names no {arch}{suffix} package of this release')
        elif not isinstance(digest, str) or not re.fullmatch(SHA256_PATTERN, digest):
            self.problem(f'{what}: {digest!r} is not a SHA-256')
        elif digest.lower() != sha256(os.path.join(self.release, name)):
            self.problem(f'{what}: the hash is not the one of {name}')
        return url.rsplit('/', 1)[0] if isinstance(url, str) else None

    def maker_url(self, fields, key):
        value = self.text(fields, key, URL_PATTERN, (1, 2048), required=False)
        if value and not re.match(rf'https?://{re.escape(self.host)}/', value):
            self.problem(f'{key} {value} is not on the maker\'s host {self.host}')

    # ---- one check per file ----

    def sums(self, text):
        listed = {}
        for line in text.splitlines():
            found = re.fullmatch(r'([0-9a-f]{64}) [ *](\S+)', line)
            if not found:
                self.problem(f'a line that sha256sum cannot read: {line!r}')
                continue
            listed[found.group(2)] = found.group(1)
        if sorted(listed) != self.packages or len(self.packages) != 4:
            self.problem(f'lists {sorted(listed)}, the release has {self.packages}')
        for name, digest in sorted(listed.items()):
            path = os.path.join(self.release, name)
            if os.path.isfile(path) and sha256(path) != digest:
                self.problem(f'the hash of {name} is wrong')

    def winget_common(self, fields, kind):
        self.equal(fields, 'PackageIdentifier', IDENTIFIER)
        self.text(fields, 'PackageIdentifier', ID_PATTERN, (1, 128))
        self.text(fields, 'PackageVersion', VERSION_PATTERN)
        self.equal(fields, 'PackageVersion', self.version)
        self.equal(fields, 'ManifestType', kind)
        self.equal(fields, 'ManifestVersion', MANIFEST_VERSION)

    def winget_version(self, fields):
        self.winget_common(fields, 'version')
        locale = self.text(fields, 'DefaultLocale', LOCALE_PATTERN, (1, 20))
        if locale and not os.path.isfile(os.path.join(self.release, f'{IDENTIFIER}.locale.{locale}.yaml')):
            self.problem(f'no manifest for the default locale {locale}')
        return locale

    def winget_installer(self, fields):
        self.winget_common(fields, 'installer')
        installers = fields.get('Installers')
        if not isinstance(installers, list) or not installers:
            self.problem('Installers is missing or empty')
            return
        self.equal(fields, 'InstallerType', 'nullsoft')
        self.equal(fields, 'Scope', 'user')
        if fields.get('UpgradeBehavior') not in UPGRADE_BEHAVIORS:
            self.problem(f'UpgradeBehavior {fields.get("UpgradeBehavior")!r} is not one the schema allows')
        if not set(fields.get('InstallModes') or []) <= INSTALL_MODES:
            self.problem(f'InstallModes {fields.get("InstallModes")!r} holds a mode the schema does not know')
        switches = fields.get('InstallerSwitches')
        if not isinstance(switches, dict) or not switches.get('Silent') or not switches.get('SilentWithProgress'):
            self.problem('InstallerSwitches lacks Silent or SilentWithProgress')
        elif set(switches) - SWITCHES:
            self.problem(f'InstallerSwitches has unknown switches {sorted(set(switches) - SWITCHES)}')
        self.text(fields, 'ProductCode', lengths=(1, 255))
        folders, archs = set(), []
        for i, one in enumerate(installers):
            if not isinstance(one, dict):
                self.problem(f'installer {i} is not a mapping')
                continue
            arch = one.get('Architecture')
            archs.append(arch)
            if arch not in WINGET_ARCHS:
                self.problem(f'installer {i}: Architecture {arch!r} is not one the schema allows')
                continue
            if 'InstallerType' not in fields and one.get('InstallerType') not in INSTALLER_TYPES:
                self.problem(f'installer {i}: no InstallerType')
            folders.add(self.download(f'installer {arch}', one.get('InstallerUrl'), one.get('InstallerSha256'),
                                      ARCHS.get(arch, arch), '-setup.exe'))
        if sorted(archs) != sorted(ARCHS):
            self.problem(f'the architectures are {archs}, not {sorted(ARCHS)}')
        if len(folders) > 1:
            self.problem(f'the installers come from different folders: {sorted(map(str, folders))}')

    def winget_locale(self, fields, locale):
        self.winget_common(fields, 'defaultLocale')
        self.equal(fields, 'PackageLocale', locale)
        for key in ('Publisher', 'PackageName', 'License', 'ShortDescription'):
            self.text(fields, key, lengths=LOCALE_LENGTHS[key])
        for key in set(LOCALE_LENGTHS) - {'Publisher', 'PackageName', 'License', 'ShortDescription'}:
            self.text(fields, key, lengths=LOCALE_LENGTHS[key], required=False)
        for key in LOCALE_URLS:
            self.maker_url(fields, key)
        tags = fields.get('Tags', [])
        if not isinstance(tags, list) or len(tags) > 16 or not all(isinstance(t, str) and 1 <= len(t) <= 40 for t in tags):
            self.problem(f'Tags {tags!r} are not up to 16 texts of 1 to 40 characters')

    def scoop(self, fields):
        for key in ('version', 'homepage', 'license', 'description', 'bin'):
            self.text(fields, key)
        self.equal(fields, 'version', self.version)
        if isinstance(fields.get('homepage'), str) and not re.match(rf'https?://{re.escape(self.host)}/', fields['homepage']):
            self.problem(f'homepage {fields["homepage"]} is not on the maker\'s host {self.host}')
        archs = fields.get('architecture')
        if not isinstance(archs, dict) or sorted(archs) != sorted(SCOOP_ARCHS):
            self.problem(f'architecture is not {sorted(SCOOP_ARCHS)} with url and hash each')
        else:
            folders = {self.download(a, one.get('url'), one.get('hash'), SCOOP_ARCHS[a], '.zip')
                       for a, one in archs.items() if isinstance(one, dict)}
            if len(folders) != 1:
                self.problem(f'the zips come from different folders or lack url and hash: {sorted(map(str, folders))}')
        shortcuts = fields.get('shortcuts')
        if (not isinstance(shortcuts, list) or not shortcuts
                or not all(isinstance(s, list) and len(s) >= 2 and s[0] == fields.get('bin') for s in shortcuts)):
            self.problem(f'shortcuts {shortcuts!r} is not a list of [program, name]')
        persist = fields.get('persist')
        if 'settings.ini' not in ([persist] if isinstance(persist, str) else persist or []):
            self.problem(f'persist {persist!r} does not keep settings.ini')


def load(path, parse):
    with open(path, encoding='utf-8') as f:
        data = parse(f)
    if not isinstance(data, dict):
        raise ValueError('not a mapping')
    return data


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    source, release, tree = argv[1:]
    version, host = project_version(source), service_host(tree)
    if not version or not host:
        print(f'FAIL setup: no version in {source}/CMakeLists.txt or no ServiceHost in {tree}/CMakeCache.txt')
        return 1
    state = {'locale': None}
    checks = [
        ('SHA256SUMS', lambda c, f: c.sums(f.read()), None),
        (f'{IDENTIFIER}.yaml', lambda c, d: state.update(locale=c.winget_version(d)), yaml.safe_load),
        (f'{IDENTIFIER}.installer.yaml', lambda c, d: c.winget_installer(d), yaml.safe_load),
        (f'{IDENTIFIER}.locale.en-US.yaml', lambda c, d: c.winget_locale(d, state['locale'] or 'en-US'),
         yaml.safe_load),
        (SCOOP_FILE, lambda c, d: c.scoop(d), json.load),
    ]
    failed = 0
    for name, check, parse in checks:
        checker = Checker(release, version, host)
        path = os.path.join(release, name)
        try:
            if parse:
                check(checker, load(path, parse))
            else:
                with open(path, encoding='utf-8') as f:
                    check(checker, f)
        except (OSError, ValueError, yaml.YAMLError) as e:
            checker.problem(f'cannot be read: {e}')
        if checker.problems:
            failed += 1
            print(f'FAIL {name}: ' + '; '.join(checker.problems))
        else:
            print(f'PASS {name}')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
