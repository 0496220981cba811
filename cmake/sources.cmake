# Source lists. Pure files (no <windows.h>) build natively too and are unit-tested on Linux;
# Win32 files build only for Windows. Paths are relative to src/.

set(DW_PURE_SOURCES
  # base
  base/utf.cpp
  base/text.cpp
  base/thread.cpp
  # ui
  ui/resample.cpp
  # about
  about/aboutrules.cpp
  about/matrix.cpp
  # engine
  engine/storedticks.cpp
  engine/driverows.cpp
  engine/writecycle.cpp
  engine/cyclecourse.cpp
  engine/writetimes.cpp
  # settings
  settings/identity.cpp
  settings/inifile.cpp
  settings/settingsrules.cpp
  # app
  app/links.cpp
  # i18n
  i18n/langfile.cpp
  i18n/translationrules.cpp
  # online
  online/webform.cpp
  online/scramble.cpp
  online/osname.cpp
  online/weblink.cpp
  online/updatecheck.cpp
  online/emailcheck.cpp
  online/feedbackrules.cpp
)

set(DW_WIN_SOURCES
  # base
  base/winerror.cpp
  base/winstr.cpp
  base/files.cpp
  base/registry.cpp
  base/admin.cpp
  # ui
  ui/app.cpp
  ui/form.cpp
  ui/controls.cpp
  ui/lists.cpp
  ui/picture.cpp
  ui/menu.cpp
  ui/timer.cpp
  ui/dpi.cpp
  ui/images.cpp
  ui/tray.cpp
  ui/dialogs.cpp
  ui/colorbutton.cpp
  # about
  about/versioninfo.cpp
  about/about.cpp
  # engine
  engine/driveworker.cpp
  engine/drives.cpp
  engine/keepawake.cpp
  engine/editform.cpp
  engine/driveactions.cpp
  # settings
  settings/settings.cpp
  settings/restart.cpp
  settings/autostart.cpp
  # i18n
  i18n/language.cpp
  i18n/restart.cpp
  i18n/translation.cpp
  # online
  online/postform.cpp
  online/clientinfo.cpp
  online/updatestore.cpp
  online/checkthread.cpp
  online/newversion.cpp
  online/feedback.cpp
  # app
  app/main.cpp
  app/drivelist.cpp
  app/cycle.cpp
  app/options.cpp
  app/pictures.cpp
  app/writetimecolumn.cpp
)

# The process entry lives apart so that the Windows tests can link everything else.
set(DW_ENTRY_SOURCE app/entry.cpp)
