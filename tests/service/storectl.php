<?php
// What service_test.py does in the feedback store behind the service's back:
//   php storectl.php STATE STORE count TEXT          how many rows hold the message TEXT
//   php storectl.php STATE STORE age TEXT SECONDS    moves their time of receipt back by SECONDS
//   php storectl.php STATE STORE hold                keeps the table locked as a busy database
//                                                    would: prints "held", waits for a line or
//                                                    the end of stdin, then lets go
//   php storectl.php STATE STORE plan                prints how the database answers the service's
//                                                    repeat check (its query plan; PostgreSQL told
//                                                    to use an index wherever one serves)
//   php storectl.php STATE STORE older TEXT AGO ...  makes the table anew as a service before the
//                                                    digest column made it, with one row of the
//                                                    message TEXT received AGO seconds ago for each
//                                                    pair (the service's appname, no e-mail address)
// STORE: "sqlite", "pgsql", "sqlite-old" or "pgsql-old" (see config.php). TEXT is given in
// hexadecimal.
declare(strict_types=1);
require __DIR__ . '/teststore.php';
require dirname(__DIR__, 2) . '/service/php/store.php';

[, $state, $store, $command] = $argv + [null, '', '', ''];
if ($command === 'older') {
    $options = [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION];
    if (str_starts_with($store, 'pgsql')) {
        $server = new PDO(test_store_dsn($state, 'pgsql'), null, null, $options);
        if (!$server->query("SELECT 1 FROM pg_database WHERE datname = 'older'")->fetchColumn()) {
            $server->exec('CREATE DATABASE older');
        }
        $db = new PDO(test_store_dsn($state, $store), null, null, $options);
        $id = 'id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY';
    } else {
        @mkdir($state . '/data-old', 0700, true);
        $db = new PDO('sqlite:' . $state . '/data-old/feedback.sqlite', null, null, $options);
        $id = 'id INTEGER PRIMARY KEY AUTOINCREMENT';
    }
    $db->exec('DROP TABLE IF EXISTS feedback');
    $db->exec("CREATE TABLE feedback ($id, received TEXT NOT NULL, appname TEXT NOT NULL, version TEXT NOT NULL,
               feedback TEXT NOT NULL, email TEXT NOT NULL)");
    $db->exec('CREATE INDEX feedback_received ON feedback (received)');
    $insert = $db->prepare("INSERT INTO feedback (received, appname, version, feedback, email)
                            VALUES (:received, 'QUARVEL - Drivewake', '5.1', :feedback, '')");
    for ($i = 4; $i + 1 < count($argv); $i += 2) {
        $insert->execute([':received' => gmdate('Y-m-d\TH:i:s\Z', time() - (int)$argv[$i + 1]),
                          ':feedback' => hex2bin($argv[$i])]);
    }
    exit(0);
}
$db = test_store_open($state, $store);
if ($db === null) {
    if ($command === 'count') {
        echo "0\n";
        exit(0);
    }
    fwrite(STDERR, "storectl: no feedback table in the $store store yet\n");
    exit(1);
}
$text = hex2bin($argv[4] ?? '');
if ($command === 'count') {
    $query = $db->prepare('SELECT COUNT(*) FROM feedback WHERE feedback = :text');
    $query->execute([':text' => $text]);
    echo (int)$query->fetchColumn(), "\n";
} elseif ($command === 'age') {
    $query = $db->prepare('SELECT id, received FROM feedback WHERE feedback = :text');
    $query->execute([':text' => $text]);
    $update = $db->prepare('UPDATE feedback SET received = :received WHERE id = :id');
    foreach ($query->fetchAll(PDO::FETCH_ASSOC) as $row) {
        $earlier = strtotime($row['received']) - (int)$argv[5];
        $update->execute([':received' => gmdate('Y-m-d\TH:i:s\Z', $earlier), ':id' => $row['id']]);
    }
} elseif ($command === 'plan') {
    $query = strtr(DW_REPEAT_QUERY, [':digest' => $db->quote(str_repeat('ab', 32)),
                                     ':since' => $db->quote(gmdate('Y-m-d\TH:i:s\Z', time() - DW_REPEAT_SECONDS))]);
    if ($store === 'pgsql' || $store === 'pgsql-old') {
        $db->exec('SET enable_seqscan = off');
        $plan = $db->query('EXPLAIN ' . $query)->fetchAll(PDO::FETCH_COLUMN, 0);
    } else {
        $plan = $db->query('EXPLAIN QUERY PLAN ' . $query)->fetchAll(PDO::FETCH_COLUMN, 3);
    }
    echo implode("\n", $plan), "\n";
} elseif ($command === 'hold') {
    if ($store === 'pgsql') {
        $db->beginTransaction();
        $db->exec('LOCK TABLE feedback IN ACCESS EXCLUSIVE MODE');
    } else {
        $db->exec('BEGIN EXCLUSIVE');
    }
    echo "held\n";
    fgets(STDIN);
    $store === 'pgsql' ? $db->rollBack() : $db->exec('ROLLBACK');
} else {
    fwrite(STDERR, "storectl: unknown command $command\n");
    exit(2);
}
