<?php
// Settings of the Drivewake web service. A PHP file, so that the web server runs it instead of
// showing it. Edit the values below; DRIVEWAKE_SERVICE_CONFIG in the server's environment can
// name another file of this form instead.
return [
    // What the update check announces: the latest version ("major.minor") and where to get it.
    'latest_version' => '5.1',
    'download_url' => 'https://www.example.com/download/',
    // Free text for line 3 of the check's answer (one line; the program does not read it).
    'notes' => '',
    // Folder of feedback.sqlite, made on the first message. It must lie outside the web server's
    // document root: the service refuses to work otherwise. The default is data/ beside php/.
    // DRIVEWAKE_DATA_DIR in the server's environment overrides it.
    'data_dir' => dirname(__DIR__) . '/data',
    // Feedback in a database server instead (several hosts behind one name): a PDO data source
    // name such as 'pgsql:host=db.example.internal;port=5432;dbname=drivewake', with the role's
    // name and password. Empty: SQLite in data_dir.
    'db_dsn' => '',
    'db_user' => '',
    'db_password' => '',
];
