; The setup program of Orvel Dashboard: a per-user install (no administrator)
; into the user's local programs folder. makensis gets the values below as
; /D definitions from the build:
;   PRODUKT, VERSION, VERSION4, KENNUNG, FIRMA, PROGRAMM_NAME (file name of
;   the program), PROGRAMM (its path), LOADER (path of WebView2Loader.dll),
;   AUSGABE (the setup program to write), WEBVIEW2_FEHLT (what it says
;   without the WebView2 Runtime), SIGNIEREN (optional, see below)
; Switches, besides NSIS's own /S (silent):
;   /P        passive: progress only, no questions
;   /UPDATE   an update over an existing install
;   /R        start the program when done
;   /ARGS …   everything after it is the command line for that start
; SIGNIEREN, when given, is the script that signs a file in place: makensis
; runs it on the uninstaller before packing it, and on the finished setup.
Unicode true
Target amd64-unicode
!ifdef SIGNIEREN
  !uninstfinalize 'sh "${SIGNIEREN}" "%1"'
  !finalize 'sh "${SIGNIEREN}" "%1"'
!endif
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include LogicLib.nsh
!include FileFunc.nsh
!include StrFunc.nsh
!include MUI2.nsh
${StrStr}

Name "${PRODUKT}"
OutFile "${AUSGABE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUKT}"
; An update goes where the user put the first install, not to the default.
InstallDirRegKey HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall\${KENNUNG}" "InstallLocation"
BrandingText "${PRODUKT} ${VERSION}"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=1031 "ProductName" "${PRODUKT}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileDescription" "${PRODUKT} – Installation"
VIAddVersionKey /LANG=1031 "CompanyName" "${FIRMA}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "${FIRMA}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${KENNUNG}"
; The Evergreen WebView2 Runtime's client, per machine and per user.
!define WEBVIEW2_CLIENT "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"

Var Passiv
Var Update
Var Neustart
Var StartArgumente

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_PAGE_CUSTOMFUNCTION_PRE NurMitFragen
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_PRE NurMitFragen
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE NurMitFragen
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAMM_NAME}"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

; Whether the switch stands alone among the switches: GetOptions would also
; take /P out of /PASSIVE.
!macro Schalter Text Name Ziel
  ${StrStr} $R9 " ${Text} " " ${Name} "
  ${If} $R9 != ""
    StrCpy ${Ziel} 1
  ${EndIf}
!macroend

Function .onInit
  StrCpy $Passiv 0
  StrCpy $Update 0
  StrCpy $Neustart 0
  StrCpy $StartArgumente ""
  ${GetParameters} $R0
  ; What follows /ARGS is the program's, passed on as it stands, and never
  ; read for switches.
  StrCpy $R1 $R0
  ${StrStr} $R2 " $R0" " /ARGS"
  ${If} $R2 != ""
    StrLen $R3 " $R0"
    StrLen $R4 $R2
    IntOp $R3 $R3 - $R4
    StrCpy $R1 " $R0" $R3
    StrCpy $StartArgumente $R2 "" 6
    ; the blank after /ARGS
    StrCpy $R5 $StartArgumente 1
    ${If} $R5 == " "
      StrCpy $StartArgumente $StartArgumente "" 1
    ${EndIf}
  ${EndIf}
  !insertmacro Schalter $R1 "/P" $Passiv
  !insertmacro Schalter $R1 "/UPDATE" $Update
  !insertmacro Schalter $R1 "/R" $Neustart
  Call WebView2Pruefen
FunctionEnd

Function NurMitFragen
  ${If} $Passiv == 1
  ${OrIf} $Update == 1
    Abort
  ${EndIf}
FunctionEnd

; Refused before anything is written on a machine without the Evergreen
; WebView2 Runtime: the program could not show a page. With questions the
; message box says so; a silent run (/S, and the updater's) ends with exit
; code 3 and the same sentence on standard error.
!define WEBVIEW2_FEHLT_CODE 3
Function WebView2Pruefen
  ReadRegStr $0 HKLM "SOFTWARE\WOW6432Node\${WEBVIEW2_CLIENT}" "pv"
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKLM "SOFTWARE\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKCU "Software\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ${If} ${Silent}
      ; The sentence as UTF-8 to the standard error the caller gave.
      StrCpy $R0 "${WEBVIEW2_FEHLT}$\r$\n"
      System::Call 'kernel32::GetStdHandle(i -12) p .r1'
      System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w R0, i -1, p 0, i 0, p 0, p 0) i .r2'
      ${If} $2 > 1
        System::Alloc $2
        Pop $3
        System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w R0, i -1, p r3, i r2, p 0, p 0)'
        IntOp $2 $2 - 1
        System::Call 'kernel32::WriteFile(p r1, p r3, i r2, *i .r4, p 0)'
        System::Free $3
      ${EndIf}
    ${Else}
      MessageBox MB_OK|MB_ICONEXCLAMATION "${WEBVIEW2_FEHLT}"
    ${EndIf}
    SetErrorLevel ${WEBVIEW2_FEHLT_CODE}
    Quit
  ${EndIf}
