#!/usr/bin/env python3
"""Checks the Authenticode signatures of a release that scripts/release.sh signed with the
throw-away certificate of tests/release/make_signer.sh.

    tests/release/check_signatures.py SOURCE SIGNER RELEASE [--install ARCH]... [--secret-free FILE]...

SOURCE is the checkout (the signing time is the time of its last commit, or SOURCE_DATE_EPOCH),
SIGNER the folder that make_signer.sh made, RELEASE the folder with the release files. Every
signature is checked with `osslsigncode verify` against the throw-away CA alone: it must verify,
use SHA-256 and carry the release's signing time. Checked, one line each:
  - dvwake.exe in each zip, and each installer;
  - with --install ARCH (win64, win32; needs a Wine prefix in the environment): the files that the
    ARCH installer writes when it runs silently under Wine, its uninstaller and dvwake.exe; the
    uninstaller then removes the installation again;
  - that a signed file with one byte changed fails the check, and so does a signature checked
    against another CA;
  - that scripts/sign.sh with DW_SIGN_TIMESTAMP_URL adds a timestamp that verifies: the timestamp
    server is a small one on the loopback address, made here with `openssl ts`;
  - with --secret-free FILE...: that the PKCS#12 password is in none of the files (the release's
    output and logs, a trace of every command it ran with its environment).

Prints "PASS <what>" or "FAIL <what>: <reasons>" per check; the exit status is 1 when any failed.
"""

import calendar
import glob
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

WINE_TIMEOUT = 120  # seconds for an install or an uninstall under Wine
EXE = 'dvwake.exe'
UNINSTALLER = 'Uninstall.exe'


