<?php
// Shared by the endpoints: configuration, answers, and the checks every request goes through.
// Answers are plain UTF-8 text. A refusal always begins with "ERROR" and never repeats the input.
declare(strict_types=1);

// Warnings go to the server's log, never into an answer: printed before it, they would keep it from
// beginning with "ERROR" (or being "OK").
ini_set('display_errors', '0');
ini_set('log_errors', '1');

if (realpath($_SERVER['SCRIPT_FILENAME'] ?? '') === __FILE__) {
    http_response_code(404);
    exit;
}

const DW_MAX_BODY_BYTES = 131072;

function dw_config(): array
{
    static $config = null;
    if ($config === null) {
        $file = getenv('DRIVEWAKE_SERVICE_CONFIG') ?: __DIR__ . '/config.php';
        $loaded = is_file($file) ? include $file : null;
        if (!is_array($loaded)) {
            dw_refuse(500, 'the service is not configured');
        }
        $dataDir = getenv('DRIVEWAKE_DATA_DIR');
        if ($dataDir !== false && $dataDir !== '') {
            $loaded['data_dir'] = $dataDir;
        }
        $keys = ['latest_version', 'download_url', 'notes', 'data_dir', 'db_dsn', 'db_user', 'db_password'];
        foreach ($keys as $key) {
            $value = $loaded[$key] ??= '';
            // One line each: a line break would shift the answer's lines.
            if (!is_string($value) || preg_match('/[\x00-\x1F\x7F]/', $value)) {
                dw_refuse(500, 'the service is not configured');
            }
        }
        $paths = dw_local_store_paths($loaded);
        if ($paths === null) {
            error_log('Drivewake service: db_dsn must be empty (SQLite in data_dir), sqlite:FILE or '
                      . 'pgsql:...');
            dw_refuse(500, 'the service is not configured');
        }
        // What lies under the document root is served to anybody who asks for it by name. Links
        // are followed: a data folder, or a database file, that is a link into it counts as inside.
        // This is a check of the configuration only; the web server's own configuration is what
        // keeps the data private (service/README.md).
        $root = (string)($_SERVER['DOCUMENT_ROOT'] ?? '');
        foreach ($paths as $path) {
            if ($root !== '' && dw_path_inside($path, $root)) {
                error_log("Drivewake service: the feedback store $path lies inside the document root $root;"
                          . ' set data_dir (or the sqlite: file) to a place outside it');
                dw_refuse(500, 'the service is not configured');
            }
        }
        $config = $loaded;
    }
    return $config;
}

function dw_answer(int $status, string $text): never
{
    http_response_code($status);
    header('Content-Type: text/plain; charset=UTF-8');
    header('Cache-Control: no-store');
    header('X-Content-Type-Options: nosniff');
    header('Content-Length: ' . strlen($text));
    echo $text;
    exit;
}

// A refusal with one of our own fixed reasons. On the command line (tools/) it goes to stderr.
function dw_refuse(int $status, string $reason): never
{
    if (PHP_SAPI === 'cli') {
        fwrite(STDERR, "ERROR: $reason\n");
        exit(1);
    }
    dw_answer($status, "ERROR: $reason\r\n");
}

// Where the feedback store keeps its files: the data folder (data_dir) and its feedback.sqlite for
// the SQLite default, the file and its folder for "sqlite:FILE", none for a database server
// ("pgsql:"), null for anything else.
function dw_local_store_paths(array $config): ?array
{
    $dsn = $config['db_dsn'];
    if ($dsn === '') {
        return [$config['data_dir'], $config['data_dir'] . '/feedback.sqlite'];
    }
    if (str_starts_with($dsn, 'pgsql:')) {
        return [];
    }
    $file = str_starts_with($dsn, 'sqlite:') ? substr($dsn, 7) : '';
    if ($file !== '' && $file !== ':memory:') {
        return [dirname($file), $file];
    }
    return null;
}