FunctionEnd

; The shell that asked for this update ends right after starting it; its
; program file may stay locked for a moment.
!macro DateiMitGeduld Name Quelle
  StrCpy $R8 0
  ${Do}
    ClearErrors
    File "/oname=${Name}" "${Quelle}"
    ${IfNot} ${Errors}
      ${Break}
    ${EndIf}
    IntOp $R8 $R8 + 1
    ${If} $R8 >= 40
      DetailPrint "Datei ließ sich nicht ersetzen: ${Quelle}"
      SetErrors
      ${Break}
    ${EndIf}
    Sleep 250
  ${Loop}
!macroend

; The shortcut carries the program's AppUserModelID (System.AppUserModel.ID),
; the one the program sets on itself, so the taskbar and the notifications
; name the program. Through the shell's link object: IShellLinkW, its
; IPersistFile (Load, Save) and IPropertyStore (SetValue, Commit). $0: the
; shortcut's path. A failure leaves the shortcut as it is.
!define CLSID_SHELLLINK "{00021401-0000-0000-C000-000000000046}"
!define IID_SHELLLINKW "{000214F9-0000-0000-C000-000000000046}"
!define IID_PERSISTFILE "{0000010b-0000-0000-C000-000000000046}"
!define IID_PROPERTYSTORE "{886D8EEB-8CF2-4446-8D02-CDBA1DBDCF99}"
!define PKEY_APPUSERMODEL "{9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}"
Function VerknuepfungKennen
  System::Call 'ole32::CoCreateInstance(g "${CLSID_SHELLLINK}", p 0, i 1, g "${IID_SHELLLINKW}", *p .r1) i .r9'
  ${If} $9 <> 0
    Return
  ${EndIf}
  System::Call '$1->0(g "${IID_PERSISTFILE}", *p .r2) i .r9'
  ${If} $9 = 0
    System::Call '$2->5(w r0, i 2) i .r9'  ; Load, read and write
    ${If} $9 = 0
      System::Call '$1->0(g "${IID_PROPERTYSTORE}", *p .r3) i .r9'
      ${If} $9 = 0
        System::Call '*(g "${PKEY_APPUSERMODEL}", i 5) p .r4'  ; PROPERTYKEY, pid 5
        System::Call '*(&w64 "${KENNUNG}") p .r5'
        System::Call '*(i 31, i 0, p r5, p 0) p .r6'  ; PROPVARIANT, VT_LPWSTR
        System::Call '$3->6(p r4, p r6) i .r9'  ; SetValue
        ${If} $9 = 0
          System::Call '$3->7() i .r9'  ; Commit
          System::Call '$2->6(p 0, i 1)'  ; Save to the file it was loaded from
        ${EndIf}
        System::Free $4
        System::Free $5
        System::Free $6
        System::Call '$3->2()'
      ${EndIf}
    ${EndIf}
    System::Call '$2->2()'
  ${EndIf}
  System::Call '$1->2()'
FunctionEnd

Section "${PRODUKT}" Hauptteil
  SetOutPath "$INSTDIR"
  SetOverwrite try
  !insertmacro DateiMitGeduld "${PROGRAMM_NAME}" "${PROGRAMM}"
  ${If} ${Errors}
    Abort "${PRODUKT} läuft noch und ließ sich nicht ersetzen."
  ${EndIf}
  !insertmacro DateiMitGeduld "WebView2Loader.dll" "${LOADER}"
  SetOverwrite on
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Written on every run, so it always names the program just installed.
  CreateShortCut "$SMPROGRAMS\${PRODUKT}.lnk" "$INSTDIR\${PROGRAMM_NAME}"
  StrCpy $0 "$SMPROGRAMS\${PRODUKT}.lnk"
  Call VerknuepfungKennen

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUKT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${FIRMA}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAMM_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ${If} $Passiv == 1
    SetAutoClose true
  ${EndIf}
  ${If} $Neustart == 1
    Exec '"$INSTDIR\${PROGRAMM_NAME}" $StartArgumente'
  ${EndIf}
SectionEnd

; The running program holds its single-instance mutex: removing it under
; its feet would leave a program without its registration or files.
Function un.onInit
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${KENNUNG}-sim") p .r0'
  ${If} $0 != 0
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_OK|MB_ICONEXCLAMATION "${PRODUKT} läuft noch. Bitte schließen Sie das Programm und starten Sie die Deinstallation danach erneut." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
FunctionEnd

; Program, shortcut and entry go; the user's data (the company, the window
; state, the log) stays in the AppData folders.
Section "Uninstall"
  Delete "$INSTDIR\${PROGRAMM_NAME}"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUKT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
