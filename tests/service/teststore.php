<?php
// The tests' own way into the feedback store that config.php names for $store ("sqlite" or
// "pgsql"), without the service's code: what the tests read there is what the service wrote.
declare(strict_types=1);

// A connection, or null when the store has no feedback table yet.
function test_store_open(string $state, string $store): ?PDO
{
    $options = [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION];
    if ($store === 'pgsql' || $store === 'pgsql-old') {
        $db = new PDO(test_store_dsn($state, $store), null, null, $options);
        $tables = "SELECT COUNT(*) FROM pg_tables WHERE schemaname = current_schema() AND tablename = 'feedback'";
    } else {
        $file = $state . ($store === 'sqlite-old' ? '/data-old' : '/data') . '/feedback.sqlite';
        if (!is_file($file)) {
            return null;
        }
        $db = new PDO('sqlite:' . $file, null, null, $options + [PDO::ATTR_TIMEOUT => 5]);
        $tables = "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'feedback'";
    }
    return (int)$db->query($tables)->fetchColumn() > 0 ? $db : null;
}

// The data source name of a PostgreSQL store (see config.php).
function test_store_dsn(string $state, string $store): string
{
    $dsn = trim((string)file_get_contents($state . '/postgres/dsn'));
    return $store === 'pgsql-old' ? str_replace('dbname=postgres', 'dbname=older', $dsn) : $dsn;
}
