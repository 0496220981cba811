<?php
// The service's settings in the tests: a version the test programs do not run, unless a test set
// another version and download address through the router's /test/answer.
// The feedback store is SQLite in the state folder unless a request's header "X-Test-Store" (or,
// on the command line, DW_TEST_STORE) asks for another:
//   unwritable  a data folder that cannot be made (a file stands in its way)
$state = getenv('DW_TEST_STATE');
$store = $_SERVER['HTTP_X_TEST_STORE'] ?? (getenv('DW_TEST_STORE') ?: 'sqlite');
$config = [
    'latest_version' => '5.2',
    'download_url' => 'https://www.example.com/download/drivewake/',
    'notes' => 'test service',
    'data_dir' => getenv('DRIVEWAKE_DATA_DIR') ?: $state . '/data',
];
if ($store === 'unwritable') {
    $config['data_dir'] = $state . '/not-a-folder/data';
}
$set = @file_get_contents($state . '/answer.json');
if ($set !== false && is_array($answer = json_decode($set, true))) {
    $config['latest_version'] = (string)($answer['latest_version'] ?? '');
    $config['download_url'] = (string)($answer['download_url'] ?? '');
}
return $config;
