<?php
// The service's settings in the tests: a version the test programs do not run.
return [
    'latest_version' => '5.2',
    'download_url' => 'https://www.example.com/download/drivewake/',
    'notes' => 'test service',
    'data_dir' => getenv('DRIVEWAKE_DATA_DIR') ?: sys_get_temp_dir(),
];
