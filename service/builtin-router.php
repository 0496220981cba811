<?php
// Router for PHP's built-in server, which has no aliases: serves the endpoints of php/ under the
// URL path /php/, where the program asks for them, as a web server's "Alias /php/" does, and
// answers 404 for everything else.
//   php -S 127.0.0.1:8080 -t service/php service/builtin-router.php
declare(strict_types=1);

$path = parse_url($_SERVER['REQUEST_URI'] ?? '/', PHP_URL_PATH) ?: '/';
if (preg_match('#^/php/(check2|feedback)\.php$#', $path, $m)) {
    $script = __DIR__ . '/php/' . $m[1] . '.php';
    $_SERVER['SCRIPT_FILENAME'] = $script;
    $_SERVER['SCRIPT_NAME'] = $_SERVER['PHP_SELF'] = $path;
    chdir(dirname($script));
    require $script;
    return true;
}
http_response_code(404);
header('Content-Type: text/plain; charset=UTF-8');
echo "Not found\n";
return true;
