#!/usr/bin/env python3
"""Fails when an executable imports, at load time, a DLL that is not one of the system's KnownDLLs.

    check_imports.py OBJDUMP EXE...

Windows takes a KnownDLL only from its system folder; any other DLL named in the import table is
looked for in the program's own folder first, where a web page may have dropped one beside a
portable copy. comctl32 is the one exception, and only when the executable's manifest asks for
the Common Controls assembly: it then comes from the side-by-side store. Every other DLL must be
delay-imported (it loads at its first call, once the program has limited the search to the system
folder). Prints one line per executable ("PASS ..." or "FAIL ...") and exits non-zero on a failure.
"""
import re
import subprocess
import sys

# HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs of Windows 10 and 11.
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "coml2.dll", "difxapi.dll",
    "gdi32.dll", "gdiplus.dll", "imagehlp.dll", "imm32.dll", "kernel32.dll", "msctf.dll",
    "msvcrt.dll", "normaliz.dll", "nsi.dll", "ole32.dll", "oleaut32.dll", "psapi.dll", "rpcrt4.dll",
    "sechost.dll", "setupapi.dll", "shcore.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
    "wldap32.dll", "ws2_32.dll",
}
COMMON_CONTROLS = b"Microsoft.Windows.Common-Controls"


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    objdump, exes = argv[1], argv[2:]
    failed = False
    for exe in exes:
        out = subprocess.run([objdump, "-p", exe], capture_output=True, text=True, check=True).stdout
        imports = [name.lower() for name in re.findall(r"^\s*DLL Name: (\S+)$", out, re.M)]
        with open(exe, "rb") as f:
            manifest_asks = COMMON_CONTROLS in f.read()
        outside = [d for d in imports if d not in KNOWN_DLLS and not (d == "comctl32.dll" and manifest_asks)]
        if not imports:
            print(f"FAIL {exe}: no import table found")
            failed = True
        elif outside:
            print(f"FAIL {exe}: imports at load time DLLs that are not KnownDLLs: {', '.join(outside)}")
            failed = True
        else:
            print(f"PASS {exe}: imports at load time only {', '.join(sorted(imports))}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
