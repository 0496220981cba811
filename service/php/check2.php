<?php
// The update check. Answers four lines:
//   <version>latest</version>
//   <url>download address</url>
//   <notes>free text</notes>
//   <result>1 when the caller runs another version, else 0</result>
// Nothing of the request is stored.
declare(strict_types=1);
require __DIR__ . '/service.php';

dw_require_form_post();
if (dw_field('cmd', 16, '/^check$/') !== 'check') {
    dw_refuse(400, 'unknown command');
}
dw_field('appname', 100, DW_APPNAME);
$version = dw_field('version', 24, DW_VERSION);
dw_field('os', 200, DW_ONE_LINE, false);
dw_field('local', 16, '/^[A-Za-z0-9-]*$/', false);
dw_field('guid', 64, '/^[A-Za-z0-9{}-]*$/', false);
dw_field('howmany', 10, '/^[0-9]*$/', false);

$config = dw_config();
$latest = $config['latest_version'];
$lines = [
    '<version>' . $latest . '</version>',
    '<url>' . $config['download_url'] . '</url>',
    '<notes>' . $config['notes'] . '</notes>',
    '<result>' . ($version === $latest ? '0' : '1') . '</result>',
];
dw_answer(200, implode("\r\n", $lines) . "\r\n");
