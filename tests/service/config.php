<?php
// The service's settings in the tests: a version the test programs do not run, unless a test set
// another version and download address through the router's /test/answer.
// The feedback store is SQLite in the state folder unless a request's header "X-Test-Store" (or,
// on the command line, DW_TEST_STORE) asks for another:
//   pgsql       the throw-away PostgreSQL cluster of tests/service/testpostgres.sh
//   sqlite-old, pgsql-old  stores of their own, where a test puts the table of an older service
//   unwritable  a data folder that cannot be made (a file stands in its way)
//   linked-folder, linked-file  SQLite through a folder, or a file, that a test makes a link
//               (into the document root of the whole-folder server, say)
$state = getenv('DW_TEST_STATE');
$store = $_SERVER['HTTP_X_TEST_STORE'] ?? (getenv('DW_TEST_STORE') ?: 'sqlite');
$config = [
    'latest_version' => '5.2',
    'download_url' => 'https://www.example.com/download/drivewake/',
    'notes' => 'test service',
    'data_dir' => $state . '/data',
];
if ($store === 'pgsql' || $store === 'pgsql-old') {
    // Without a cluster the data source name is one the service refuses.
    $config['db_dsn'] = trim((string)@file_get_contents($state . '/postgres/dsn')) ?: 'none';
    if ($store === 'pgsql-old') {
        $config['db_dsn'] = str_replace('dbname=postgres', 'dbname=older', $config['db_dsn']);
    }
} elseif ($store === 'sqlite-old') {
    $config['db_dsn'] = 'sqlite:' . $state . '/data-old/feedback.sqlite';
} elseif ($store === 'unwritable') {
    $config['data_dir'] = $state . '/not-a-folder/data';
} elseif ($store === 'linked-folder' || $store === 'linked-file') {
    $config['db_dsn'] = 'sqlite:' . $state . '/' . $store . '/feedback.sqlite';
}
$set = @file_get_contents($state . '/answer.json');
if ($set !== false && is_array($answer = json_decode($set, true))) {
    $config['latest_version'] = (string)($answer['latest_version'] ?? '');
    $config['download_url'] = (string)($answer['download_url'] ?? '');
}
return $config;
