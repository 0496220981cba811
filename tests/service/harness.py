#!/usr/bin/env python3
"""The test web service: PHP's built-in server with the shipped service and a test router behind
a small front on loopback that terminates TLS and plays the network's failures.

Ports, counted from the base port B (all on 127.0.0.1):
  B    https and http on the same port (the first byte 0x16 starts a TLS handshake)
  B+1  http only: TLS connections are closed at once
  B+2  nothing: the port is bound but not listening, so connections are refused
  B+3  https and http; the router refuses every service request with an "ERROR" answer
  B+4  https and http; requests are read and never answered (a stalled server)
  B+5  PHP's built-in server itself (plain http, used by the front only)
  B+6  https and http, but TLS with a certificate from a CA that nobody trusts
  B+7  plain http: a second PHP server that serves the whole service folder, data folder included
       (the way an old example served it; the service must refuse to work there)
  B+8  https and http, but TLS 1.0 and 1.1 only (protocols that clients should no longer offer)

Both PHP servers run with display_errors on: the service must keep warnings out of its answers.

On every port that answers, the front itself serves two paths that pace their answer:
  /test/drip       the whole answer (status line, head and body) one byte every DRIP_SECONDS
  /test/drip-body  the head at once, then the body one byte every DRIP_SECONDS
The answer is a valid one of DRIP_BODY_BYTES bytes of body, so a client that waited for every
byte would get it after several seconds.

Usage: harness.py --base-port B --state DIR --source ROOT [--lifetime SECONDS]
Makes a throw-away CA and a server certificate for 127.0.0.1 in DIR (the CA key is deleted once
the certificate is signed), writes DIR/ca.der, then DIR/ready when every port
answers. Ends on SIGTERM or after --lifetime seconds, and takes PHP's servers with it.
"""
import argparse
import os
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time
import warnings

STALL_SECONDS = 60  # how long a stalled connection is held at most
IDLE_SECONDS = 30   # a connection that sends nothing for this long is closed
DRIP_SECONDS = 0.05  # the pace of /test/drip and /test/drip-body
DRIP_BODY_BYTES = 100


def log(text):
    print(f"harness: {text}", flush=True)


def make_certificates(state, prefix, ca_name):
    """A CA and a server certificate for 127.0.0.1, new for every run: PREFIXca.der and
    PREFIXserver.pem/.key in STATE. The CA's key is gone once the certificate is signed."""
    def run(*args):
        subprocess.run(["openssl", *args], check=True, cwd=state,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", prefix + "ca.key", "-out", prefix + "ca.pem",
        "-days", "2", "-subj", f"/CN={ca_name} {os.getpid()} {int(time.time())}",
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", "-newkey", "rsa:2048", "-nodes", "-keyout", prefix + "server.key", "-out", prefix + "server.csr",
        "-subj", "/CN=127.0.0.1")
    with open(os.path.join(state, "server.ext"), "w") as f:
        # Wine matches the host name only against DNS entries, so 127.0.0.1 is one as well.
        f.write("subjectAltName=IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost\n"
                "extendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n")
    run("x509", "-req", "-in", prefix + "server.csr", "-CA", prefix + "ca.pem", "-CAkey", prefix + "ca.key",
        "-CAcreateserial", "-out", prefix + "server.pem", "-days", "2", "-extfile", "server.ext")
    run("x509", "-in", prefix + "ca.pem", "-outform", "DER", "-out", prefix + "ca.der")
    os.remove(os.path.join(state, prefix + "ca.key"))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(state, prefix + "server.pem"), os.path.join(state, prefix + "server.key"))
    return context


