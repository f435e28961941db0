; Lumivane's installer: a per-user install with no administrator rights. The program
; writes Settings.ini beside itself, so it lives under the user's own program folder.
; scripts/dist.sh defines VERSION, STAGE (the staged run directory), FILELIST (the
; uninstaller's list of our files), ICON and OUTFILE.
Unicode true
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!ifndef VERSION | STAGE | FILELIST | OUTFILE | ICON
  !error "build with scripts/dist.sh"
!endif

!define PRODUCT "Lumivane"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; The start-with-Windows entry the program makes in the Startup folder.
!define AUTORUN_LINK "VOV.lnk"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel user
SetCompressor /SOLID lzma
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "CompanyName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} ${VERSION} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}.0"
VIAddVersionKey /LANG=2052 "LegalCopyright" "${PRODUCT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\Lumivane.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Section "Lumivane"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Lumivane.exe" "" "$INSTDIR\Lumivane.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Lumivane.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; True in $0 when the folder holds anything besides "." and "..".
!macro FolderHasEntries folder
  StrCpy $0 0
  FindFirst $1 $2 "${folder}\*"
  ${DoWhile} $2 != ""
    ${If} $2 != "."
    ${AndIf} $2 != ".."
      StrCpy $0 1
      ${Break}
    ${EndIf}
    FindNext $1 $2
  ${Loop}
  FindClose $1
!macroend

Section "Uninstall"
  SetShellVarContext current
  ; Our own files, listed when the installer was made; the samples among them.
  !include "${FILELIST}"
  ; What the program makes beside itself while it runs.
  Delete "$INSTDIR\Settings.ini"
  Delete "$INSTDIR\Lumivane.log"
  Delete "$INSTDIR\Lumivane.log.1"
  RMDir /r "$INSTDIR\Cache"
  RMDir /r "$INSTDIR\UserData"
  RMDir /r "$INSTDIR\codecs"
  Delete "$INSTDIR\Uninstall.exe"

  ; Whatever is left in the two library folders was put there by the user.
  StrCpy $3 0
  !insertmacro FolderHasEntries "$INSTDIR\dongtai"
  IntOp $3 $3 | $0
  !insertmacro FolderHasEntries "$INSTDIR\weidong"
  IntOp $3 $3 | $0
  ${If} $3 == 1
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
      "dongtai 和 weidong 文件夹里还有您自己添加的视频和网页壁纸。$\r$\n要一起删除吗？" /SD IDNO IDNO keep_library
    RMDir /r "$INSTDIR\dongtai"
    RMDir /r "$INSTDIR\weidong"
    keep_library:
  ${EndIf}
  RMDir "$INSTDIR\dongtai"
  RMDir "$INSTDIR\weidong"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SMSTARTUP\${AUTORUN_LINK}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
