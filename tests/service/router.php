<?php
// Router of PHP's built-in server in the tests. It records what every service request carried and
// otherwise hands it to the shipped service (through service/builtin-router.php, as the README's
// local example does), except on the harness's refusing port. Paths under /test/ are the tests' own:
//   /test/echo             what this request carried (the record below), status 200
//   /test/status/NNN       status NNN with a short body
//   /test/charset/NAME     a fixed text in charset NAME, declared in Content-Type
//                          (NAME "none": UTF-8 without a declaration; "bom": UTF-8 with a BOM)
//   /test/size/N           N bytes of text, declared in Content-Length
//   /test/size/N/undeclared  the same without Content-Length (the end of the answer closes it)
//   /test/last             the record of the last service request (404 when there is none)
//   /test/count            how many service requests arrived since the last /test/forget
//   /test/answer           POST version=V&url=U: the check answers with these from now on
//   /test/forget           forgets the record and the count, and the answer set by /test/answer
//   /test/feedback         the last stored feedback row as "field" lines (404 when there is none), from
//                          the store that the header "X-Test-Store" chooses (config.php)
// A record is text: "method M", "path P", one "header name: value" line per request header (names
// in lower case, in the order received), one "field HEXNAME HEXVALUE" line per form field in the
// order of the body, and "body HEX" with the raw body.
declare(strict_types=1);

$state = getenv('DW_TEST_STATE');
$source = dirname(__DIR__, 2);
$basePort = (int)getenv('DW_TEST_BASE_PORT');
$path = parse_url($_SERVER['REQUEST_URI'] ?? '/', PHP_URL_PATH) ?: '/';
// The front keeps the Host header that the client sent, so it names the port the client used.
$port = (int)(parse_url('http://' . ($_SERVER['HTTP_HOST'] ?? ''), PHP_URL_PORT) ?? 0);
$variant = $port - $basePort;

function answer(int $status, string $text, string $contentType = 'text/plain; charset=UTF-8'): void
{
    http_response_code($status);
    header('Content-Type: ' . $contentType);
    header('Content-Length: ' . strlen($text));
    echo $text;
}

function record(): string
{
    $raw = file_get_contents('php://input');
    $lines = ['method ' . ($_SERVER['REQUEST_METHOD'] ?? ''), 'path ' . ($_SERVER['REQUEST_URI'] ?? '')];
    foreach (getallheaders() as $name => $value) {
        $lines[] = 'header ' . strtolower($name) . ': ' . $value;
    }
    if ($raw !== '') {
        foreach (explode('&', $raw) as $pair) {
            [$name, $value] = array_pad(explode('=', $pair, 2), 2, '');
            $lines[] = 'field ' . bin2hex(urldecode($name)) . ' ' . bin2hex(urldecode($value));
        }
    }
    $lines[] = 'body ' . bin2hex($raw);
    return implode("\n", $lines) . "\n";
}

if (str_starts_with($path, '/test/')) {
    if ($path === '/test/echo') {
        answer(200, record());
    } elseif (preg_match('#^/test/status/([1-5][0-9][0-9])$#', $path, $m)) {
        answer((int)$m[1], "test body of status {$m[1]}\r\n");
    } elseif (preg_match('#^/test/charset/([a-z0-9_-]+)$#', $path, $m)) {
        $text = "Größe Ärger\r\n";
        if ($m[1] === 'none') {
            answer(200, $text, 'text/plain');
        } elseif ($m[1] === 'bom') {
            answer(200, "\xEF\xBB\xBF" . $text, 'text/plain; charset=utf-8');
        } else {
            $encoded = iconv('UTF-8', strtoupper($m[1]) . '//TRANSLIT', $text);
            answer(200, $encoded === false ? '' : $encoded, 'text/plain; charset=' . $m[1]);
        }
    } elseif (preg_match('#^/test/size/([0-9]{1,9})(/undeclared)?$#', $path, $m)) {
        $text = str_repeat('s', (int)$m[1]);
        if (isset($m[2])) {
            http_response_code(200);
            header('Content-Type: text/plain; charset=UTF-8');
            echo $text;
        } else {
            answer(200, $text);
        }
    } elseif ($path === '/test/forget') {
        @unlink($state . '/last-request.txt');
        @unlink($state . '/request-count.txt');
        @unlink($state . '/answer.json');
        answer(200, "forgotten\n");
    } elseif ($path === '/test/count') {
        answer(200, (string)(int)@file_get_contents($state . '/request-count.txt') . "\n");
    } elseif ($path === '/test/answer') {
        $answer = ['latest_version' => (string)($_POST['version'] ?? ''), 'download_url' => (string)($_POST['url'] ?? '')];
        file_put_contents($state . '/answer.json', json_encode($answer), LOCK_EX);
        answer(200, "answer set\n");
    } elseif ($path === '/test/feedback') {
        require __DIR__ . '/teststore.php';
        $db = test_store_open($state, $_SERVER['HTTP_X_TEST_STORE'] ?? 'sqlite');
        $row = $db?->query('SELECT appname, version, feedback, email, received FROM feedback ORDER BY id DESC LIMIT 1')
                  ->fetch(PDO::FETCH_ASSOC) ?? false;
        if ($row === false) {
            answer(404, "no feedback yet\n");
        } else {
            $lines = [];
            foreach ($row as $name => $value) {
                $lines[] = 'field ' . bin2hex($name) . ' ' . bin2hex((string)$value);
            }
            answer(200, implode("\n", $lines) . "\n");
        }
    } elseif ($path === '/test/last') {
        $last = @file_get_contents($state . '/last-request.txt');
        $last === false ? answer(404, "no request yet\n") : answer(200, $last);
    } else {
        answer(404, "unknown test path\n");
    }
    return true;
}

file_put_contents($state . '/last-request.txt', record(), LOCK_EX);
// Counted under a lock: the feedback store's tests send requests side by side.
$count = fopen($state . '/request-count.txt', 'c+');
flock($count, LOCK_EX);
$counted = (int)stream_get_contents($count) + 1;
ftruncate($count, 0);
rewind($count);
fwrite($count, (string)$counted);
fclose($count);
if ($variant === 3) {
    answer(200, "ERROR: the test service refuses every request on this port\r\n");
    return true;
}
// The shipped service answers, through the router that maps /php/ to service/php.
return require $source . '/service/builtin-router.php';
