<?php
// Shared by the endpoints: configuration, answers, and the checks every request goes through.
// Answers are plain UTF-8 text. A refusal always begins with "ERROR" and never repeats the input.
declare(strict_types=1);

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
        foreach (['latest_version', 'download_url', 'notes', 'data_dir'] as $key) {
            $value = $loaded[$key] ?? '';
            // One line each: a line break would shift the answer's lines.
            if (!is_string($value) || preg_match('/[\x00-\x1F\x7F]/', $value)) {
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

// A refusal with one of our own fixed reasons.
function dw_refuse(int $status, string $reason): never
{
    dw_answer($status, "ERROR: $reason\r\n");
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
