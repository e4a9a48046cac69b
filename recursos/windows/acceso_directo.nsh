; A shortcut that carries the program's AppUserModelID. Windows attributes a process's
; notifications and taskbar button to the shortcut with the same ID; without it on the
; shortcut, the notification centre shows the alerts under no known program. NSIS's own
; CreateShortcut cannot set it and Debian's nsis has no WinShell plug-in, so the shell's
; link object is asked through COM, with the interface tables NSIS ships (Win\COM.nsh).
!include LogicLib.nsh
!include Win\COM.nsh
!include Win\Propkey.nsh

; FijarIdAplicacion <IPropertyStore*> <id> <result>: sets PKEY_AppUserModel_ID to <id>
; (a VT_LPWSTR) and commits; <result> is the HRESULT, 0 when both succeeded.
!macro FijarIdAplicacion almacen id resultado
  Push $R0
  Push $R1
  Push $R2
  ; The text, the key and the value live in buffers of our own, freed below; the store
  ; copies the text it keeps.
  System::Call '*(&w128 "${id}")p.R0'
  System::Call '*${SYSSTRUCT_PROPERTYKEY}(${PKEY_AppUserModel_ID})p.R1'
  System::Call '*${SYSSTRUCT_PROPVARIANT}(${VT_LPWSTR},,p R0)p.R2'
  ${IPropertyStore::SetValue} ${almacen} '($R1,$R2).s'
  System::Free $R2
  System::Free $R1
  System::Free $R0
  Pop $R2
  ${If} $R2 = 0
    ${IPropertyStore::Commit} ${almacen} '.s'
    Pop $R2
  ${EndIf}
  StrCpy $R0 $R2
  Pop $R2
  Pop $R1
  Exch $R0
  Pop ${resultado}
!macroend

; CrearAccesoConId <.lnk> <program> <its folder> <comment> <id>: the shortcut to <program>,
; started in <its folder> with the program's first icon and <comment> as its tooltip, and
; the ID on it. Sets the error flag
; when the ID could not be put on it (the shortcut itself is still there).
!macro CrearAccesoConId acceso programa carpeta comentario id
  Push $R3
  Push $R4
  Push $R5
  Push $R6
  Push $R7
  SetOutPath "${carpeta}"
  CreateShortcut "${acceso}" "${programa}" "" "${programa}" 0 SW_SHOWNORMAL "" "${comentario}"
  ; The path goes to the calls from a variable, never as text inside their definition,
  ; where a quote in a user's folder name would end it.
  StrCpy $R7 "${acceso}"
  StrCpy $R6 1
  !insertmacro ComHlpr_CreateInProcInstance ${CLSID_ShellLink} ${IID_IShellLink} R3 ""
  ${If} $R3 P<> 0
    ${IUnknown::QueryInterface} $R3 '("${IID_IPersistFile}",.R4)'
    ${If} $R4 P<> 0
      ${IPersistFile::Load} $R4 '(R7,${STGM_READWRITE}).R6'
      ${If} $R6 = 0
        StrCpy $R6 1
        ${IUnknown::QueryInterface} $R3 '("${IID_IPropertyStore}",.R5)'
        ${If} $R5 P<> 0
          !insertmacro FijarIdAplicacion $R5 "${id}" $R6
          ${IUnknown::Release} $R5 ""
        ${EndIf}
        ${If} $R6 = 0
          ${IPersistFile::Save} $R4 '(R7,1).R6'
        ${EndIf}
      ${EndIf}
      ${IUnknown::Release} $R4 ""
    ${EndIf}
    ${IUnknown::Release} $R3 ""
  ${EndIf}
  ClearErrors
  ${If} $R6 <> 0
    SetErrors
  ${EndIf}
  Pop $R7
  Pop $R6
  Pop $R5
  Pop $R4
  Pop $R3
!macroend