// $path with every link resolved, as realpath() does, also where the rest is yet to be made: the
// part that exists is resolved by realpath(), a link whose target does not exist yet (which would
// be made through it) is followed to that target, and what remains is appended as written. '/'
// separates, also on Windows.
function dw_real_path(string $path, int $links = 0): string
{
    $path = str_replace('\\', '/', $path);
    if (!preg_match('#^(/|[A-Za-z]:/)#', $path)) {
        $path = str_replace('\\', '/', (string)getcwd()) . '/' . $path;
    }
    $rest = [];
    $existing = $path;
    while (($real = realpath($existing)) === false) {
        if ($links < 40 && is_link($existing) && ($target = readlink($existing)) !== false) {
            $target = str_replace('\\', '/', $target);
            if (!preg_match('#^(/|[A-Za-z]:/)#', $target)) {
                $target = dirname($existing) . '/' . $target;
            }
            return dw_real_path(implode('/', [$target, ...$rest]), $links + 1);
        }
        $parent = dirname($existing);
        if ($parent === $existing) {
            $real = $existing;
            break;
        }
        array_unshift($rest, basename($existing));
        $existing = $parent;
    }
    $parts = explode('/', rtrim(str_replace('\\', '/', $real), '/'));
    foreach ($rest as $part) {
        if ($part === '..') {
            array_pop($parts);
        } elseif ($part !== '' && $part !== '.') {
            $parts[] = $part;
        }
    }
    return count($parts) > 1 ? implode('/', $parts) : $parts[0] . '/';
}

// Whether $path is $folder or lies below it, once both are real paths.
function dw_path_inside(string $path, string $folder): bool
{
    $path = dw_real_path($path);
    $folder = rtrim(dw_real_path($folder), '/');
    if (PHP_OS_FAMILY === 'Windows') {
        $path = strtolower($path);
        $folder = strtolower($folder);
    }
    return $path === $folder || str_starts_with($path, $folder . '/');
}

// Only POST with a form body of a sensible size.
function dw_require_form_post(): void
{
    if (($_SERVER['REQUEST_METHOD'] ?? '') !== 'POST') {
        header('Allow: POST');
        dw_refuse(405, 'only POST is accepted');
    }
    $length = (int)($_SERVER['CONTENT_LENGTH'] ?? 0);
    if ($length > DW_MAX_BODY_BYTES) {
        dw_refuse(413, 'the request is too large');
    }
    $type = strtolower((string)($_SERVER['CONTENT_TYPE'] ?? ''));
    if (!str_starts_with($type, 'application/x-www-form-urlencoded')) {
        dw_refuse(415, 'a form body is expected');
    }
    // A chunked body declares no length: what arrived counts.
    $body = file_get_contents('php://input', false, null, 0, DW_MAX_BODY_BYTES + 1);
    if ($body === false || strlen($body) > DW_MAX_BODY_BYTES) {
        dw_refuse(413, 'the request is too large');
    }
}

// A field of the form: a string of valid UTF-8 of at most $maxBytes bytes that matches $pattern.
// A field that is missing is '' when it is optional. Anything else refuses the request.
function dw_field(string $name, int $maxBytes, string $pattern, bool $required = true): string
{
    $value = $_POST[$name] ?? null;
    if ($value === null) {
        if ($required) {
            dw_refuse(400, 'a field is missing');
        }
        return '';
    }
    if (!is_string($value) || strlen($value) > $maxBytes || !preg_match('//u', $value)
        || !preg_match($pattern, $value)) {
        dw_refuse(400, 'a field is not valid');
    }
    return $value;
}

// Patterns shared by the endpoints.
const DW_ONE_LINE = '/^[^\x00-\x1F\x7F]*$/u';           // no control characters
const DW_VERSION = '/^[0-9]{1,5}(\.[0-9]{1,5}){0,3}$/';  // "5.1"
const DW_APPNAME = '/^[^\x00-\x1F\x7F]{1,100}$/u';
