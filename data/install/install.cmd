@echo off
rem Registers this installation's shared folder for the current user, so that the plug-in and
rem the maker's other plug-ins find dov_ozuz2.dll and the artwork next to each other.
rem Run it from the folder that holds VelvoPlug.dll and Shared\ (under Wine: wine cmd /c install.cmd).
set "SHARED=%~dp0Shared\"
reg add "HKCU\Software\Quorvia\Shared\Paths" /v "Shared DLLs" /t REG_SZ /d "%SHARED%" /f >nul
if errorlevel 1 (
  echo Could not register "%SHARED%".
  exit /b 1
)
echo Registered "%SHARED%" as the shared DLL folder.