def read_request(conn):
    """One HTTP request: its head and a body of Content-Length bytes (the program never sends
    chunked bodies)."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk or len(data) > 1 << 20:
            return data
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip() or b"0")
    while len(body) < length:
        chunk = conn.recv(65536)
        if not chunk:
            break
        body += chunk
    return head + b"\r\n\r\n" + body


def drip(client, request):
    """Answers /test/drip and /test/drip-body (see the top of this file); True when REQUEST is for
    one of them. Ends early when the client goes."""
    target = request.split(b"\r\n", 1)[0].split(b" ")
    path = target[1] if len(target) > 1 else b""
    if path not in (b"/test/drip", b"/test/drip-body"):
        return False
    body = b"d" * DRIP_BODY_BYTES
    head = (b"HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=UTF-8\r\n"
            b"Content-Length: " + str(len(body)).encode() + b"\r\nConnection: close\r\n\r\n")
    if path == b"/test/drip-body":
        client.sendall(head)
        paced = body
    else:
        paced = head + body
    for i in range(len(paced)):
        time.sleep(DRIP_SECONDS)
        client.sendall(paced[i:i + 1])
    return True


def forward(client, php_port):
    """Request in, answer out, one after the other: PHP's server closes every connection after
    its answer, and a TLS connection is never read and written from two threads at once."""
    request = read_request(client)
    if not request or drip(client, request):
        return
    with socket.create_connection(("127.0.0.1", php_port), timeout=STALL_SECONDS) as backend:
        backend.sendall(request)
        while True:
            data = backend.recv(65536)
            if not data:
                break
            client.sendall(data)
    if isinstance(client, ssl.SSLSocket):
        # close_notify, so that the end of the answer is not taken for a cut connection.
        client.settimeout(1)
        try:
            client.unwrap()
        except (OSError, ssl.SSLError):
            pass


def stall(client):
    """Read whatever comes and never answer, until the client gives up."""
    client.settimeout(1)
    deadline = time.monotonic() + STALL_SECONDS
    while time.monotonic() < deadline:
        try:
            if not client.recv(65536):
                return
        except socket.timeout:
            continue
        except OSError:
            return


def serve_connection(conn, policy, tls_context, php_port):
    try:
        conn.settimeout(IDLE_SECONDS)
        first = conn.recv(1, socket.MSG_PEEK)
        if not first:
            return
        if first[0] == 0x16:
            if not policy["tls"]:
                return  # closed without a word: the TLS handshake fails
            conn = tls_context.wrap_socket(conn, server_side=True)
        if policy["stall"]:
            stall(conn)
        else:
            forward(conn, php_port)
    except (OSError, ValueError):  # ssl.SSLError is an OSError; ValueError: a bad Content-Length
        pass
    finally:
        try:
            conn.close()
        except OSError:
            pass


def accept_loop(listener, policy, tls_context, php_port):
    while True:
        try:
            conn, _ = listener.accept()
        except OSError:
            return
        threading.Thread(target=serve_connection, args=(conn, policy, tls_context, php_port),
                         daemon=True).start()


def bind(port, listen=True):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        s.bind(("127.0.0.1", port))
    except OSError as e:
        sys.exit(f"harness: port {port} is in use ({e}); configure another DW_TEST_SERVICE_PORT")
    if listen:
        s.listen(64)
    return s


def wait_for_port(port, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return True
        except OSError:
            time.sleep(0.1)
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--base-port", type=int, required=True)
    parser.add_argument("--state", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--lifetime", type=int, default=6000)
    args = parser.parse_args()
    base, state = args.base_port, os.path.abspath(args.state)
    here = os.path.dirname(os.path.abspath(__file__))
    service = os.path.join(os.path.abspath(args.source), "service")
    # The data folder of the store "unwritable" (config.php) would be made below this file.
    with open(os.path.join(state, "not-a-folder"), "w") as f:
        f.write("a file where the data folder's parent should be\n")
    # B+7's document root: the service's folders as they lie in the source tree, with the data folder
    # beside php/ and so inside the document root. The data folder is yet to be made, as on a new
    # host.
    exposed = os.path.join(state, "exposed")
    shutil.rmtree(os.path.join(exposed, "data"), ignore_errors=True)
    os.makedirs(exposed, exist_ok=True)
    link = os.path.join(exposed, "php")
    if not os.path.islink(link):
        os.symlink(os.path.join(service, "php"), link)

    # The first CA is the one the tests' Wine prefix trusts (testservice.sh adds ca.der); the
    # second is trusted by nobody.
    trusted = make_certificates(state, "", "Drivewake test CA")
    untrusted = make_certificates(state, "untrusted-", "Drivewake untrusted CA")

    # Every port is taken before PHP starts, so that a clash shows at once.
    listeners = {offset: bind(base + offset) for offset in (0, 1, 3, 4, 6, 8)}
    refused = bind(base + 2, listen=False)
    php_port = base + 5
    exposed_port = base + 7
    env = dict(os.environ,
               DRIVEWAKE_SERVICE_CONFIG=os.path.join(here, "config.php"),
               DW_TEST_BASE_PORT=str(base),
               DW_TEST_STATE=state,
               PHP_CLI_SERVER_WORKERS="4")
    env.pop("DRIVEWAKE_DATA_DIR", None)  # config.php chooses the data folder
    php_log = open(os.path.join(state, "php.log"), "ab")

    def start_php(port, root, extra, environment):
        return subprocess.Popen(["php", "-d", "display_errors=On", "-S", f"127.0.0.1:{port}", "-t", root, *extra],
                                env=environment, stdin=subprocess.DEVNULL, stdout=php_log, stderr=subprocess.STDOUT,
                                start_new_session=True)

    servers = [start_php(php_port, os.path.join(service, "php"), [os.path.join(here, "router.php")], env),
               start_php(exposed_port, exposed, [], dict(env, DRIVEWAKE_DATA_DIR=os.path.join(exposed, "data")))]

    def finish(*_):
        for server in servers:
            try:
                os.killpg(server.pid, signal.SIGTERM)
            except OSError:
                pass
        for server in servers:
            try:
                server.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(server.pid, signal.SIGKILL)
        log("stopped")
        os._exit(0)

    signal.signal(signal.SIGTERM, finish)
    signal.signal(signal.SIGINT, finish)
    for port in (php_port, exposed_port):
        if not wait_for_port(port, 20):
            log(f"PHP's server did not start on {port} (see php.log)")
            finish()

    policies = {0: {"tls": True, "stall": False}, 1: {"tls": False, "stall": False},
                3: {"tls": True, "stall": False}, 4: {"tls": True, "stall": True},
                6: {"tls": True, "stall": False}, 8: {"tls": True, "stall": False}}
    # The trusted certificate, offered over the old protocols only (OpenSSL needs its lowest
    # security level for them).
    legacy = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    legacy.load_cert_chain(os.path.join(state, "server.pem"), os.path.join(state, "server.key"))
    legacy.set_ciphers("DEFAULT:@SECLEVEL=0")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        legacy.minimum_version = ssl.TLSVersion.TLSv1
        legacy.maximum_version = ssl.TLSVersion.TLSv1_1
    contexts = {6: untrusted, 8: legacy}
    for offset, listener in listeners.items():
        context = contexts.get(offset, trusted)
        threading.Thread(target=accept_loop, args=(listener, policies[offset], context, php_port),
                         daemon=True).start()
    with open(os.path.join(state, "ready"), "w") as f:
        f.write(f"{base}\n")
    log(f"ready on 127.0.0.1:{base}..{base + 8}")
    deadline = time.monotonic() + args.lifetime
    while time.monotonic() < deadline and all(server.poll() is None for server in servers):
        time.sleep(1)
    log("lifetime over" if time.monotonic() >= deadline else "a PHP server ended")
    refused.close()
    finish()


if __name__ == "__main__":
    main()
