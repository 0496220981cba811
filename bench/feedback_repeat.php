<?php
// The feedback service's repeat check under a flood: how long one message takes to store while the
// last five minutes hold N long messages, in SQLite (and in PostgreSQL with --pgsql=DSN), beside
// what the same check cost when it compared the texts of those rows.
//   php bench/feedback_repeat.php [--rows=0,1000,4000] [--bytes=65536] [--pgsql=DSN]
// The messages are as long as the service takes and share all but their last characters, as a
// flood of one text with a counter would. It prints figures; it is not a test. Needs php-sqlite3
// (php-pgsql for --pgsql); the SQLite files go to a temporary folder that is removed afterwards.
declare(strict_types=1);

if (PHP_SAPI !== 'cli') {
    exit(1);
}
require dirname(__DIR__) . '/service/php/store.php';

const APPNAME = 'QUARVEL - Drivewake';
const SAMPLES = 20;  // messages timed per figure

$options = getopt('', ['rows:', 'bytes:', 'pgsql:']);
$counts = array_map('intval', explode(',', $options['rows'] ?? '0,1000,4000'));
$bytes = (int)($options['bytes'] ?? 65536);
$prefix = str_repeat('flood ', intdiv($bytes, 6) + 1);

function message(string $prefix, int $bytes, string $tag): string
{
    return substr($prefix, 0, $bytes - strlen($tag)) . $tag;
}

// Fills the store with $rows messages received within the window, in one transaction.
function fill(PDO $db, int $rows, string $prefix, int $bytes, int $now): void
{
    $db->beginTransaction();
    $insert = $db->prepare('INSERT INTO feedback (received, appname, version, feedback, email, digest)
                            VALUES (:received, :appname, :version, :feedback, :email, :digest)');
    for ($i = 0; $i < $rows; $i++) {
        $text = message($prefix, $bytes, sprintf('#%08d', $i));
        $insert->execute([':received' => gmdate('Y-m-d\TH:i:s\Z', $now - 60), ':appname' => APPNAME,
                          ':version' => '5.1', ':feedback' => $text, ':email' => '',
                          ':digest' => dw_feedback_digest(APPNAME, $text, '')]);
    }
    $db->commit();
}

// Median of SAMPLES runs of $run, in milliseconds.
function median_ms(callable $run): float
{
    $times = [];
    for ($i = 0; $i < SAMPLES; $i++) {
        $began = hrtime(true);
        $run($i);
        $times[] = (hrtime(true) - $began) / 1e6;
    }
    sort($times);
    return $times[intdiv(SAMPLES, 2)];
}

function measure(string $name, callable $open, array $counts, string $prefix, int $bytes): void
{
    printf("%s, messages of %d bytes; median of %d, ms:\n", $name, $bytes, SAMPLES);
    printf("  %10s  %20s  %28s\n", 'rows in', 'storing one message', 'comparing texts instead');
    printf("  %10s  %20s  %28s\n", 'the window', '(digest and index)', '(the check before the digest)');
    foreach ($counts as $rows) {
        $db = $open();
        $now = time();
        dw_store_add($db, ['appname' => APPNAME, 'version' => '5.1', 'feedback' => 'first', 'email' => ''], $now,
                     microtime(true) + 60);
        fill($db, $rows, $prefix, $bytes, $now);
        $db->exec($db->getAttribute(PDO::ATTR_DRIVER_NAME) === 'sqlite' ? 'ANALYZE' : 'ANALYZE feedback');
        $store = median_ms(function (int $i) use ($db, $prefix, $bytes, $now, $rows) {
            $text = message($prefix, $bytes, sprintf('new %d/%d', $rows, $i));
            dw_store_add($db, ['appname' => APPNAME, 'version' => '5.1', 'feedback' => $text, 'email' => ''],
                         $now, microtime(true) + 60);
        });
        $compare = $db->prepare('SELECT COUNT(*) FROM feedback WHERE received >= :since AND appname = :appname
                                 AND feedback = :feedback AND email = :email');
        $scan = median_ms(function (int $i) use ($compare, $prefix, $bytes, $now) {
            $compare->execute([':since' => gmdate('Y-m-d\TH:i:s\Z', $now - DW_REPEAT_SECONDS),
                               ':appname' => APPNAME, ':feedback' => message($prefix, $bytes, "other $i"),
                               ':email' => '']);
            $compare->fetchColumn();
        });
        printf("  %10d  %20.2f  %28.2f\n", $rows, $store, $scan);
    }
}

$folder = sys_get_temp_dir() . '/dw-bench-repeat-' . getmypid();
mkdir($folder, 0700);
try {
    measure('SQLite', function () use ($folder) {
        static $n = 0;
        $n++;
        return dw_store_open(['db_dsn' => "sqlite:$folder/feedback-$n.sqlite", 'data_dir' => $folder]);
    }, $counts, $prefix, $bytes);
    if (isset($options['pgsql'])) {
        echo "\n";
        measure('PostgreSQL', function () use ($options) {
            $db = dw_store_open(['db_dsn' => $options['pgsql'], 'db_user' => '', 'db_password' => '']);
            $db->exec('DROP TABLE IF EXISTS feedback');
            return $db;
        }, $counts, $prefix, $bytes);
    }
} finally {
    array_map('unlink', glob("$folder/*") ?: []);
    rmdir($folder);
}
