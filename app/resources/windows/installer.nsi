; Per-user installer for the Windows program: no administrator rights, a
; Start-menu entry, an entry under installed programs, and an uninstaller.
; The licence page shows LICENSE; the licence and the third-party notices are
; installed beside the program. Silent with /S (install and uninstall).
; makensis -INPUTCHARSET UTF8 with -DVERSION=… -DEXE=<path of the program>
; -DICON=<.ico> -DOUTFILE=<setup.exe> -DLICENSE=<LICENSE.txt> -DNOTICES=<THIRD-PARTY-NOTICES.txt>
; -DOPENCC=<folder of the Chinese conversion's dictionaries> -DFINISHBITMAP=<164×314 BMP>.
; A 64-bit installer: the program is 64-bit, and Wine in CI runs only 64-bit programs.
Target amd64-unicode
!include "MUI2.nsh"
!include "FileFunc.nsh"

!define APPNAME "QoravinTxt合并器"
!define APPKEY "QoravinTxtMerger"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APPKEY}"

Name "${APPNAME}"
OutFile "${OUTFILE}"
; Our name on the line above the buttons, where NSIS would name itself.
BrandingText "${APPNAME} ${VERSION}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${APPKEY}"
InstallDirRegKey HKCU "${UNINSTKEY}" "InstallLocation"
SetCompressor /SOLID lzma
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "${APPNAME}"
VIAddVersionKey /LANG=2052 "FileDescription" "${APPNAME} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\qoravin-txt-merger.exe"
; The finish page's picture: our icon, drawn at build time (cmake/WindowsApp.cmake).
!define MUI_WELCOMEFINISHPAGE_BITMAP "${FINISHBITMAP}"
; The stock instruction names a button "我同意(I)" that the page calls "我接受(I)".
!define MUI_LICENSEPAGE_TEXT_BOTTOM "如果你接受许可证的条款，请点击 [我接受(I)] 继续安装。你必须在接受后才能安装 $(^NameDA)。"
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; Shown, ticked and fixed on the components page, so that the page says what
; is installed in any case (the hidden sections below belong to it).
Section "${APPNAME}（必需）" SectionProgram
  SectionIn RO
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "/oname=qoravin-txt-merger.exe" "${EXE}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  File "/oname=THIRD-PARTY-NOTICES.txt" "${NOTICES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${APPNAME}.lnk" "$INSTDIR\qoravin-txt-merger.exe"
  WriteRegStr HKCU "${UNINSTKEY}" "DisplayName" "${APPNAME}"
  WriteRegStr HKCU "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\qoravin-txt-merger.exe"
  WriteRegStr HKCU "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTKEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTKEY}" "NoRepair" 1
SectionEnd

; The console twin beside the program: typed as qoravin-txt-merger in cmd or
; PowerShell, it is the one that runs (.com before .exe).
Section "-Console"
  SetOutPath "$INSTDIR"
  File "/oname=qoravin-txt-merger.com" "${COM}"
SectionEnd

Section "-un.Console"
  Delete "$INSTDIR\qoravin-txt-merger.com"
SectionEnd

; Simplified/Traditional conversion reads OpenCC's dictionaries from the
; "opencc" folder beside the program.
Section "-Dictionaries"
  SetOutPath "$INSTDIR\opencc"
  File "${OPENCC}/*.json"
  File "${OPENCC}/*.txt"
  SetOutPath "$INSTDIR"
SectionEnd

Section "-un.Dictionaries"
  Delete "$INSTDIR\opencc\*.json"
  Delete "$INSTDIR\opencc\*.txt"
  RMDir "$INSTDIR\opencc"
SectionEnd

; Offered unticked: the program's folder on the user's PATH, so that the
; command works in any folder; /PATH takes it in a silent install. A helper
; edits the value: NSIS strings would cut a PATH longer than 1024 characters.
; The list on the components page is narrow: a short name, the rest in the
; description box beside it.
Section /o "加入 PATH" SectionPath
  SetOutPath "$INSTDIR"
  File "/oname=qoravin-path-entry.exe" "${PATHENTRY}"
  ExecWait '"$INSTDIR\qoravin-path-entry.exe" add "$INSTDIR"'
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionProgram} "程序本身、命令提示符用的控制台程序和简繁转换的词典，以及开始菜单、“发送到”和“打开方式”中的入口。"
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPath} "把程序所在的文件夹加入 PATH，在命令提示符或 PowerShell 中直接输入 qoravin-txt-merger 即可使用。"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PATH" $1
  IfErrors +2
    SectionSetFlags ${SectionPath} ${SF_SELECTED}
FunctionEnd

Section "-un.Path"
  IfFileExists "$INSTDIR\qoravin-path-entry.exe" 0 +2
    ExecWait '"$INSTDIR\qoravin-path-entry.exe" remove "$INSTDIR"'
  Delete "$INSTDIR\qoravin-path-entry.exe"
SectionEnd

; Explorer, for the current user and without administrator rights: "发送到"
; (the selected files arrive as the arguments of one launch) and "打开方式"
; for .txt, without taking over the default program for .txt.
!define APPREG "Software\Classes\Applications\qoravin-txt-merger.exe"
!define TXTOPENWITH "Software\Classes\.txt\OpenWithList\qoravin-txt-merger.exe"
Section "-Explorer"
  SetShellVarContext current
  CreateShortcut "$SENDTO\${APPNAME}.lnk" "$INSTDIR\qoravin-txt-merger.exe"
  WriteRegStr HKCU "${APPREG}" "FriendlyAppName" "${APPNAME}"
  WriteRegStr HKCU "${APPREG}\DefaultIcon" "" "$INSTDIR\qoravin-txt-merger.exe,0"
  WriteRegStr HKCU "${APPREG}\shell\open\command" "" '"$INSTDIR\qoravin-txt-merger.exe" "%1"'
  WriteRegStr HKCU "${APPREG}\SupportedTypes" ".txt" ""
  WriteRegStr HKCU "${TXTOPENWITH}" "" ""
  WriteRegStr HKCU "${UNINSTKEY}" "Publisher" "Qoravin"
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTKEY}" "EstimatedSize" $0
SectionEnd

Section "-un.Explorer"
  SetShellVarContext current
  Delete "$SENDTO\${APPNAME}.lnk"
  DeleteRegKey HKCU "${APPREG}"
  DeleteRegKey HKCU "${TXTOPENWITH}"
SectionEnd

; The settings the installed program keeps in the registry: asked about, as
; a reinstall would want them back; kept unless the user says otherwise, and in
; a silent uninstall.
!define SETTINGSKEY "Software\Qoravin\qoravin-txt-merger"
Section "-un.Settings"
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
    "是否同时删除本程序的设置（合并选项和上次使用的文件夹）？$\r$\n$\r$\n选择“否”会保留设置，再次安装后照旧使用。" \
    /SD IDNO IDNO keep
  DeleteRegKey HKCU "${SETTINGSKEY}"
  DeleteRegKey /ifempty HKCU "Software\Qoravin"
  keep:
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${APPNAME}.lnk"
  Delete "$INSTDIR\qoravin-txt-merger.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTKEY}"
SectionEnd
