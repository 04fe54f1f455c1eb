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
!define NOTES_KEPT "Your notes and settings are kept: each user's stay in that user's Documents\Orvel_data folder."
!define MUI_UNCONFIRMPAGE_TEXT_TOP "Orvel will be removed from the folder below. ${NOTES_KEPT}"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "Orvel has been removed. ${NOTES_KEPT}"
!insertmacro MUI_UNPAGE_FINISH
!insertmacro MUI_LANGUAGE "English"

; Tells Explorer that the file types changed, so .orv notes show Orvel's
; icon at once.
!macro NotifyShell
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend

; The folder of the copy installed before this one ("" when none).
Var EarlierCopy
; The names of the files this install put into the folder, one a line.
Var OwnFiles

; ${Listed} NAME $R: $R is 1 when the marker Orvel.installed in $INSTDIR
; names NAME among the files an install put there, else 0. The marker's
; first line is a sentence for the reader, the second a heading, each
; further line a file name. A marker of the sentence alone is an earlier
; installer's, which put all its files there: every NAME asked about
; (README.txt, LICENSE.txt) is then listed.
!macro ListedFunction prefix
Function ${prefix}Listed
  Exch $R0
  Push $R1
  Push $R2
  StrCpy $R2 0
  ClearErrors
  FileOpen $R1 "$INSTDIR\Orvel.installed" r
  ${IfNot} ${Errors}
    FileRead $R1 $0  ; the sentence
    ${IfNot} ${Errors}
      FileRead $R1 $0  ; the heading
      ${IfThen} ${Errors} ${|} StrCpy $R2 1 ${|}
    ${EndIf}
    ${DoWhile} $R2 == 0
      ClearErrors
      FileRead $R1 $0
      ${IfThen} ${Errors} ${|} ${ExitDo} ${|}
      ${If} $0 == "$R0$\r$\n"
      ${OrIf} $0 == "$R0$\n"
      ${OrIf} $0 == $R0
        StrCpy $R2 1
        ${ExitDo}
      ${EndIf}
    ${Loop}
    FileClose $R1
  ${EndIf}
  StrCpy $R0 $R2
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd
!macroend
!insertmacro ListedFunction ""
!insertmacro ListedFunction "un."
!macro Listed name out
  Push "${name}"
  !ifdef __UNINSTALL__
    Call un.Listed
  !else
    Call Listed
  !endif
  Pop ${out}
!macroend
!define Listed "!insertmacro Listed"

