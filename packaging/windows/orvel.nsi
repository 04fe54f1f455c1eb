; The Windows installer of Orvel, made by packaging/windows/make with
; makensis: orvel-<version>-setup.exe. It installs orvel.exe for every
; user of the machine into Program Files, with a Start-menu entry, .orv
; notes opening in Orvel and an uninstaller that Apps & features lists.
; /S installs without a question; /D=FOLDER (last on the command line)
; picks another folder.
;
; makensis is given: VERSION (as written, 1.035), VERSION4 (four numbers
; for the version record, 1.35.0.0), PROGRAM (the release orvel.exe),
; README, LICENSE, ICON and OUTFILE.

Unicode true
; orvel.exe is a 64-bit program: so is its installer, which then sees the
; 64-bit Program Files and registry without redirection.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestSupportedOS all
ManifestDPIAware true
RequestExecutionLevel admin

!include LogicLib.nsh
!include MUI2.nsh

!define PRODUCT "Orvel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvel"
!define NOTE_TYPE "Orvel.Note"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; A later installer finds the folder of the installed copy.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "The Orvel developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 The Orvel developers, MIT licence"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; No "start Orvel" on the last page: started from here it would run with
; the installer's rights, find Program Files writable and make its data
; folder there, where the user's own starts cannot write.
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Tells Explorer that the file types changed, so .orv notes show Orvel's
; icon at once.
!macro NotifyShell
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend

Function .onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section "Orvel"
  SetOutPath "$INSTDIR"
  File "/oname=orvel.exe" "${PROGRAM}"
  File "/oname=README.txt" "${README}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  ; Says to Orvel that it is installed: each user's notes then go to that
  ; user's Documents, whoever runs it, and never beside the program.
  FileOpen $0 "$INSTDIR\Orvel.installed" w
  FileWrite $0 "Orvel keeps each user's notes in Documents\Orvel_data.$\r$\n"
  FileClose $0
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\orvel.exe" "" "$INSTDIR\orvel.exe" 0

  ; .orv notes open with Orvel; Orvel is offered for plain text too.
  WriteRegStr HKLM "Software\Classes\.orv" "" "${NOTE_TYPE}"
  WriteRegStr HKLM "Software\Classes\.orv" "Content Type" "text/plain"
  WriteRegStr HKLM "Software\Classes\.orv" "PerceivedType" "text"
  WriteRegStr HKLM "Software\Classes\${NOTE_TYPE}" "" "Orvel note"
  WriteRegStr HKLM "Software\Classes\${NOTE_TYPE}\DefaultIcon" "" '"$INSTDIR\orvel.exe",0'
  WriteRegStr HKLM "Software\Classes\${NOTE_TYPE}\shell\open\command" "" '"$INSTDIR\orvel.exe" "%1"'
  WriteRegStr HKLM "Software\Classes\Applications\orvel.exe" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr HKLM "Software\Classes\Applications\orvel.exe\shell\open\command" "" '"$INSTDIR\orvel.exe" "%1"'
  WriteRegStr HKLM "Software\Classes\Applications\orvel.exe\SupportedTypes" ".orv" ""
  WriteRegStr HKLM "Software\Classes\Applications\orvel.exe\SupportedTypes" ".txt" ""
  WriteRegStr HKLM "Software\Classes\.txt\OpenWithProgids" "${NOTE_TYPE}" ""

  ; Apps & features.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Orvel developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\orvel.exe",0'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  !insertmacro NotifyShell
SectionEnd

; The uninstaller takes away exactly what the installer put there. Notes
; and settings are the user's: an Orvel_data folder (beside the program or
; in Documents) is never touched, and the program's folder goes only when
; nothing else is left in it.
Section "Uninstall"
  Delete "$INSTDIR\orvel.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Orvel.installed"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"

  ; The .orv type only while it is still Orvel's.
  ReadRegStr $0 HKLM "Software\Classes\.orv" ""
  ${If} $0 == "${NOTE_TYPE}"
    DeleteRegKey HKLM "Software\Classes\.orv"
  ${EndIf}
  DeleteRegKey HKLM "Software\Classes\${NOTE_TYPE}"
  DeleteRegKey HKLM "Software\Classes\Applications\orvel.exe"
  DeleteRegValue HKLM "Software\Classes\.txt\OpenWithProgids" "${NOTE_TYPE}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  !insertmacro NotifyShell
SectionEnd
