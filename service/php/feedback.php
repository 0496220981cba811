<?php
// Feedback from the program's feedback dialog: stored in SQLite, answered "OK".
declare(strict_types=1);
require __DIR__ . '/service.php';

dw_require_form_post();
if (dw_field('cmd', 16, '/^feedback$/') !== 'feedback') {
    dw_refuse(400, 'unknown command');
}
$appname = dw_field('appname', 100, DW_APPNAME);
$version = dw_field('version', 24, DW_VERSION);
// Up to 10000 characters of text plus the like/dislike line; line breaks and tabs allowed.
$feedback = dw_field('feedback', 65536, '/^[^\x00-\x08\x0B\x0C\x0E-\x1F\x7F]*$/u');
$email = dw_field('email', 100, '/^[^\s\x00-\x1F\x7F]*@[^\s\x00-\x1F\x7F]+$/u', false);
if (trim($feedback) === '') {
    dw_refuse(400, 'the message is empty');
}

$config = dw_config();
try {
    $dir = $config['data_dir'];
    umask(0077);  // the stored messages and addresses are for the maker only
    if (!is_dir($dir) && !mkdir($dir, 0700, true) && !is_dir($dir)) {
        throw new RuntimeException('no data folder');
    }
    $db = new PDO('sqlite:' . $dir . '/feedback.sqlite', null, null, [
        PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION,
        PDO::ATTR_TIMEOUT => 10,
    ]);
    $db->exec('CREATE TABLE IF NOT EXISTS feedback (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        received TEXT NOT NULL,
        appname TEXT NOT NULL,
        version TEXT NOT NULL,
        feedback TEXT NOT NULL,
        email TEXT NOT NULL)');
    $insert = $db->prepare('INSERT INTO feedback (received, appname, version, feedback, email)
                            VALUES (:received, :appname, :version, :feedback, :email)');
    $insert->execute([
        ':received' => gmdate('Y-m-d\TH:i:s\Z'),
        ':appname' => $appname,
        ':version' => $version,
        ':feedback' => $feedback,
        ':email' => $email,
    ]);
} catch (Throwable $e) {
    error_log('feedback.php: ' . $e->getMessage());
    dw_refuse(500, 'the feedback could not be stored');
}
dw_answer(200, "OK\r\n");