def signing_epoch(source):
    epoch = os.environ.get('SOURCE_DATE_EPOCH', '')
    if not epoch.isdigit():
        try:
            epoch = subprocess.run(['git', '-C', source, 'log', '-1', '--format=%ct'], capture_output=True,
                                   text=True, check=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            epoch = '1767225600'  # scripts/release.sh's time without git
    return int(epoch)


def verify(path, ca):
    """osslsigncode's verdict on PATH against CA alone: (passed, its output)."""
    try:
        run = subprocess.run(['osslsigncode', 'verify', '-CAfile', ca, '-in', path], stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired) as e:
        return False, str(e)
    out = run.stdout + run.stderr
    return run.returncode == 0 and 'Signature verification: ok' in out, out


def signature_problems(path, ca, epoch):
    passed, out = verify(path, ca)
    if not passed:
        last = [line.strip() for line in out.splitlines() if line.strip()][-3:]
        return ['does not verify: ' + ' / '.join(last)]
    problems = []
    if not re.search(r'^Message digest algorithm\s*:\s*SHA256\s*$', out, re.M):
        problems.append('the digest is not SHA-256')
    found = re.search(r'Signing time:\s*(\w+)\s+(\d+)\s+(\d+:\d+:\d+)\s+(\d+)\s+GMT', out)
    if not found:
        problems.append('no signing time')
    else:
        signed = calendar.timegm(time.strptime(' '.join(found.groups()), '%b %d %H:%M:%S %Y'))
        if signed != epoch:
            problems.append(f'signed at {signed}, not at the release time {epoch}')
    return problems


def dos_path(path):
    """The path in Wine's Z: drive (the Linux root)."""
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


def wine(exe, *arguments):
    run = subprocess.run(['wine', exe, *arguments], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True, timeout=WINE_TIMEOUT)
    return run.returncode


def installed_problems(setup, ca, epoch):
    """Installs SETUP silently under Wine into a new folder, checks the signatures of what it
    wrote, and uninstalls it again (in place: NSIS's _?= runs the uninstaller without copying it)."""
    problems = []
    where = tempfile.mkdtemp(prefix='dw-signed-install-')
    folder = os.path.join(where, 'Drivewake')
    try:
        code = wine(setup, '/S', '/D=' + dos_path(folder))
        if code != 0:
            return [f'the silent install ended with {code}']
        for name in (UNINSTALLER, EXE):
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                problems.append(f'{name} was not installed')
            else:
                problems += [f'{name} {p}' for p in signature_problems(path, ca, epoch)]
        if os.path.isfile(os.path.join(folder, UNINSTALLER)):
            code = wine(os.path.join(folder, UNINSTALLER), '/S', '_?=' + dos_path(folder))
            if code != 0:
                problems.append(f'the uninstaller ended with {code}')
            elif os.path.exists(os.path.join(folder, EXE)):
                problems.append(f'the uninstaller left {EXE}')
    except subprocess.TimeoutExpired as e:
        problems.append(f'{e.cmd[1]} did not end within {WINE_TIMEOUT} s')
    except OSError as e:
        problems.append(f'cannot run wine: {e}')
    finally:
        shutil.rmtree(where, ignore_errors=True)
    return problems


def tampered_problems(signed, signer, work):
    """A changed byte, and a CA that did not issue the signer's certificate: both must fail."""
    changed = os.path.join(work, 'changed.exe')
    with open(signed, 'rb') as f:
        data = bytearray(f.read())
    data[len(data) // 2] ^= 0x01  # in the program's sections, which the signature covers
    with open(changed, 'wb') as f:
        f.write(data)
    problems = []
    if verify(changed, os.path.join(signer, 'ca.pem'))[0]:
        problems.append('a file changed after signing still verifies')
    if verify(signed, os.path.join(signer, 'other-ca.pem'))[0]:
        problems.append('the signature verifies against a CA that did not issue it')
    return problems


TSA_CONFIG = """[tsa]
default_tsa = test_tsa
[test_tsa]
serial = {work}/tsa-serial
signer_cert = {signer}/tsa.pem
signer_key = {signer}/tsa.key
certs = {signer}/ca.pem
signer_digest = sha256
default_policy = 1.3.6.1.4.1.4146.2.3
digests = sha256, sha384, sha512
accuracy = secs:1
ordering = yes
ess_cert_id_alg = sha256
"""


def timestamp_server(config):
    """An RFC 3161 timestamp server on 127.0.0.1 that answers with `openssl ts -reply`."""
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            query = self.rfile.read(int(self.headers.get('Content-Length', 0)))
            reply = subprocess.run(['openssl', 'ts', '-reply', '-config', config, '-queryfile', '/dev/stdin',
                                    '-out', '/dev/stdout'], input=query, capture_output=True, timeout=30)
            body = reply.stdout if reply.returncode == 0 else b''
            self.send_response(200 if body else 500)
            self.send_header('Content-Type', 'application/timestamp-reply')
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def timestamp_problems(source, signer, signed, work, epoch):
    """Signs SIGNED, its signature removed, with scripts/sign.sh and a timestamp server."""
    config = os.path.join(work, 'tsa.cnf')
    with open(config, 'w', encoding='utf-8') as f:
        f.write(TSA_CONFIG.format(work=work, signer=signer))
    with open(os.path.join(work, 'tsa-serial'), 'w', encoding='utf-8') as f:
        f.write('01\n')
    copy = os.path.join(work, 'timestamped.exe')
    removed = subprocess.run(['osslsigncode', 'remove-signature', '-in', signed, '-out', copy],
                             stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
    if removed.returncode != 0:
        return ['osslsigncode cannot remove the signature: ' + removed.stdout + removed.stderr]
    server = timestamp_server(config)
    try:
        env = dict(os.environ, DW_SIGN_PFX=os.path.join(signer, 'signer.pfx'),
                   DW_SIGN_PASSWORD_FILE=os.path.join(signer, 'password'), SOURCE_DATE_EPOCH=str(epoch),
                   DW_SIGN_TIMESTAMP_URL=f'http://127.0.0.1:{server.server_address[1]}/')
        run = subprocess.run(['bash', os.path.join(source, 'scripts', 'sign.sh'), copy, 'Drivewake'], env=env,
                             stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    finally:
        server.shutdown()
    if run.returncode != 0:
        return ['scripts/sign.sh failed: ' + ' / '.join((run.stdout + run.stderr).split('\n')[-3:])]
    ca = os.path.join(signer, 'ca.pem')
    verified = subprocess.run(['osslsigncode', 'verify', '-CAfile', ca, '-TSA-CAfile', ca, '-in', copy],
                              stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
    if verified.returncode != 0 or 'Signature verification: ok' not in verified.stdout:
        return ['the timestamped file does not verify']
    if 'Timestamp Server Signature verification: ok' not in verified.stdout:
        return ['no timestamp that verifies']
    return []


def secret_problems(password, files):
    problems = []
    for path in files:
        try:
            with open(path, 'rb') as f:
                if password in f.read():
                    problems.append(f'the password is in {path}')
        except OSError as e:
            problems.append(f'cannot read {path}: {e.strerror}')
    return problems


def main(argv):
    args, installs, secret_free = [], [], []
    rest = iter(argv[1:])
    for arg in rest:
        if arg == '--install':
            installs.append(next(rest, ''))
        elif arg == '--secret-free':
            secret_free.append(next(rest, ''))
        else:
            args.append(arg)
    if len(args) != 3 or any(a not in ('win64', 'win32') for a in installs):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    source, signer, release = args
    ca, epoch = os.path.join(signer, 'ca.pem'), signing_epoch(source)
    results = []

    def record(what, problems):
        results.append((what, problems))
        print(f'FAIL {what}: ' + '; '.join(problems) if problems else f'PASS {what}', flush=True)

    with tempfile.TemporaryDirectory() as work:
        zips = sorted(glob.glob(os.path.join(release, '*-win*.zip')))
        setups = sorted(glob.glob(os.path.join(release, '*-win*-setup.exe')))
        if len(zips) != 2 or len(setups) != 2:
            record('release files', [f'{len(zips)} zips and {len(setups)} installers, not two of each'])
        signed_exe = None
        for path in zips:
            what = f'{os.path.basename(path)}: {EXE}'
            try:
                with zipfile.ZipFile(path) as archive:
                    data = archive.read(EXE)
            except (OSError, KeyError, zipfile.BadZipFile) as e:
                record(what, [f'cannot read it: {e}'])
                continue
            exe = os.path.join(work, os.path.basename(path) + '.' + EXE)
            with open(exe, 'wb') as f:
                f.write(data)
            record(what, signature_problems(exe, ca, epoch))
            signed_exe = signed_exe or exe
        for path in setups:
            record(os.path.basename(path), signature_problems(path, ca, epoch))
        for arch in installs:
            setup = next((s for s in setups if s.endswith(f'-{arch}-setup.exe')), None)
            what = f'installed by the {arch} installer under Wine: {UNINSTALLER}, {EXE}'
            record(what, installed_problems(setup, ca, epoch) if setup else [f'no {arch} installer'])
        if signed_exe:
            record('a changed file and another CA fail the check', tampered_problems(signed_exe, signer, work))
            record('DW_SIGN_TIMESTAMP_URL adds a timestamp',
                   timestamp_problems(source, signer, signed_exe, work, epoch))
        if secret_free:
            with open(os.path.join(signer, 'password'), 'rb') as f:
                password = f.read().strip()
            record('no password in the release\'s commands, environments and logs',
                   secret_problems(password, secret_free) if password else ['the password file is empty'])
    return 1 if any(problems for _, problems in results) else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
