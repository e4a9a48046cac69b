; The per-user installer of the Windows program, built by the `instalador` target with
; makensis (cmake/empaquetar_windows.cmake), which defines:
;   VERSION        the project's version, four numbers
;   PROGRAMA       the cambiolo.exe to install (signed already when signing)
;   ICONO          the program's icon, for the installer and the uninstaller
;   ID_APLICACION  the AppUserModelID the program sets for its own process
;   SALIDA         the installer file to write
;   FIRMAR         (optional) the command that signs the file "%1" in place
; No administrator: everything goes under the user's profile and HKEY_CURRENT_USER.
Unicode true
; Wine's 64-bit loader runs no 32-bit installer, and the program is 64-bit anyway.
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh
!include acceso_directo.nsh

!define NOMBRE "Cambiolo"
!define EDITOR "korvex"
!define DESINSTALADOR "desinstalar.exe"
!define CLAVE_DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\${NOMBRE}"
!define CLAVE_RUN "Software\Microsoft\Windows\CurrentVersion\Run"
!define CLAVE_APROBADOS "Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"
; The Run value's name, as the preferences write it (ModeloPreferencias.cpp).
!define VALOR_RUN "cambiolo"
; The main window's class (cotizador/win/MainWin.cpp), by which a running program is found.
!define CLASE_VENTANA "CambioloMain"
; How long a program asked to close may take over its closing steps.
!define ESPERA_CIERRE_MS 30000

!ifdef FIRMAR
  ; The uninstaller is written into the installer before the installer is finished, so
  ; each is signed at its own step.
  !uninstfinalize '${FIRMAR}'
  !finalize '${FIRMAR}'
!endif

Name "${NOMBRE}"
OutFile "${SALIDA}"
InstallDir "$LOCALAPPDATA\Programs\${NOMBRE}"
; An update goes where the last install went.
InstallDirRegKey HKCU "${CLAVE_DESINSTALAR}" "InstallLocation"
BrandingText "${NOMBRE} ${VERSION}"
ShowInstDetails hide
ShowUninstDetails hide

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=3082 "ProductName" "${NOMBRE}"
VIAddVersionKey /LANG=3082 "CompanyName" "${EDITOR}"
VIAddVersionKey /LANG=3082 "FileDescription" "Instalación de ${NOMBRE}"
VIAddVersionKey /LANG=3082 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=3082 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=3082 "LegalCopyright" "${EDITOR}"

!define MUI_ICON "${ICONO}"
!define MUI_UNICON "${ICONO}"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\cambiolo.exe"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Spanish"

LangString TextoAbierto ${LANG_SPANISH} "${NOMBRE} está abierto y hay que cerrarlo para seguir. Al cerrarse guarda sus precios y su diario, como cuando usted lo cierra.$\r$\n$\r$\nAceptar lo cierra; Cancelar lo deja abierto y termina aquí sin cambiar nada."
LangString TextoNoSeCerro ${LANG_SPANISH} "${NOMBRE} no terminó de cerrarse. Si muestra un mensaje, respóndalo, y pulse Reintentar; Cancelar termina aquí sin cambiar nada."
LangString TextoSinId ${LANG_SPANISH} "No se pudo poner en el acceso del menú Inicio la identidad del programa: Windows podría mostrar sus avisos sin su nombre."
; As the start-with-the-session entry describes the program (ModeloPreferencias.cpp).
LangString TextoComentario ${LANG_SPANISH} "Cotización del dólar: compra y venta"
LangString TextoDatos ${LANG_SPANISH} "Borrar también los precios, el diario y la configuración"

; ---- Closing a running program ----

