<?php
// Prints the stored feedback, oldest first: php tools/feedback-list.php [--since=YYYY-MM-DD]
// Reads the same configuration as the endpoints (DRIVEWAKE_SERVICE_CONFIG, DRIVEWAKE_DATA_DIR) and
// the same store, SQLite or PostgreSQL.
declare(strict_types=1);

if (PHP_SAPI !== 'cli') {
    http_response_code(404);
    exit;
}
require dirname(__DIR__) . '/php/service.php';
require dirname(__DIR__) . '/php/store.php';

// Stored text made safe for a terminal. Control characters, C0, DEL and C1 (U+0080..U+009F: CSI,
// OSC and the like, which terminals act on), are shown as \xNN and \u00NN, and so are bytes that
// are not UTF-8. Line breaks and tabs are kept where $lines says so (the message).
function printable(string $text, bool $lines): string
{
    $utf8 = '[\xC2-\xDF][\x80-\xBF]|\xE0[\xA0-\xBF][\x80-\xBF]|[\xE1-\xEC\xEE\xEF][\x80-\xBF]{2}'
          . '|\xED[\x80-\x9F][\x80-\xBF]|\xF0[\x90-\xBF][\x80-\xBF]{2}|[\xF1-\xF3][\x80-\xBF]{3}'
          . '|\xF4[\x80-\x8F][\x80-\xBF]{2}';
    $controls = $lines ? '[\x00-\x08\x0B\x0C\x0E-\x1F\x7F]' : '[\x00-\x1F\x7F]';
    $show = function (array $m): string {
        if (($m['char'] ?? '') === '') {
            return sprintf('\\x%02X', ord($m[0]));  // a control character or a byte that is not UTF-8
        }
        return $m[0][0] === "\xC2" && ord($m[0][1]) < 0xA0 ? sprintf('\\u%04X', ord($m[0][1])) : $m[0];
    };
    return preg_replace_callback("/(?<char>$utf8)|$controls|[\\x80-\\xFF]/", $show, $text);
}

$options = getopt('', ['since:']);
$since = $options['since'] ?? '';
$config = dw_config();
$file = dw_sqlite_file($config);
if ($file !== null && !is_file($file)) {
    fwrite(STDERR, "No feedback yet ($file does not exist).\n");
    exit(1);
}
$deadline = microtime(true) + 10;
$db = dw_store_open($config);
dw_store_allow_wait($db, $deadline);
if (!dw_store_has_table($db)) {
    fwrite(STDERR, "No feedback yet (no table feedback).\n");
    exit(1);
}
$query = $db->prepare('SELECT id, received, appname, version, email, feedback FROM feedback
                       WHERE received >= :since ORDER BY id');
$query->execute([':since' => $since]);
foreach ($query as $row) {
    $email = $row['email'] === '' ? '' : '  <' . printable($row['email'], false) . '>';
    printf("#%d  %s  %s %s%s\n", $row['id'], printable($row['received'], false),
           printable($row['appname'], false), printable($row['version'], false), $email);
    $text = printable($row['feedback'], true);
    echo '    ' . preg_replace('/\r\n|\r|\n/', "\n    ", $text) . "\n\n";
}
