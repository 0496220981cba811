<?php
// The tests' own way into the feedback store that config.php names for $store ("sqlite" or
// "pgsql"), without the service's code: what the tests read there is what the service wrote.
declare(strict_types=1);

// A connection, or null when the store has no feedback table yet.
function test_store_open(string $state, string $store): ?PDO
{
    $options = [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION];
    if ($store === 'pgsql') {
        $db = new PDO(trim((string)file_get_contents($state . '/postgres/dsn')), null, null, $options);
        $tables = "SELECT COUNT(*) FROM pg_tables WHERE schemaname = current_schema() AND tablename = 'feedback'";
    } else {
        $file = $state . '/data/feedback.sqlite';
        if (!is_file($file)) {
            return null;
        }
        $db = new PDO('sqlite:' . $file, null, null, $options + [PDO::ATTR_TIMEOUT => 5]);
        $tables = "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'feedback'";
    }
    return (int)$db->query($tables)->fetchColumn() > 0 ? $db : null;
}
