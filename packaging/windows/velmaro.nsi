; The Windows installer: one user's install, without administrator rights, into
; %LOCALAPPDATA%\Programs\Velmaro, where VIdorod.ini beside velmaro.exe stays
; writable. tools/windows/installer.sh defines:
;   VERSION       the package version, for example 2.0-1
;   FILE_VERSION  the same as four numbers, for example 2.0.0.1
;   ICON, LICENSE the installer's icon and the licence it shows
;   FILES         an include file of the File commands for STAGE
;   REMOVALS      an include file that deletes those files and their folders
;   OUTFILE       the installer to write
; Silent install and removal: /S.

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "Velmaro"
!define PUBLISHER "The Velmaro developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmaro"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; The service's own Run value; "raveru" is the program's (start with the system).
!define SERVICE_RUN_VALUE "Velmaro forecast service"
!define PROGRAM_RUN_VALUE "raveru"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Velmaro"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1049 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1049 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка ${PRODUCT}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "MIT"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\velmaro.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Запустить ${PRODUCT}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

; Ends this user's running program and service, so that their files can be replaced
; or removed. taskkill ends only the processes the user may end: their own.
!macro EndRunning
  nsExec::Exec '"$SYSDIR\taskkill.exe" /F /IM velmaro.exe'
  Pop $0
  nsExec::Exec '"$SYSDIR\taskkill.exe" /F /IM velmaro-forecast-service.exe'
  Pop $0
  ; Windows releases an ended process's files a moment after it ends.
  Sleep 1000
!macroend

Section "Install"
  SetShellVarContext current
  !insertmacro EndRunning
  SetOutPath "$INSTDIR"
  SetOverwrite on
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Velmaro.lnk" "$INSTDIR\velmaro.exe" "" "$INSTDIR\velmaro.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velmaro.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "https://github.com/velmaro/velmaro"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; The user's own forecast service runs at this user's log-on and from now on (the
  ; program starts it too when it finds none). It is a windowless program, so no
  ; console shows.
  WriteRegStr HKCU "${RUN_KEY}" "${SERVICE_RUN_VALUE}" '"$INSTDIR\velmaro-forecast-service.exe"'
  Exec '"$INSTDIR\velmaro-forecast-service.exe"'
SectionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Uninstall"
  !insertmacro EndRunning
  !include "${REMOVALS}"
  Delete "$INSTDIR\uninstall.exe"
  ; VIdorod.ini holds the user's station and connection: kept unless they ask, so
  ; that installing again finds them.
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
    "Удалить также настройки программы (VIdorod.ini)?" /SD IDNO IDNO keep_settings
  Delete "$INSTDIR\VIdorod.ini"
  keep_settings:
  RMDir "$INSTDIR"

  ; What the user's own service leaves at run time: its port record, its lock and the
  ; log of a service that the program started. An options file there is the user's.
  Delete "$LOCALAPPDATA\Velmaro\service.port"
  Delete "$LOCALAPPDATA\Velmaro\service.lock"
  Delete "$LOCALAPPDATA\Velmaro\forecast-service.log"
  Delete "$LOCALAPPDATA\Velmaro\forecast-service.log.1"
  RMDir "$LOCALAPPDATA\Velmaro"

  Delete "$SMPROGRAMS\Velmaro.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "${SERVICE_RUN_VALUE}"
  ; The program's own start with the system, when it names this copy.
  ReadRegStr $0 HKCU "${RUN_KEY}" "${PROGRAM_RUN_VALUE}"
  ${If} $0 == '"$INSTDIR\velmaro.exe"'
    DeleteRegValue HKCU "${RUN_KEY}" "${PROGRAM_RUN_VALUE}"
  ${EndIf}
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
