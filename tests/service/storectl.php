<?php
// What service_test.py does in the feedback store behind the service's back:
//   php storectl.php STATE STORE count TEXT          how many rows hold the message TEXT
//   php storectl.php STATE STORE age TEXT SECONDS    moves their time of receipt back by SECONDS
//   php storectl.php STATE STORE hold                keeps the table locked as a busy database
//                                                    would: prints "held", waits for a line or
//                                                    the end of stdin, then lets go
// STORE: "sqlite" or "pgsql" (see config.php). TEXT is given in hexadecimal.
declare(strict_types=1);
require __DIR__ . '/teststore.php';

[, $state, $store, $command] = $argv + [null, '', '', ''];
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
