<?php
// Prints the stored feedback, oldest first: php tools/feedback-list.php [--since=YYYY-MM-DD]
// Reads the same configuration as the endpoints (DRIVEWAKE_SERVICE_CONFIG, DRIVEWAKE_DATA_DIR).
declare(strict_types=1);

if (PHP_SAPI !== 'cli') {
    http_response_code(404);
    exit;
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
    printf("#%d  %s  %s %s%s\n", $row['id'], $row['received'], $row['appname'], $row['version'],
           $row['email'] === '' ? '' : '  <' . $row['email'] . '>');
    // Shown as text: control characters other than line breaks and tabs are made visible.
    $text = preg_replace_callback('/[\x00-\x08\x0B\x0C\x0E-\x1F\x7F]/',
                                  fn($m) => sprintf('\\x%02X', ord($m[0])), $row['feedback']);
    echo '    ' . preg_replace('/\r\n|\r|\n/', "\n    ", $text) . "\n\n";
}
