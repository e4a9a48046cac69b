; The installer's step that puts the AppUserModelID on the Start-menu shortcut, run on a
; property store that keeps what it is given: Wine's shell link accepts the value and
; drops it, its in-memory store (PSCreateMemoryPropertyStore) is the real thing. Writes
; what came back into resultado.txt beside itself. Built by instalador_win.sh with
; -DRECURSOS=<recursos/windows> -DID=<the ID> -DSALIDA=<exe>.
Unicode true
Target amd64-unicode
RequestExecutionLevel user
SilentInstall silent
OutFile "${SALIDA}"
!include "${RECURSOS}/acceso_directo.nsh"

Section
  FileOpen $9 "$EXEDIR\resultado.txt" w
  System::Call 'propsys::PSCreateMemoryPropertyStore(g "${IID_IPropertyStore}", *p .r0) i .r1'
  FileWrite $9 "almacen=$1$\r$\n"
  ${If} $1 = 0
    !insertmacro FijarIdAplicacion $0 "${ID}" $2
    FileWrite $9 "fijar=$2$\r$\n"
    ; Read back through the store's own GetValue, by the key as Windows' propkey.h
    ; names it, not by NSIS's name for it.
    System::Call '*${SYSSTRUCT_PROPERTYKEY}("{9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}",5)p.r3'
    System::Alloc ${SYSSIZEOF_PROPVARIANT}
    Pop $4
    ${IPropertyStore::GetValue} $0 '($3,$4).r5'
    FileWrite $9 "leer=$5$\r$\n"
    System::Call '*$4(&i2.r6,&i6,p.r7)'
    FileWrite $9 "tipo=$6$\r$\n"
    ${If} $7 P<> 0
      System::Call '*$7(&w${NSIS_MAX_STRLEN}.r8)'
      FileWrite $9 "id=$8$\r$\n"
    ${EndIf}
    System::Call 'ole32::PropVariantClear(p r4)'
    System::Free $4
    System::Free $3
    ${IUnknown::Release} $0 ""
  ${EndIf}
  FileClose $9
SectionEnd
