<?php
// Prints the stored feedback, oldest first: php tools/feedback-list.php [--since=YYYY-MM-DD]
// Reads the same configuration as the endpoints (DRIVEWAKE_SERVICE_CONFIG, DRIVEWAKE_DATA_DIR).
declare(strict_types=1);

if (PHP_SAPI !== 'cli') {
    http_response_code(404);
    exit;
}

// Stored text made safe for a terminal. Control characters, C0, DEL and C1 (U+0080..U+009F: CSI,
// OSC and the like, which terminals act on), are shown as \xNN and \u00NN, and so are bytes that
// are not UTF-8. Line breaks and tabs are kept where $lines says so (the message).
function printable(string $text, bool $lines): string
{
    $utf8 = '[\xC2-\xDF][\x80-\xBF]|\xE0[\xA0-\xBF][\x80-\xBF]|[\xE1-\xEC\xEE\xEF][\x80-\xBF]{2}'
          . '|\xED[\x80-\x9F][\x80-\xBF]|\xF0[\x90-\xBF][\x80-\xBF]{2}|[\xF1-\xF3][\x80-\xBF]{3}'
          . '|\xF4[\x80-\x8F][\x80-\xBF]{2}';
    $controls = $lines ? '[\x00-\x08\x0B\x0C\x0E-\x1F\x7F]' : '[\x00-\x1F\x7F]';
    return preg_replace_callback("/(?<char>$utf8)|$controls|[\\x80-\\xFF]/", function (array $m): string {
        if (($m['char'] ?? '') === '') {
            return sprintf('\\x%02X', ord($m[0]));
        }
        return $m[0][0] === "\xC2" && ord($m[0][1]) < 0xA0 ? sprintf('\\u%04X', ord($m[0][1])) : $m[0];
    }, $text);
}

$file = getenv('DRIVEWAKE_SERVICE_CONFIG') ?: dirname(__DIR__) . '/php/config.php';
$config = include $file;
$dir = getenv('DRIVEWAKE_DATA_DIR') ?: $config['data_dir'];
$path = $dir . '/feedback.sqlite';
if (!is_file($path)) {
    fwrite(STDERR, "No feedback yet ($path does not exist).\n");
    exit(1);
}
$options = getopt('', ['since:']);
$since = $options['since'] ?? '';

$db = new PDO('sqlite:' . $path, null, null, [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
$query = $db->prepare('SELECT id, received, appname, version, email, feedback FROM feedback
                       WHERE received >= :since ORDER BY id');
$query->execute([':since' => $since]);
foreach ($query as $row) {
    printf("#%d  %s  %s %s%s\n", $row['id'], printable($row['received'], false), printable($row['appname'], false),
           printable($row['version'], false), $row['email'] === '' ? '' : '  <' . printable($row['email'], false) . '>');
    $text = printable($row['feedback'], true);
    echo '    ' . preg_replace('/\r\n|\r|\n/', "\n    ", $text) . "\n\n";
}
