<?php
// Feedback from the program's feedback dialog: stored once (see store.php), answered "OK".
declare(strict_types=1);
require __DIR__ . '/service.php';
require __DIR__ . '/store.php';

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
$deadline = (float)($_SERVER['REQUEST_TIME_FLOAT'] ?? microtime(true)) + DW_DB_WAIT_SECONDS;
try {
    $db = dw_store_open($config);
    $row = ['appname' => $appname, 'version' => $version, 'feedback' => $feedback, 'email' => $email];
    // A repeat is answered "OK" as well: the message did arrive, once.
    dw_store_add($db, $row, time(), $deadline);
} catch (Throwable $e) {
    error_log('feedback.php: ' . $e->getMessage());
    dw_refuse(500, 'the feedback could not be stored');
}
dw_answer(200, "OK\r\n");
