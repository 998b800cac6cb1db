; The Windows installer of QTM614, made by scripts/package-windows.sh with makensis:
;   makensis -DSTAGING=<folder> -DOUTFILE=<setup.exe> -DVERSION=<x.y> qtm614.nsi
; It installs for the current user (the default, no administrator rights) or for all users;
; /S installs silently, /CurrentUser or /AllUsers choose without the page. The uninstaller
; removes every file the installer put there and leaves the user's settings in %APPDATA%\QTM614.

Unicode true
SetCompressor /SOLID lzma

!define PRODUCT "QTM614"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QTM614"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_INSTDIR "QTM614"
; The uninstaller finds the mode the installer used here (HKCU or HKLM).
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallMode"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"

!define MUI_FINISHPAGE_RUN "$INSTDIR\qtm614.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!insertmacro MUI_PAGE_LICENSE "${STAGING}\LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

; Every file the installer writes beside the program (the Section below installs the same list).
!macro PROGRAM_FILES action
  ${action} "$INSTDIR\qtm614.exe"
  ${action} "$INSTDIR\qtm614-scan.exe"
  ${action} "$INSTDIR\qtm614-log.exe"
  ${action} "$INSTDIR\README.txt"
  ${action} "$INSTDIR\LICENSE.txt"
  ; The marker that makes the program keep its settings in %APPDATA%\QTM614, and the settings a
  ; user starts from there (simulated network 1).
  ${action} "$INSTDIR\qtm614-installed.txt"
  ${action} "$INSTDIR\QTM614ini-default.txt"
!macroend

Section "QTM614"
  SetOutPath "$INSTDIR"
  File "${STAGING}\qtm614.exe"
  File "${STAGING}\qtm614-scan.exe"
  File "${STAGING}\qtm614-log.exe"
  File "${STAGING}\README.txt"
  File "${STAGING}\LICENSE.txt"
  File "${STAGING}\qtm614-installed.txt"
  File "${STAGING}\QTM614ini-default.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\QTM614.lnk" "$INSTDIR\qtm614.exe"

  ; "Apps" / "Programs and Features", for this user or for all.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The QTM614 developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\qtm614.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallMode" "$MultiUser.InstallMode"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S /$MultiUser.InstallMode'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; The installed files by name, never the folder with whatever else it holds.
  !insertmacro PROGRAM_FILES Delete
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\QTM614.lnk"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