; ${OwnFile} NAME SOURCE: puts NAME into $INSTDIR unless a file of that
; name is there that no install of Orvel put there (the user's own), and
; adds it to $OwnFiles.
!macro OwnFile name source
  ${Listed} "${name}" $1
  ${If} $1 == 1
  ${OrIfNot} ${FileExists} "$INSTDIR\${name}"
    File "/oname=${name}" "${source}"
    StrCpy $OwnFiles "$OwnFiles${name}$\r$\n"
  ${Else}
    DetailPrint "Kept $INSTDIR\${name}: not Orvel's"
  ${EndIf}
!macroend
!define OwnFile "!insertmacro OwnFile"

Function .onInit
  SetShellVarContext all
  SetRegView 64
  ReadRegStr $EarlierCopy HKLM "${UNINSTALL_KEY}" "InstallLocation"
FunctionEnd

; Asks until no Orvel runs (its window class) and the installed orvel.exe
; can be written; a cancel, or a silent install, ends the install with
; error level 2 and changes nothing.
Function CloseOrvel
  ${Do}
    StrCpy $1 0
    FindWindow $0 "OrvelWindow"
    ${If} $0 <> 0
      StrCpy $1 1
    ${EndIf}
    ${If} ${FileExists} "$INSTDIR\orvel.exe"
      ClearErrors
      FileOpen $0 "$INSTDIR\orvel.exe" a
      ${If} ${Errors}
        StrCpy $1 1
      ${Else}
        FileClose $0
      ${EndIf}
    ${EndIf}
    ${IfThen} $1 == 0 ${|} ${ExitDo} ${|}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "Orvel is running. Close every Orvel window (your notes are saved), then choose Retry." \
      /SD IDCANCEL IDRETRY retry
    SetErrorLevel 2
    Quit
    retry:
  ${Loop}
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section "Orvel"
  Call CloseOrvel
  ; One Orvel on the machine: a copy in another folder goes first, by its
  ; own uninstaller, which keeps the notes. It runs in place (_?=) so that
  ; the install waits for it; it cannot take itself away, so that is done
  ; here.
  ${If} $EarlierCopy != ""
  ${AndIf} $EarlierCopy != $INSTDIR
    ${If} ${FileExists} "$EarlierCopy\uninstall.exe"
      DetailPrint "Removing the copy of Orvel in $EarlierCopy"
      ExecWait '"$EarlierCopy\uninstall.exe" /S _?=$EarlierCopy' $0
      Delete "$EarlierCopy\uninstall.exe"
      RMDir "$EarlierCopy"
    ${Else}
      DetailPrint "The copy of Orvel in $EarlierCopy has no uninstaller: left as it is"
    ${EndIf}
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "/oname=orvel.exe" "${PROGRAM}"
  StrCpy $OwnFiles ""
  ${OwnFile} README.txt "${README}"
  ${OwnFile} LICENSE.txt "${LICENSE}"
  ; Says to Orvel that it is installed: each user's notes then go to that
  ; user's Documents, whoever runs it, and never beside the program. It
  ; lists the files put here, which the uninstaller and a later install
  ; may replace or remove.
  FileOpen $0 "$INSTDIR\Orvel.installed" w
  FileWrite $0 "Orvel keeps each user's notes in Documents\Orvel_data.$\r$\n"
  FileWrite $0 "Files put here by the installer:$\r$\n"
  FileWrite $0 "$OwnFiles"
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
; nothing else is left in it. The machine's records (Apps & features, the
; Start-menu entry, the file types) go only while they are this copy's:
; another copy installed since owns them.
Section "Uninstall"
  ${Listed} README.txt $1
  ${IfThen} $1 == 1 ${|} Delete "$INSTDIR\README.txt" ${|}
  ${Listed} LICENSE.txt $1
  ${IfThen} $1 == 1 ${|} Delete "$INSTDIR\LICENSE.txt" ${|}
  Delete "$INSTDIR\orvel.exe"
  Delete "$INSTDIR\Orvel.installed"
  ; Started as itself, the uninstaller works from a copy in the temporary
  ; folder while the one that was started ends, and a program's file
  ; cannot go while it runs: it is tried again for up to five seconds, or
  ; the folder would stay behind.
  StrCpy $2 0
  Delete "$INSTDIR\uninstall.exe"
  ${While} ${FileExists} "$INSTDIR\uninstall.exe"
    ${If} $2 >= 50
      ${Break}
    ${EndIf}
    Sleep 100
    IntOp $2 $2 + 1
    Delete "$INSTDIR\uninstall.exe"
  ${EndWhile}
  RMDir "$INSTDIR"

  ; Apps & features and the Start-menu entry, which the same install made.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == ""
  ${OrIf} $0 == $INSTDIR
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  ${EndIf}
  ; The file types while they start this copy's orvel.exe; the .orv type
  ; only while it is still Orvel's.
  ReadRegStr $0 HKLM "Software\Classes\${NOTE_TYPE}\shell\open\command" ""
  ${If} $0 == '"$INSTDIR\orvel.exe" "%1"'
    ReadRegStr $1 HKLM "Software\Classes\.orv" ""
    ${If} $1 == "${NOTE_TYPE}"
      DeleteRegKey HKLM "Software\Classes\.orv"
    ${EndIf}
    DeleteRegKey HKLM "Software\Classes\${NOTE_TYPE}"
    DeleteRegValue HKLM "Software\Classes\.txt\OpenWithProgids" "${NOTE_TYPE}"
  ${EndIf}
  ReadRegStr $0 HKLM "Software\Classes\Applications\orvel.exe\shell\open\command" ""
  ${If} $0 == '"$INSTDIR\orvel.exe" "%1"'
    DeleteRegKey HKLM "Software\Classes\Applications\orvel.exe"
  ${EndIf}
  !insertmacro NotifyShell
SectionEnd
