# Source lists. Pure files (no <windows.h>) build natively too and are unit-tested on Linux;
# Win32 files build only for Windows. Paths are relative to src/.

set(DW_PURE_SOURCES
  # base
  base/utf.cpp
  # about
  about/versionformat.cpp
  # engine
  engine/storedticks.cpp
  engine/driverows.cpp
  engine/writecycle.cpp
  # app
  app/inifile.cpp
  app/settingsrules.cpp
  app/links.cpp
  # i18n
  i18n/langfile.cpp
)

set(DW_WIN_SOURCES
  # base
  base/winerror.cpp
  base/winstr.cpp
  # ui
  ui/app.cpp
  ui/form.cpp
  ui/controls.cpp
  ui/menu.cpp
  ui/timer.cpp
  ui/dpi.cpp
  ui/images.cpp
  ui/tray.cpp
  ui/dialogs.cpp
  # about
  about/versioninfo.cpp
  # engine
  engine/drives.cpp
  engine/keepawake.cpp
  engine/editform.cpp
  engine/drivelist.cpp
  engine/cycle.cpp
  # app
  app/identity.cpp
  app/main.cpp
  app/settings.cpp
  app/restart.cpp
  # i18n
  i18n/language.cpp
)

# The process entry lives apart so that the Windows tests can link everything else.
set(DW_ENTRY_SOURCE app/entry.cpp)
