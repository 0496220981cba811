<?php
// The service's settings in the tests: a version the test programs do not run, unless a test set
// another version and download address through the router's /test/answer.
$config = [
    'latest_version' => '5.2',
    'download_url' => 'https://www.example.com/download/drivewake/',
    'notes' => 'test service',
    'data_dir' => getenv('DRIVEWAKE_DATA_DIR') ?: getenv('DW_TEST_STATE') . '/data',
];
$set = @file_get_contents(getenv('DW_TEST_STATE') . '/answer.json');
if ($set !== false && is_array($answer = json_decode($set, true))) {
    $config['latest_version'] = (string)($answer['latest_version'] ?? '');
    $config['download_url'] = (string)($answer['download_url'] ?? '');
}
return $config;