; A running program holds cambiolo.exe open and would lose nothing if asked to close: it
; is asked as the user would ask it (WM_CLOSE, so that its closing steps run: the window's
; place, lines still waiting for the journal) and waited for until its process ends.
; Silently it is closed without asking; one that does not end in time stops the install
; or the removal, which then changes nothing.
!macro CerrarCambiolo un
Function ${un}CerrarCambiolo
  Push $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  StrCpy $R4 0
  ${Do}
    FindWindow $R0 "${CLASE_VENTANA}"
    ${If} $R0 = 0
      ${Break}
    ${EndIf}
    ${If} $R4 = 0
      MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION "$(TextoAbierto)" /SD IDOK IDOK +2
      Abort
    ${EndIf}
    IntOp $R4 $R4 + 1
    StrCpy $R1 0
    System::Call 'user32::GetWindowThreadProcessId(p R0, *i .R1)'
    ; SYNCHRONIZE: the right to wait for its end, and no more.
    System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i R1) p.R2'
    System::Call 'user32::PostMessageW(p R0, i ${WM_CLOSE}, p 0, p 0)'
    ${If} $R2 P<> 0
      System::Call 'kernel32::WaitForSingleObject(p R2, i ${ESPERA_CIERRE_MS}) i.R3'
      System::Call 'kernel32::CloseHandle(p R2)'
    ${Else}
      ; No handle to wait on: the window's going is the sign, polled.
      StrCpy $R3 0
      ${Do}
        System::Call 'user32::IsWindow(p R0) i.R1'
        ${If} $R1 = 0
          StrCpy $R3 0
          ${Break}
        ${EndIf}
        StrCpy $R3 1
        Sleep 100
        IntOp $R2 $R2 + 100
      ${LoopUntil} $R2 >= ${ESPERA_CIERRE_MS}
    ${EndIf}
    ; WAIT_OBJECT_0 is 0; a time-out or a failure leaves it running.
    ${If} $R3 <> 0
      MessageBox MB_RETRYCANCEL|MB_ICONSTOP "$(TextoNoSeCerro)" /SD IDCANCEL IDRETRY +2
      Abort
    ${EndIf}
  ${LoopUntil} $R4 >= 10
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd
!macroend
!insertmacro CerrarCambiolo ""
!insertmacro CerrarCambiolo "un."

; ---- Install ----

Section "-${NOMBRE}"
  Call CerrarCambiolo
  SetOutPath "$INSTDIR"
  ; Over an installed version only the program and its uninstaller are replaced; the
  ; user's data never sits here (%LOCALAPPDATA%\korvex, HKCU\Software\korvex).
  File "/oname=cambiolo.exe" "${PROGRAMA}"
  WriteUninstaller "$INSTDIR\${DESINSTALADOR}"

  !insertmacro CrearAccesoConId "$SMPROGRAMS\${NOMBRE}.lnk" "$INSTDIR\cambiolo.exe" "$INSTDIR" \
      "$(TextoComentario)" "${ID_APLICACION}"
  ${If} ${Errors}
    DetailPrint "$(TextoSinId)"
  ${EndIf}

  ; The entry of the system's list of installed programs, for this user.
  WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "DisplayName" "${NOMBRE}"
  WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "Publisher" "${EDITOR}"
  WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "DisplayIcon" "$INSTDIR\cambiolo.exe,0"
  WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "UninstallString" '"$INSTDIR\${DESINSTALADOR}"'
  WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "QuietUninstallString" '"$INSTDIR\${DESINSTALADOR}" /S'
  WriteRegDWORD HKCU "${CLAVE_DESINSTALAR}" "NoModify" 1
  WriteRegDWORD HKCU "${CLAVE_DESINSTALAR}" "NoRepair" 1
  ; In KiB, as the list shows it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${CLAVE_DESINSTALAR}" "EstimatedSize" "$0"
SectionEnd

; ---- Uninstall ----

Section "-un.${NOMBRE}"
  Call un.CerrarCambiolo
  ; The Run value is the program's only when it starts this copy: one that starts another
  ; copy (a portable one) stays. Explorer's record of whether the user allowed it goes
  ; with it. The comparison ignores case, as Windows paths do.
  ReadRegStr $0 HKCU "${CLAVE_RUN}" "${VALOR_RUN}"
  ${If} $0 == '"$INSTDIR\cambiolo.exe"'
    DeleteRegValue HKCU "${CLAVE_RUN}" "${VALOR_RUN}"
    DeleteRegValue HKCU "${CLAVE_APROBADOS}" "${VALOR_RUN}"
  ${EndIf}

  Delete "$SMPROGRAMS\${NOMBRE}.lnk"
  ; The program's files and what it writes beside itself: its log and the log's older
  ; generations, its heartbeat, the raw page of the diagnostic switch, and the temporary
  ; files an atomic replace cut short leaves. By name: the folder may be one the user
  ; chose, which holds other files.
  Delete "$INSTDIR\cambiolo.exe"
  Delete "$INSTDIR\cambiolo.log"
  Delete "$INSTDIR\cambiolo_*.log"
  Delete "$INSTDIR\cambiolo.act"
  Delete "$INSTDIR\cambiolo.act.tmp-*"
  Delete "$INSTDIR\rta.raw"
  Delete "$INSTDIR\rta.raw.tmp-*"
  Delete "$INSTDIR\${DESINSTALADOR}"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${CLAVE_DESINSTALAR}"
SectionEnd

; Unticked unless the user ticks it, and never in a silent removal: the journal is the
; user's record, and a reinstall takes it up again.
Section /o "un.$(TextoDatos)"
  ${If} $LOCALAPPDATA != ""
    RMDir /r "$LOCALAPPDATA\korvex"
  ${EndIf}
  DeleteRegKey HKCU "Software\korvex"
SectionEnd
