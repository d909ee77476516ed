; Glyphery's Windows installer (NSIS 3, Unicode). Built by scripts/package-windows.sh:
;   makensis -DVERSION=<x.y.z> -DPROGRAM_DIR=<folder with the program's files> -DICON_FILE=<.ico> -DOUTPUT=<setup.exe>
;            glyphery.nsi
; Per user without administrator rights into %LOCALAPPDATA%\Programs\Glyphery; /ALLUSERS installs
; for every user into Program Files (run it as administrator then). /S runs silently. Installing
; over an earlier version replaces it in place. The uninstaller keeps the user's data unless asked
; (its question, or /REMOVEDATA when silent).

; A 64-bit installer, as the program is (and Wine here runs 64-bit programs only).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"

!define NAME "Glyphery"
!define PUBLISHER "quorvel"
!define DATA_FOLDER "com.quorvel.glyphery"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${DATA_FOLDER}"
!define SETTINGS_KEY "Software\quorvel\Glyphery"
; The Evergreen WebView2 Runtime's client key: per machine (32-bit view) or per user.
!define WEBVIEW2_CLIENT "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define WEBVIEW2_DOWNLOAD "https://go.microsoft.com/fwlink/p/?LinkId=2124703"

Name "${NAME}"
OutFile "${OUTPUT}"
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
BrandingText "${NAME} ${VERSION}"
Icon "${ICON_FILE}"
UninstallIcon "${ICON_FILE}"
ShowInstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${NAME} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; SetShellVarContext picks the folders and SHCTX, the registry root: HKLM for every user, HKCU for one.
Var AllUsers

Function .onInit
  SetRegView 64
  StrCpy $AllUsers 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ALLUSERS" $1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
    SetShellVarContext all
    StrCpy $INSTDIR "$PROGRAMFILES64\${NAME}"
  ${EndIf}
  ; An earlier install is replaced where it is (unless /D= names another folder).
  ReadRegStr $1 SHCTX "${SETTINGS_KEY}" "InstallDir"
  ClearErrors
  ${GetOptions} $0 "/D=" $2
  ${If} ${Errors}
  ${AndIf} $1 != ""
    StrCpy $INSTDIR $1
  ${EndIf}
FunctionEnd

Section "Glyphery" Program
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${PROGRAM_DIR}/glyphery.exe"
  File "${PROGRAM_DIR}/WebView2Loader.dll"
  File "${PROGRAM_DIR}/README.txt"
  File "${PROGRAM_DIR}/WebView2-LICENSE.txt"
  File "${PROGRAM_DIR}/WebView2-NOTICE.txt"
  File "${PROGRAM_DIR}/THIRD-PARTY-NOTICES.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\glyphery.exe" "" "$INSTDIR\glyphery.exe" 0

  WriteRegStr SHCTX "${SETTINGS_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\glyphery.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  ${If} $AllUsers == 1
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /ALLUSERS'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /ALLUSERS /S'
  ${Else}
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  ${EndIf}
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$0"

  ; Glyphery needs the WebView2 Runtime, which Windows 11 and most Windows 10 machines have.
  ReadRegStr $0 HKLM "SOFTWARE\WOW6432Node\${WEBVIEW2_CLIENT}" "pv"
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKCU "Software\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    DetailPrint "The Microsoft Edge WebView2 Runtime is not installed; get it from ${WEBVIEW2_DOWNLOAD}"
    MessageBox MB_ICONINFORMATION "${NAME} is installed, but it needs the Microsoft Edge WebView2 Runtime, which this computer does not have.$\r$\n$\r$\nGet it from ${WEBVIEW2_DOWNLOAD}" /SD IDOK
  ${EndIf}
SectionEnd

Var RemoveData

Function un.onInit
  SetRegView 64
  StrCpy $AllUsers 0
  StrCpy $RemoveData 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ALLUSERS" $1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
    SetShellVarContext all
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/REMOVEDATA" $1
  ${IfNot} ${Errors}
    StrCpy $RemoveData 1
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Delete "$INSTDIR\glyphery.exe"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\WebView2-LICENSE.txt"
  Delete "$INSTDIR\WebView2-NOTICE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${NAME}.lnk"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  DeleteRegKey SHCTX "${SETTINGS_KEY}"

  ; The user's store and the web view's profile (favourites, recent emoji) stay unless asked.
  ${IfNot} ${Silent}
    MessageBox MB_YESNO|MB_DEFBUTTON2 "Also remove your Glyphery settings and favourites?" IDNO keep_data
    StrCpy $RemoveData 1
  keep_data:
  ${EndIf}
  ${If} $RemoveData == 1
    SetShellVarContext current
    RMDir /r "$APPDATA\${DATA_FOLDER}"
    RMDir /r "$LOCALAPPDATA\${DATA_FOLDER}"
  ${EndIf}
SectionEnd
